#include "measure/TPlotFrameForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"

TPlotFrameForm::TPlotFrameForm(int channel, QWidget* parent) : QFrame(parent), channel_(channel) {
  setObjectName(QStringLiteral("PlotFrame%1").arg(QChar(u'A' + channel)));
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Channel %1").arg(QChar(u'A' + channel)), this);
  buttons->addWidget(title);
  buttons->addStretch(1);
  RepeatBtn = new QToolButton(this);
  RepeatBtn->setObjectName(QStringLiteral("RepeatBtn"));
  RepeatBtn->setText(QStringLiteral("Repeat"));
  RepeatBtn->setCheckable(true);
  PlayBtn = new QToolButton(this);
  PlayBtn->setObjectName(QStringLiteral("PlayBtn"));
  PlayBtn->setText(QStringLiteral("Play"));
  PlayBtn->setCheckable(true);
  buttons->addWidget(RepeatBtn);
  buttons->addWidget(PlayBtn);
  layout->addLayout(buttons);

  Plot = new TMyPlot(this);
  Plot->setObjectName(QStringLiteral("Plot"));
  auto* live = new TMySeries(Plot);
  live->SetPlot(Plot);  // series 0: the live signal
  layout->addWidget(Plot, 1);
}
