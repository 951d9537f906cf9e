#include "measure/TSampleFrameForm.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TSampleFrameForm::TSampleFrameForm(QWidget* parent) : TPasteFrameForm(parent) {
  setObjectName(QStringLiteral("SampleFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  auto* splitter = new QSplitter(Qt::Horizontal, this);

  auto* gridSide = new QWidget(splitter);
  auto* gridLayout = new QVBoxLayout(gridSide);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  Grid = new QTableWidget(gridSide);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(5);
  Grid->verticalHeader()->setVisible(false);
  gridLayout->addWidget(Grid, 1);
  TabSet = new QTabBar(gridSide);
  TabSet->setObjectName(QStringLiteral("TabSet"));
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->setExpanding(false);
  for (const char* caption : {"IF", "Conc", "SD", "RSD(%)", "D.L"}) TabSet->addTab(QString::fromLatin1(caption));
  gridLayout->addWidget(TabSet, 0, Qt::AlignLeft);

  RepeatList = new QTreeWidget(splitter);
  RepeatList->setObjectName(QStringLiteral("RepeatList"));
  RepeatList->setRootIsDecorated(false);
  RepeatList->setColumnCount(1);
  RepeatList->setHeaderLabels({QStringLiteral("No.")});

  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter);
}
