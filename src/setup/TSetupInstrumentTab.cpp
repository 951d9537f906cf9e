// The "Instrument settings" tab of the setup page: its form, the element
// bars and what follows a bar's move, the channel rows, the colour panels,
// the loaders and the three send operations (gas flows, lamp currents,
// furnace and high voltage).  The lamp information buttons are in
// TSetupInstrumentTabLampInfo.cpp.
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <array>
#include <optional>

#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/IMainWindowPanels.h"
#include "core/LampStates.h"
#include "core/ISetupPageHost.h"
#include "core/LinkOperationGuard.h"
#include "core/WindowRoutines.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/GasFlowApply.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "setup/SetupFormParts.h"
#include "setup/TSetupInstrumentTab.h"
#include "setup/TSpinEdit.h"
#include "widgets/ModalDialogs.h"
#include "widgets/WaitCursor.h"

using namespace SetupFormParts;

namespace {

// Builds the instrument settings tab and keeps its fields, the method and the lamp states in step
// with the instrument. Loaders put method values into the fields, text changes raise marks in
// marks_, and the Apply methods check the texts, store them in method_ and send them. A moved
// element bar takes a shorter path: it stores the lamp states, sends the currents already held by
// the method, derives the channel configuration and lays the rows out again. Showing methods that
// block signals change a control without starting that path. Arrays of three run in the order A,
// B, C throughout.
QString TabInteger(long long value) { return QString::number(value); }

constexpr int kMercury = 8;  // element index without auxiliary current
constexpr int kMsgLampSendFailed = 228;  // "Sending lamp current error!"
constexpr int kLampWaitSeconds = 3;
constexpr int kFurnaceWaitSeconds = 3;
constexpr int kRetryPauseMs = 1000;
constexpr int kAfterLampsMs = 100;
constexpr int kDefaultCurrent = 40;
constexpr int kDefaultHighVoltage = 280;
// Used by ApplyLampCurrents for main and auxiliary currents alike, with 100 itself allowed.
constexpr long long kMaxCurrent = 100;
constexpr long long kMinBrightness = 50;  // as the range message says
constexpr long long kMaxBrightness = 250;
constexpr long long kMinTemperature = 50;
// The step of 10 is a separate test in ApplyFurnaceAndHighVoltage.
constexpr long long kMaxTemperature = 220;  // what the instrument takes
constexpr long long kMinHighVoltage = 200;
constexpr long long kMaxHighVoltage = 400;

constexpr char _ResetLampStr[] = "Lamp current range is 0~100mA, please input again";
constexpr char _FaileLampSetStr[] = "Lamp current input error, please input again!";
constexpr char _ResetLightStr[] =
    "Furnace filament brightness range is 50 ~ 250 degrees, please input again!";
constexpr char _ResetAtomStr[] =
    "Atomizer temperature range is 50 ～ 220 degree and precision is 10, please input again!";
constexpr char _ResetNegativeVolStr[] = "Negative high voltage range is 200~400V, please input again!";
constexpr char _SendOrderErrorStr[] =
    "Ignition furnace filament brightness, atomizer temperature or negative high voltage command sending "
    "failed!";
constexpr char _InputSettingErrorStr[] =
    "Ignition furnace filament brightness, atomizer temperature or negative high voltage input error, "
    "please input again!";


// The whole number a text holds (surrounding blanks allowed); nothing when
// it is no number.  The range is tested on this value, before any
// narrowing.
std::optional<long long> WholeNumber(const QString& text) {
  bool ok = false;
  // " 200 " gives 200, while an empty text and "200.5" give nothing. A negative number is returned
  // as it is, so callers must test the lower bound too.
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QColor ColorOfSetting(int32_t color) {
  // Red sits in the low byte, then green, then blue: 0x00FF8040 gives red 64, green 128 and blue
  // 255. The top byte is ignored. Going through unsigned keeps the shifts free of sign bits.
  const uint32_t c = static_cast<uint32_t>(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int32_t SettingOfColor(const QColor& color) {
  // The inverse of ColorOfSetting: red 64, green 128 and blue 255 give 0x00FF8040. Alpha is
  // dropped and the top byte stays 0.
  return static_cast<int32_t>(uint32_t(color.red()) | (uint32_t(color.green()) << 8) |
                              (uint32_t(color.blue()) << 16));
}

}  // namespace

// Turns a bit mask (A is 1, B is 2, C is 4) into the configuration number. Single channels come
// first, then pairs, then all three, so the result is not the mask minus 1: C alone is mask 4 and
// gives 2, A with B is mask 3 and gives 3. An empty mask gives -1, which callers must not store.
int ChannelConfigOfMask(int32_t mask) {
  switch (mask) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return -1;
  }
}

// Keeps references only, so the objects passed in must outlive the tab. They are set before the
// body runs because BuildForm already reads measurement_.
TSetupInstrumentTab::TSetupInstrumentTab(Instrument& instrument, Method& method, Measurement& measurement,
                                         SetupChanges::Marks& marks, IMainWindowPanels& panels, ISetupPageHost& host,
                                         QWidget* owner)
    : QWidget(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      marks_(marks),
      panels_(panels),
      host_(host) {
  BuildForm();
  BindControls();
}

// Creates the controls with their parents, which own them, and fills the member pointers the other
// methods rely on. Nothing is connected yet, so values set here raise no marks and send nothing.
void TSetupInstrumentTab::BuildForm() {
  setObjectName(QStringLiteral("InstrumentTabSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  ChannelSettingGroupBox = Group("ChannelSettingGroupBox", QStringLiteral("Channel settings"), page);
  auto* channels = new QGridLayout(ChannelSettingGroupBox);
  channels->addWidget(Label(QStringLiteral("Use"), ChannelSettingGroupBox), 0, 2);
  channels->addWidget(Label(QStringLiteral("Preheat"), ChannelSettingGroupBox), 0, 3);
  channels->addWidget(Label(QStringLiteral("Stop"), ChannelSettingGroupBox), 0, 4);
  // Addresses of the members, so the loop can store each new widget in its named pointer.
  QLabel** captions[3] = {&FirstElementLabel, &SecondElementLabel, &ThirdElementLabel};
  QLabel** elements[3] = {&FirstElement, &SecondElement, &ThirdElement};
  QSlider** bars[3] = {&FirstElementBar, &SecondElementBar, &ThirdElementBar};
  QPushButton** infos[3] = {&ALampBtn, &BLampBtn, &CLampBtn};
  QLabel** colorPanels[3] = {&FirstColorPanel, &SecondColorPanel, &ThirdColorPanel};
  const char* ordinals[3] = {"First", "Second", "Third"};
  for (int c = 0; c < 3; ++c) {
    const QString ordinal = QString::fromLatin1(ordinals[c]);
    const QChar letter(u'A' + c);
    auto* caption = Label(QStringLiteral("Element %1 :").arg(letter), ChannelSettingGroupBox);
    caption->setObjectName(ordinal + QStringLiteral("ElementLabel"));
    *captions[c] = caption;
    auto* element = new QLabel(ChannelSettingGroupBox);
    element->setObjectName(ordinal + QStringLiteral("Element"));
    element->setMinimumWidth(36);
    *elements[c] = element;
    auto* bar = new QSlider(Qt::Horizontal, ChannelSettingGroupBox);
    bar->setObjectName(ordinal + QStringLiteral("ElementBar"));
    // The range must come before setValue, since a slider clamps its value to the range it has at
    // that moment. From left to right the three positions lie under Use, Preheat and Stop.
    bar->setRange(LampInUse, LampStopped);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(1);
    bar->setPageStep(1);
    // Starts from the current lamp state; ElementBarChange is not connected yet, so no current is
    // sent.
    bar->setValue(measurement_.LampStates[c]);
    *bars[c] = bar;
    auto* info = new QPushButton(QStringLiteral("Info"), ChannelSettingGroupBox);
    info->setObjectName(QStringLiteral("%1LampBtn").arg(letter));
    *infos[c] = info;
    auto* color = new QLabel(ChannelSettingGroupBox);
    color->setObjectName(ordinal + QStringLiteral("ColorPanel"));
    // eventFilter reads this back to tell ColorPanelClick which channel was clicked.
    color->setProperty("tag", c);
    color->setFixedSize(24, 18);
    color->setAutoFillBackground(true);
    *colorPanels[c] = color;
    channels->addWidget(caption, c + 1, 0);
    channels->addWidget(element, c + 1, 1);
    // Spans the three captioned columns 2 to 4, which puts the slider under its captions.
    channels->addWidget(bar, c + 1, 2, 1, 3);
    channels->addWidget(info, c + 1, 5);
    channels->addWidget(color, c + 1, 6);
  }
  MultiLampLabel = Label(QStringLiteral("Simultaneously Lighting :"), ChannelSettingGroupBox);
  MultiLampComboBox = Combo("MultiLampComboBox", ChannelSettingGroupBox);
  channels->addWidget(MultiLampLabel, 4, 0, 1, 2);
  channels->addWidget(MultiLampComboBox, 4, 2, 1, 3);
  // The list stays hidden, but LayoutChannelControls still fills it.
  MultiLampLabel->hide();
  MultiLampComboBox->hide();
  layout->addWidget(ChannelSettingGroupBox, 0, 0, 1, 2);

  VoltageGroupBox = Group("VoltageGroupBox", QStringLiteral("Neg. voltage and lamp current settings"), page);
  auto* voltage = new QGridLayout(VoltageGroupBox);
  // ApplyFurnaceAndHighVoltage reads the text and tests the same 200 to 400 again before sending.
  HVEdit = Spin("HVEdit", 200, 400, VoltageGroupBox, QStringLiteral("200~400V"));
  Row(voltage, 0, QStringLiteral("Neg. voltage[V]"), HVEdit);
  const QString currentHint = QStringLiteral("0~100mA");
  A_LCEdit = Spin("A_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  A_ALCEdit = Spin("A_ALCEdit", 0, 100, VoltageGroupBox, currentHint);
  B_LCEdit = Spin("B_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  B_BLCEdit = Spin("B_BLCEdit", 0, 100, VoltageGroupBox, currentHint);
  C_LCEdit = Spin("C_LCEdit", 0, 100, VoltageGroupBox, currentHint);
  C_CLCEdit = Spin("C_CLCEdit", 0, 100, VoltageGroupBox, currentHint);
  // Main and auxiliary currents are separate arrays with the channel as index, so one pass lays
  // out both halves of a row.
  TSpinEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  QLabel** auxLabels[3] = {&A_ALCLabel, &B_BLCLabel, &C_CLCLabel};
  for (int c = 0; c < 3; ++c) {
    const QChar letter(u'A' + c);
    QLabel** mainLabels[3] = {&A_LCLabel, &B_LCLabel, &C_LCLabel};
    *mainLabels[c] = Label(QStringLiteral("Main current %1[mA]").arg(letter), VoltageGroupBox);
    voltage->addWidget(*mainLabels[c], c + 1, 0);
    voltage->addWidget(mains[c], c + 1, 1);
    *auxLabels[c] = Label(QStringLiteral("Aux. current %1[mA]").arg(letter), VoltageGroupBox);
    voltage->addWidget(*auxLabels[c], c + 1, 2);
    voltage->addWidget(auxes[c], c + 1, 3);
  }
  layout->addWidget(VoltageGroupBox, 1, 0);

  GasTempGroupBox = Group("GasTempGroupBox", QStringLiteral("Gas and temp. settings"), page);
  auto* gas = new QGridLayout(GasTempGroupBox);
  GasEdit = Spin("GasEdit", 0, 1000, GasTempGroupBox, QStringLiteral("100~1000 ml/min"));
  PBGasEdit = Spin("PBGasEdit", 0, 1000, GasTempGroupBox, QStringLiteral("0~1000 ml/min"));
  // The instrument takes at most 220 degrees; Apply refuses more.
  TemperatureEdit = Spin("TemperatureEdit", 50, 220, GasTempGroupBox, QStringLiteral("50~220"));
  BrightnessEdit = Spin("BrightnessEdit", 50, 250, GasTempGroupBox, QStringLiteral("50~250"));
  Row(gas, 0, QStringLiteral("Flow rate of carrier gas(ml/min) :"), GasEdit);
  Row(gas, 1, QStringLiteral("Flow rate of sheathing gas(ml/min) :"), PBGasEdit);
  Row(gas, 2, QStringLiteral("Atomizer temperature :"), TemperatureEdit);
  // Placed by hand instead of through Row, because the label is kept in BurnerLabel.
  BurnerLabel = Named(Label(QStringLiteral("Brightness of furnace filament :"), GasTempGroupBox), "BurnerLabel");
  gas->addWidget(BurnerLabel, 3, 0);
  gas->addWidget(BrightnessEdit, 3, 1);
  layout->addWidget(GasTempGroupBox, 1, 1);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(2, 1);
}

// Must run once and after BuildForm: it connects existing widgets, and a second run would make
// each handler fire twice.
void TSetupInstrumentTab::BindControls() {
  // Texts mark on every change, by the user or by code.
  auto onText = [this](QLineEdit* edit, SetupChanges::ModifiedFlag flag) {
    // The mark is only set here. Loading a different text therefore raises it just as typing does,
    // while setText with the same text does not, since Qt then emits no textChanged.
    connect(edit, &QLineEdit::textChanged, this, [this, flag] { marks_[flag] = 1; });
  };
  onText(GasEdit, SetupChanges::GasFlag);  // GasEditChange
  onText(PBGasEdit, SetupChanges::GasFlag);  // PBGasEditChange
  for (QLineEdit* e : {A_LCEdit, A_ALCEdit, B_LCEdit, B_BLCEdit, C_LCEdit, C_CLCEdit})
    onText(e, SetupChanges::LampCurrentsFlag);  // A_LCEditChange
  onText(TemperatureEdit, SetupChanges::FurnaceVoltageFlag);  // TemperatureEditChange
  onText(HVEdit, SetupChanges::FurnaceVoltageFlag);
  for (QSlider* bar : {FirstElementBar, SecondElementBar, ThirdElementBar})
    connect(bar, &QSlider::valueChanged, this, [this] { ElementBarChange(); });
  // A QLabel has no clicked signal, so its mouse events are taken in eventFilter.
  for (QLabel* panel : {FirstColorPanel, SecondColorPanel, ThirdColorPanel}) panel->installEventFilter(this);
  const std::pair<QPushButton*, void (TSetupInstrumentTab::*)()> buttons[] = {
      {ALampBtn, &TSetupInstrumentTab::ALampBtnClick},
      {BLampBtn, &TSetupInstrumentTab::BLampBtnClick},
      {CLampBtn, &TSetupInstrumentTab::CLampBtnClick},
  };
  // Each operation holds the link for its whole length: a close of the
  // main window waits for its end.
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] {
      // Held until the handler returns. The init-capture of handler in the lambda is needed
      // because C++17 cannot capture a structured binding directly.
      LinkOperationGuard linkHeld(instrument_.Operations());
      (this->*handler)();
    });
}

// Turns a mouse release on a colour panel into ColorPanelClick. Everything else goes on to
// QWidget.
bool TSetupInstrumentTab::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const QLabel* panels[3] = {FirstColorPanel, SecondColorPanel, ThirdColorPanel};
    for (int c = 0; c < 3; ++c) {
      if (watched != panels[c]) continue;
      ColorPanelClick(panels[c]->property("tag").toInt());
      // Ends the handling here, so the label itself does not get the release.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Loaders and defaults ------------------------------------------------------------

void TSetupInstrumentTab::LoadChannelSettings(CHANNEL_PARAMS /*params*/) { LayoutChannelControls(); }

// The brightness comes from method_ and not from params, so method_ must already hold the new
// method when this is called.
void TSetupInstrumentTab::LoadGasTemperature(SAMPLING_PARAMS params) {
  GasEdit->setText(TabInteger(params.GasAmt));
  PBGasEdit->setText(TabInteger(params.PBGasAmt));
  TemperatureEdit->setText(TabInteger(params.Temperature));
  BrightnessEdit->setText(TabInteger(method_.FilamentBrightness));
}

// Shows the voltage and currents from params, but asks method_ which channels hold mercury. The
// channel elements in method_ must therefore be up to date before this runs.
void TSetupInstrumentTab::LoadLampParams(LAMP_PARAMS params) {
  HVEdit->setText(FormatFloat("0", params.HV));
  TSpinEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  constexpr int kMercury = 8;  // no auxiliary current
  for (int c = 0; c < 3; ++c) {
    mains[c]->setText(TabInteger(params.MainCurrent[c]));
    // For a mercury channel the auxiliary field is disabled and shows 0, whatever params holds.
    const bool mercury = method_.ChannelParams.Element[c] == kMercury;
    auxLabels[c]->setEnabled(!mercury);
    auxes[c]->setEnabled(!mercury);
    auxes[c]->setText(mercury ? QStringLiteral("0") : TabInteger(params.AuxCurrent[c]));
    // The method keeps the 0 the field shows, as Apply stores it: an Apply
    // pressed before this load (while opening a method still waited on the
    // instrument) then leaves the same method as one pressed after it.
    if (mercury) method_.LampParams.AuxCurrent[c] = 0;
  }
}

// Shows fixed texts only; method_ keeps its values until an Apply method stores the texts. The
// brightness field is left as it is.
void TSetupInstrumentTab::ShowDefaultTexts() {
  GasEdit->setText(QStringLiteral("300"));
  PBGasEdit->setText(QStringLiteral("600"));
  TemperatureEdit->setText(QStringLiteral("200"));
  HVEdit->setText(QStringLiteral("280"));
  for (QLineEdit* e : {A_LCEdit, A_ALCEdit, B_LCEdit, B_BLCEdit, C_LCEdit, C_CLCEdit})
    e->setText(QStringLiteral("40"));
}

// ---- The bars ---------------------------------------------------------------------

void TSetupInstrumentTab::ElementBarChange() {
  // The order of the steps below matters. The states are stored first because everything after
  // reads them, the configuration is derived before the layout, which fills its list from it, and
  // the panels refresh once both are settled.
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  for (int c = 0; c < 3; ++c) measurement_.LampStates[c] = static_cast<uint16_t>(bars[c]->value());
  UpdateLampCurrentControls();
  DeriveChannelConfiguration();
  LayoutChannelControls();
  IMainWindowPanels& panels = panels_;
  panels.RefreshStatusPanels();
  panels.RefreshLampCurrents();
  panels.RefreshSampleColumns();
  // The signal comes last, so its receivers find the states, the configuration and the rows
  // already updated.
  host_.ShowStandardsChannels();
  emit ChannelsChanged();
}

bool TSetupInstrumentTab::DeriveChannelConfiguration() {
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  // One bit per channel that is shown and in use. With A and C in use and B preheating the mask is
  // 1 + 4 = 5, which gives configuration 4.
  int32_t mask = 0;
  for (int c = 0; c < 3; ++c)
    if (!bars[c]->isHidden() && measurement_.LampStates[c] == LampInUse) mask |= 1 << c;
  measurement_.LampChannelMask = mask;
  const int config = ChannelConfigOfMask(mask);
  // With no lamp in use the configuration is -1 and the method keeps the one it had, although the
  // stored mask becomes 0.
  if (config >= 0) method_.ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
  return true;
}

// Switches the current fields and lamp panels to match the lamp states, then sends the currents if
// the instrument is connected. The numbers come from method_, not from the fields, so a text that
// was typed but not applied is not sent.
void TSetupInstrumentTab::UpdateLampCurrentControls() {
  const QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  QLabel* mainLabels[3] = {A_LCLabel, B_LCLabel, C_LCLabel};
  TSpinEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  IMainWindowPanels& panels = panels_;
  // Starts at 0, so a stopped or hidden lamp is sent 0 mA. Channel c uses 2c and 2c + 1, which
  // puts B at 2 and 3.
  std::array<int, 6> currents{};  // A main, A aux, B main, B aux, C main, C aux
  for (int c = 0; c < 3; ++c) {
    // A stopped lamp only loses its controls and panel; its currents stay in the method for when
    // it is used again.
    if (measurement_.LampStates[c] == LampStopped) {
      mainLabels[c]->setEnabled(false);
      mains[c]->setEnabled(false);
      auxLabels[c]->setEnabled(false);
      auxes[c]->setEnabled(false);
      panels.SetLampPanelVisible(c, false);
    } else if (!bars[c]->isHidden()) {
      panels.SetLampPanelVisible(c, true);
      mainLabels[c]->setEnabled(true);
      mains[c]->setEnabled(true);
      const bool mercury = method_.ChannelParams.Element[c] == kMercury;
      // A mercury channel keeps its auxiliary controls off and its second entry at 0.
      auxLabels[c]->setEnabled(!mercury);
      auxes[c]->setEnabled(!mercury);
      // isHidden, tested above, tells whether this widget was hidden on purpose. Unlike isVisible,
      // it does not count a shown row as hidden just because the tab is not on screen.
      currents[2 * c] = method_.LampParams.MainCurrent[c];
      if (mercury)
        auxes[c]->setText(QStringLiteral("0"));
      else
        currents[2 * c + 1] = method_.LampParams.AuxCurrent[c];
    }
  }
  // Without a connection the controls have still been updated, and no error appears.
  if (!instrument_.Connected()) return;
  if (SendLampCurrents(currents))
    Clock::Delay(kAfterLampsMs);
  else
    ShowMessageByCode(kMsgLampSendFailed);
}

// The six values are main and auxiliary in turn for A, B and C. The array is captured by value, so
// the command has its own copy. The result is true only when the exchange is done, and the callers
// show the error.
bool TSetupInstrumentTab::SendLampCurrents(const std::array<int, 6>& i) {
  return instrument_.Link()
      .Exchange([i](LinkCommands& c) { return c.SetLampCurrents(i[0], i[1], i[2], i[3], i[4], i[5]); },
                {.seconds = kLampWaitSeconds, .again = 1, .pauseMs = kRetryPauseMs})
      .Done();
}

// Shows the rows of the channels the instrument has, closes the gaps, resets the mercury fields
// and refills the hidden list. UpdateLampCurrentControls and DeriveChannelConfiguration test the
// visibility set here.
void TSetupInstrumentTab::LayoutChannelControls() {
  // Channels shown per detected channel mode (A, B, C).
  static constexpr bool kShown[7][3] = {{true, false, false}, {false, true, false}, {false, false, true},
                                        {true, true, false},  {true, false, true},  {false, true, true},
                                        {true, true, true}};
  const int mode = instrument_.Status().DetectedChannelMode.load();
  // The mode indexes kShown, so any other value must stop here. The form then stays exactly as it
  // was.
  if (mode < 0 || mode > 6) return;

  // The casts hold because BuildForm gave both groups a QGridLayout.
  auto* channels = static_cast<QGridLayout*>(ChannelSettingGroupBox->layout());
  auto* voltage = static_cast<QGridLayout*>(VoltageGroupBox->layout());
  QLabel* captions[3] = {FirstElementLabel, SecondElementLabel, ThirdElementLabel};
  QLabel* elements[3] = {FirstElement, SecondElement, ThirdElement};
  QSlider* bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  QPushButton* infos[3] = {ALampBtn, BLampBtn, CLampBtn};
  QLabel* colors[3] = {FirstColorPanel, SecondColorPanel, ThirdColorPanel};
  QLabel* mainLabels[3] = {A_LCLabel, B_LCLabel, C_LCLabel};
  TSpinEdit* mains[3] = {A_LCEdit, B_LCEdit, C_LCEdit};
  QLabel* auxLabels[3] = {A_ALCLabel, B_BLCLabel, C_CLCLabel};
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};

  // The rows of the shown channels from the top of their groups (row 0 of
  // the channel group holds the column captions, row 0 of the voltage group
  // the high voltage).
  auto place = [](QGridLayout* grid, QWidget* w, int row, int column, int columnSpan = 1) {
    // Taken out of its old cell first, so a moved widget has a single place in the grid.
    grid->removeWidget(w);
    grid->addWidget(w, row, column, 1, columnSpan);
  };
  // Shared by both passes below through the lambda. In mode 4, A takes row 1 and C row 2 in the
  // first pass, then the hidden B gets row 3.
  int row = 1;
  // Puts channel c's controls on grid row `row` and moves on to the next row.
  auto placeRow = [&](int c) {
    place(channels, captions[c], row, 0);
    place(channels, elements[c], row, 1);
    place(channels, bars[c], row, 2, 3);
    place(channels, infos[c], row, 5);
    place(channels, colors[c], row, 6);
    place(voltage, mainLabels[c], row, 0);
    place(voltage, mains[c], row, 1);
    place(voltage, auxLabels[c], row, 2);
    place(voltage, auxes[c], row, 3);
    ++row;
  };
  for (int c = 0; c < 3; ++c) {
    // Controls of both groups follow the same flag, so a channel never shows its bar without its
    // current fields.
    const bool shown = kShown[mode][c];
    for (QWidget* w : std::initializer_list<QWidget*>{captions[c], elements[c], bars[c], infos[c], colors[c],
                                                      mainLabels[c], mains[c], auxLabels[c], auxes[c]})
      w->setVisible(shown);
    if (!shown) continue;
    placeRow(c);
  }
  // The hidden rows go below the shown ones, so they leave no gap.
  for (int c = 0; c < 3; ++c) {
    if (kShown[mode][c]) continue;
    placeRow(c);
  }
  // Applies the new cells at once instead of waiting for the next layout event.
  channels->activate();
  voltage->activate();

  // A mercury lamp runs on its main current alone.
  for (int c = 0; c < 3; ++c) {
    // Only the texts change here, which can raise the lamp current mark through BindControls. The
    // numbers in method_ are not touched.
    if (!kShown[mode][c] || method_.ChannelParams.Element[c] != kMercury) continue;
    mains[c]->setText(QString::number(kDefaultCurrent));
    auxes[c]->setText(QStringLiteral("0"));
  }

  // The hidden "Simultaneously Lighting" list.
  const uint16_t* e = method_.ChannelParams.Element;
  // The channels of the stored configuration, which DeriveChannelConfiguration may have changed
  // just before.
  const std::vector<int> configured = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  const auto has = [&](int c) { return std::find(configured.begin(), configured.end(), c) != configured.end(); };
  // Rebuilt on every call, since the entries depend on the elements and the configuration.
  MultiLampComboBox->clear();
  MultiLampComboBox->addItem(QStringLiteral("None"));
  // A and B can be lit together only when both are configured and carry the same element.
  if (has(0) && has(1) && e[0] == e[1]) MultiLampComboBox->addItem(QStringLiteral("AB"));
  if (e[0] == e[1] && e[1] == e[2]) MultiLampComboBox->addItem(QStringLiteral("ABC"));
  const uint16_t lighting = method_.ChannelParams.SelectionWord2;
  // 255 picks index 0, 4 picks index 1 and 0 picks index 2. Any other word gives -1, and the list
  // then stays on its first entry. The count test below guards against an index the list does not
  // hold.
  const int item = lighting == 255 ? 0 : lighting == 4 ? 1 : lighting == 0 ? 2 : -1;
  if (item >= 0 && item < MultiLampComboBox->count()) MultiLampComboBox->setCurrentIndex(item);
}

// ---- Defaults and colours ------------------------------------------------------------

void TSetupInstrumentTab::SetDefaultHighVoltage() { HVEdit->setText(FormatFloat("0", kDefaultHighVoltage)); }

// Sets the texts of all three channels, mercury included; method_ changes only when they are
// applied.
void TSetupInstrumentTab::SetDefaultMainCurrents() {
  for (QLineEdit* edit : {A_LCEdit, B_LCEdit, C_LCEdit}) edit->setText(QString::number(kDefaultCurrent));
}

void TSetupInstrumentTab::SetDefaultAuxCurrents() {
  TSpinEdit* auxes[3] = {A_ALCEdit, B_BLCEdit, C_CLCEdit};
  // Mercury gets 0 in place of 40, in line with LoadLampParams and ApplyLampCurrents.
  for (int c = 0; c < 3; ++c)
    auxes[c]->setText(method_.ChannelParams.Element[c] == kMercury ? QStringLiteral("0")
                                                                   : QString::number(kDefaultCurrent));
}

void TSetupInstrumentTab::ShowHighVoltage(double voltage) { HVEdit->setText(FormatFloat("0", voltage)); }

void TSetupInstrumentTab::ColorPanelClick(int tag) {
  // The tag indexes a three-entry set of channels, so anything outside 0 to 2 is dropped.
  if (tag < 0 || tag > 2) return;
  QColorDialog dialog(ColorOfSetting(method_.SystemParams.Color[tag]), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // Cancelling leaves the stored colour and the panels unchanged.
  if (ShowModal(dialog) != QDialog::Accepted) return;
  // Stored before the refresh, which is asked for without passing the colour along.
  method_.SystemParams.Color[tag] = SettingOfColor(dialog.currentColor());
  panels_.RefreshChannelColors();
}

// ---- What the main window shows -------------------------------------------------------------

void TSetupInstrumentTab::SetElementBarsInUse() {
  // Signals are not blocked, so each bar that really moves runs ElementBarChange in full,
  // including its send. Bars already at 1 are skipped.
  for (QSlider* bar : {FirstElementBar, SecondElementBar, ThirdElementBar})
    if (bar && bar->value() != 1) bar->setValue(1);
}

void TSetupInstrumentTab::ShowLampStates() {
  QSlider* const bars[3] = {FirstElementBar, SecondElementBar, ThirdElementBar};
  for (int c = 0; c < 3; ++c) {
    if (!bars[c]) continue;
    // Without the blocker, showing a state would run ElementBarChange after the first bar. That
    // would write the old positions of the other bars back into LampStates and send currents.
    const QSignalBlocker quiet(bars[c]);
    // The slider still redraws itself with its signals blocked.
    bars[c]->setValue(measurement_.LampStates[c]);
  }
}

// Gives an empty string while the field does not exist.
QString TSetupInstrumentTab::BrightnessText() const { return BrightnessEdit ? BrightnessEdit->text() : QString(); }

void TSetupInstrumentTab::ShowBrightness(int brightness) {
  if (!BrightnessEdit) return;
  // The text changes without textChanged reaching anyone connected to the field.
  const QSignalBlocker quiet(BrightnessEdit);
  BrightnessEdit->setText(QString::number(brightness));
}

void TSetupInstrumentTab::ShowChannelColors(const SYSTEM_PARAMS& system) {
  QLabel* panels[3] = {FirstColorPanel, SecondColorPanel, ThirdColorPanel};
  for (int channel = 0; channel < 3; ++channel) {
    QLabel* panel = panels[channel];
    if (!panel) continue;
    // Changes a copy of the palette and sets it back, so the label's other colours are kept.
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ColorOfSetting(system.Color[channel]));
    panel->setPalette(pal);
    // A label paints its Window colour only when it fills its own background.
    panel->setAutoFillBackground(true);
  }
}

void TSetupInstrumentTab::ShowElements(const CHANNEL_PARAMS& channels) {
  QLabel* labels[3] = {FirstElement, SecondElement, ThirdElement};
  for (int channel = 0; channel < 3; ++channel) {
    const int element = channels.Element[channel];
    // The index runs from 0 to 10. Any other value leaves the label's previous text in place.
    if (labels[channel] && element >= 0 && element <= 10) labels[channel]->setText(ElementSymbolText(element));
  }
}

// ---- Send operations -------------------------------------------------------------------

bool TSetupInstrumentTab::ApplyGasFlows() {
  WaitCursor cursor;
  // Passes the texts as typed and returns the result unchanged. The wait cursor lasts until that
  // call is over.
  return ApplyGasFlowTexts(instrument_, method_, GasEdit->text(), PBGasEdit->text());
}

// Checks and stores the six fields one after another, then sends them in one command. It returns
// false after showing a message if a text is refused or the send fails. Fields accepted before a
// refused one are already in method_ by then.
bool TSetupInstrumentTab::ApplyLampCurrents() {
  // Edits in reading order, with the field each one sets.
  struct Field {
    TSpinEdit* edit;
    int32_t* value;
  };
  const Field fields[6] = {
      {A_LCEdit, &method_.LampParams.MainCurrent[0]}, {B_LCEdit, &method_.LampParams.MainCurrent[1]},
      {C_LCEdit, &method_.LampParams.MainCurrent[2]}, {A_ALCEdit, &method_.LampParams.AuxCurrent[0]},
      {B_BLCEdit, &method_.LampParams.AuxCurrent[1]}, {C_CLCEdit, &method_.LampParams.AuxCurrent[2]}};
  for (const Field& f : fields) {
    // An empty field is no error: the method keeps its current for it, and that stored value is
    // what gets sent.
    const QString text = f.edit->text();
    if (text.isEmpty()) continue;
    // The value is still wide here, so a huge number fails the range test below instead of being
    // cut into the range.
    const std::optional<long long> value = WholeNumber(text);
    if (!value) {
      ShowStopError(QString::fromUtf8(_FaileLampSetStr));
      return false;
    }
    if (*value < 0 || *value > kMaxCurrent) {
      ShowStopError(QString::fromUtf8(_ResetLampStr));
      return false;
    }
    *f.value = static_cast<int32_t>(*value);
  }

  // Entries left at 0 belong to stopped lamps. With A at 40 and 30, B stopped and C a mercury lamp
  // at 50, this becomes 40, 30, 0, 0, 50, 0.
  std::array<int, 6> currents{};
  for (int c = 0; c < 3; ++c) {
    if (measurement_.LampStates[c] == LampStopped) continue;  // the stored currents stay
    currents[2 * c] = method_.LampParams.MainCurrent[c];
    // A mercury lamp has no auxiliary cathode: whatever the field holds, it
    // gets no auxiliary current.
    currents[2 * c + 1] = method_.ChannelParams.Element[c] == kMercury ? 0 : method_.LampParams.AuxCurrent[c];
  }
  // The method already holds the new currents when this fails, so another Apply sends the same
  // values.
  if (!SendLampCurrents(currents)) {
    ShowMessageByCode(kMsgLampSendFailed);
    return false;
  }
  // Gives the instrument 100 ms after a successful send, as UpdateLampCurrentControls does.
  Clock::Delay(kAfterLampsMs);
  return true;
}

// Takes brightness, temperature and voltage in that order, each parsed, range-checked and stored
// before the next is read. A refusal stops there with nothing sent, but values accepted earlier
// stay in method_. One command carries all three once they have passed.
bool TSetupInstrumentTab::ApplyFurnaceAndHighVoltage() {
  WaitCursor cursor;
  const std::optional<long long> brightness = WholeNumber(BrightnessEdit->text());
  if (!brightness) {
    ShowStopError(QString::fromUtf8(_InputSettingErrorStr));
    return false;
  }
  if (*brightness < kMinBrightness || *brightness > kMaxBrightness) {
    ShowStopError(QString::fromUtf8(_ResetLightStr));
    return false;
  }
  // The range test has made sure the value fits the narrower type.
  method_.FilamentBrightness = static_cast<uint16_t>(*brightness);

  const std::optional<long long> temperature = WholeNumber(TemperatureEdit->text());
  if (!temperature) {
    ShowStopError(QString::fromUtf8(_InputSettingErrorStr));
    return false;
  }
  // Besides the range, only whole tens pass: 200 and 220 are taken, 205 and 230 are refused.
  if (*temperature < kMinTemperature || *temperature > kMaxTemperature || *temperature % 10 != 0) {
    ShowStopError(QString::fromUtf8(_ResetAtomStr));
    return false;
  }
  method_.SamplingParams.Temperature = static_cast<uint16_t>(*temperature);

  const std::optional<long long> voltage = WholeNumber(HVEdit->text());
  if (!voltage) {
    ShowStopError(QString::fromUtf8(_InputSettingErrorStr));
    return false;
  }
  // Both ends are allowed, so 200 and 400 pass.
  if (*voltage < kMinHighVoltage || *voltage > kMaxHighVoltage) {
    ShowStopError(QString::fromUtf8(_ResetNegativeVolStr));
    return false;
  }
  method_.LampParams.HV = static_cast<int32_t>(*voltage);

  // Copies for the lambda, so the command carries exactly the values checked above and does not
  // read method_ itself.
  const int b = method_.FilamentBrightness;
  const int t = method_.SamplingParams.Temperature;
  const int hv = method_.LampParams.HV;
  if (!instrument_.Link()
           .Exchange([b, t, hv](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(b, t, hv); },
                     {.seconds = kFurnaceWaitSeconds, .again = 1, .pauseMs = kRetryPauseMs})
           .Done()) {
    // The three values stay in the method after a failed send, and the fields keep their texts.
    ShowStopError(QString::fromUtf8(_SendOrderErrorStr));
    return false;
  }
  // Writes the number back in its plain form, so a typed " 280" or "0280" becomes "280".
  ShowHighVoltage(method_.LampParams.HV);
  return true;
}
