#include "measure/TStdFrameForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Constants.h"
#include "core/FormatFloat.h"
#include "core/Globals.h"

TStdFrameForm::TStdFrameForm(int channel, QWidget* parent) : QFrame(parent), channel_(channel) {
  setObjectName(QStringLiteral("StdFrame%1").arg(QChar(u'A' + channel)));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);

  auto* head = new QHBoxLayout();
  TitlePanel = new QLabel(this);
  TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
  TitlePanel->setMinimumWidth(40);
  EquationList = new QComboBox(this);
  EquationList->setObjectName(QStringLiteral("EquationList"));
  for (const QString& text : CurveEquationTexts) EquationList->addItem(text);
  head->addWidget(TitlePanel);
  head->addWidget(EquationList, 1);
  layout->addLayout(head);

  R2Label = new QLabel(this);
  R2Label->setObjectName(QStringLiteral("R2Label"));
  EquationLabel = new QLabel(this);
  EquationLabel->setObjectName(QStringLiteral("EquationLabel"));
  layout->addWidget(R2Label);
  layout->addWidget(EquationLabel);

  auto* body = new QHBoxLayout();
  Plot = new TMyPlot(this);
  Plot->setObjectName(QStringLiteral("Plot"));
  Plot->setMinimumSize(160, 120);
  StdSeries = new TMySeries(Plot);
  StdSeries->SetPlot(Plot);
  CurveSeries = new TMySeries(Plot);
  CurveSeries->SetPlot(Plot);
  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setHeaderLabels({QString::fromLatin1(StdGridTitles[0]), QString::fromLatin1(StdGridTitles[1]),
                             QString::fromLatin1(StdGridTitles[2]).replace(QLatin1String("%s"), QString())});
  body->addWidget(Plot, 3);
  body->addWidget(ListView, 2);
  layout->addLayout(body, 1);
}

void TStdFrameForm::AddStandardPoint(int index, double signal, double concentration) {
  const SAMPLE_DOFIT* flag = StdDeleteList ? StdDeleteList->GetItems(index) : nullptr;
  const bool included = !flag || flag->Value == 0;
  if (included) StdSeries->AddXY(concentration, signal);
  auto* row = new QTreeWidgetItem(ListView);
  row->setText(0, QString::number(ListView->topLevelItemCount()));
  if (included) {
    row->setText(1, FormatFloat(SignalFormat, signal));
    row->setText(2, FormatFloat(ConcFormat, concentration));
  }
}

void TStdFrameForm::ClearCurve() {
  StdSeries->Clear();
  CurveSeries->Clear();
  R2Label->clear();
  EquationLabel->clear();
  ListView->clear();
}

void TStdFrameForm::SetSimpleMode(bool simple) {
  simpleMode_ = simple;
  ListView->setVisible(!simple);
}
