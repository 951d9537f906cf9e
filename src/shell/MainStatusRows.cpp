#include "shell/MainStatusRows.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>

#include "shell/MainFormTexts.h"
#include "shell/StatusRowLabels.h"

namespace {

constexpr int kShortestPanel = 24;

QLabel* StatusLabel(const char* name, const QString& text, QWidget* parent, QLabel* label = nullptr) {
  if (!label) label = new QLabel;
  label->setParent(parent);
  label->setText(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAutoFillBackground(true);
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

// On a narrow screen the long panels give up the end of their texts, as a
// status bar's panel does, rather than push the window past the screen's
// edge (the rows' texts together are wider than an 800-pixel screen); the
// short readings (temperature, sensor, voltage) stay whole.
void MayShorten(std::initializer_list<QLabel*> panels) {
  for (QLabel* panel : panels) panel->setMinimumWidth(kShortestPanel);
}

// The live value of a lamp panel: the panel's width is fixed and the value
// takes what the title leaves, so its size hints are those of a one-digit
// value whatever it shows.  A new value then needs no measuring of its text
// for the layout (a status refresh sets one for every lamp).
class LiveValueLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override {
    if (!hint_.isValid()) {
      QLabel probe(QStringLiteral("0"));
      probe.setFont(font());
      probe.setFrameStyle(frameStyle());
      probe.setContentsMargins(contentsMargins());
      hint_ = probe.sizeHint();
    }
    return hint_;
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = QSize();
    QLabel::changeEvent(event);
  }

 private:
  mutable QSize hint_;
};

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
  lamp.ElementPanel = StatusLabel(element, QString(), lamp.Panel, new LiveValueLabel);
  lamp.TitlePanel->setFont(font);
  lamp.ElementPanel->setFont(font);
  layout->addWidget(lamp.TitlePanel);
  layout->addWidget(lamp.ElementPanel, 1);
  // Fixed in both directions (the height of a line of its font), so the
  // live value changing its text lays out this panel alone, not the rows
  // and the window around it.
  lamp.Panel->setFixedSize(width, lamp.Panel->sizeHint().height());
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
  MayShorten({labels.ACurrentPanel, labels.BCurrentPanel, labels.CCurrentPanel});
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
  MayShorten({labels.FluxPanel, labels.Panel2, rows.APumpPressurePanel, rows.BPumpPressurePanel});
  for (QWidget* panel : {static_cast<QWidget*>(labels.FluxPanel), static_cast<QWidget*>(labels.Panel2),
                         labels.LampA.Panel, labels.LampB.Panel, labels.LampC.Panel,
                         static_cast<QWidget*>(rows.APumpPressurePanel), static_cast<QWidget*>(rows.BPumpPressurePanel)})
    row1->addWidget(panel);
  row1->addStretch(1);
  rows.Panel1->hide();
  return rows;
}
