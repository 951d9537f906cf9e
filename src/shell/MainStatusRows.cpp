#include "shell/MainStatusRows.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

#include "shell/MainFormTexts.h"
#include "shell/StatusRowLabels.h"

namespace {

QLabel* StatusLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAutoFillBackground(true);
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

TLampPanel MakeLampPanel(const char* name, const char* title, const char* element, int width, QWidget* parent) {
  TLampPanel lamp;
  lamp.Panel = new QWidget(parent);
  lamp.Panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(lamp.Panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(21);
  lamp.TitlePanel = StatusLabel(title, QString(), lamp.Panel);
  lamp.ElementPanel = StatusLabel(element, QString(), lamp.Panel);
  lamp.TitlePanel->setFont(font);
  lamp.ElementPanel->setFont(font);
  layout->addWidget(lamp.TitlePanel);
  layout->addWidget(lamp.ElementPanel, 1);
  lamp.Panel->setFixedWidth(width);
  return lamp;
}

}  // namespace

MainStatusRows BuildMainStatusRows(QWidget* parent, StatusRowLabels& labels, int lampPanelWidth) {
  MainStatusRows rows;
  rows.Panel3 = new QWidget(parent);
  rows.Panel3->setObjectName(QStringLiteral("Panel3"));
  auto* row3 = new QHBoxLayout(rows.Panel3);
  row3->setContentsMargins(2, 0, 2, 0);
  row3->setSpacing(2);
  labels.AtomTemDataPanel = StatusLabel("AtomTemDataPanel", QStringLiteral("Temp. :-- \u00B0C"), rows.Panel3);
  labels.WarnPanel = StatusLabel("WarnPanel", QStringLiteral("Sensor: unknown"), rows.Panel3);
  labels.WarnPanel->setToolTip(QStringLiteral("Sensor: unknown"));
  labels.HVPanel = StatusLabel("HVPanel", QString::fromUtf8(_NegVoltageStr), rows.Panel3);
  labels.ACurrentPanel = StatusLabel("ACurrentPanel", QString(), rows.Panel3);
  labels.BCurrentPanel = StatusLabel("BCurrentPanel", QString(), rows.Panel3);
  labels.CCurrentPanel = StatusLabel("CCurrentPanel", QString(), rows.Panel3);
  for (QLabel* panel : {labels.AtomTemDataPanel, labels.WarnPanel, labels.HVPanel, labels.ACurrentPanel,
                        labels.BCurrentPanel, labels.CCurrentPanel})
    row3->addWidget(panel);
  row3->addStretch(1);
  labels.ACurrentPanel->hide();
  labels.BCurrentPanel->hide();
  labels.CCurrentPanel->hide();

  rows.Panel1 = new QWidget(parent);
  rows.Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row1 = new QHBoxLayout(rows.Panel1);
  row1->setContentsMargins(2, 0, 2, 0);
  row1->setSpacing(2);
  labels.FluxPanel = StatusLabel("FluxPanel", QString::fromUtf8(_GasFlowStr), rows.Panel1);
  labels.Panel2 = StatusLabel("Panel2", QString::fromUtf8(_UnknownPressureStr), rows.Panel1);
  labels.LampA = MakeLampPanel("LampA", "FirstTitlePanel", "FirstElementPanel", lampPanelWidth, rows.Panel1);
  labels.LampB = MakeLampPanel("LampB", "SecondTitlePanel", "SecondElementPanel", lampPanelWidth, rows.Panel1);
  labels.LampC = MakeLampPanel("LampC", "ThirdTitlePanel", "ThirdElementPanel", lampPanelWidth, rows.Panel1);
  rows.APumpPressurePanel = StatusLabel("APumpPressurePanel", QString(), rows.Panel1);
  rows.BPumpPressurePanel = StatusLabel("BPumpPressurePanel", QString(), rows.Panel1);
  rows.BPumpPressurePanel->hide();
  for (QWidget* panel : {static_cast<QWidget*>(labels.FluxPanel), static_cast<QWidget*>(labels.Panel2),
                         labels.LampA.Panel, labels.LampB.Panel, labels.LampC.Panel,
                         static_cast<QWidget*>(rows.APumpPressurePanel), static_cast<QWidget*>(rows.BPumpPressurePanel)})
    row1->addWidget(panel);
  row1->addStretch(1);
  rows.Panel1->hide();
  return rows;
}
