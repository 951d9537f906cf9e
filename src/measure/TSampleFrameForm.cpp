#include "measure/TSampleFrameForm.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TSampleFrameForm::TSampleFrameForm(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("SampleFrame"));
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(Qt::Horizontal, this);

  Grid = new QTableWidget(splitter);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(5);
  Grid->verticalHeader()->setVisible(false);

  RepeatList = new QTreeWidget(splitter);
  RepeatList->setObjectName(QStringLiteral("RepeatList"));
  RepeatList->setRootIsDecorated(false);
  RepeatList->setColumnCount(1);
  RepeatList->setHeaderLabels({QStringLiteral("No.")});

  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);
}
