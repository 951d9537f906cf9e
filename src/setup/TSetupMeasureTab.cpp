// The "Sampling and meas. settings" tab of the setup page: its form, the
// loaders, the parameter checks, the volume limits, the sipper speed and
// the sampling-mode buttons.  The volumes are in
// TSetupMeasureTabVolumes.cpp, the furnace height and the reference light
// in TSetupMeasureTabService.cpp.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <vector>
#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LinkOperationGuard.h"
#include "core/IMainWindowPanels.h"
#include "core/RunState.h"
#include "foundation/MessageTable.h"
#include "foundation/LogCategories.h"
#include "core/MethodValueRanges.h"
#include "foundation/Presenter.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "setup/ParamText.h"
#include "setup/TSpinEdit.h"
#include "setup/SetupFormParts.h"
#include "setup/SetupTexts.h"
#include "setup/TSetupMeasureTab.h"
#include "core/FormatFloat.h"
#include "foundation/Constants.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QHBoxLayout>

using namespace SetupFormParts;
using namespace SetupChanges;

namespace {

// Codes of the message table.
enum MeasureTabMsg : int {
  kMtMsgInvalidData = 0,
  kMtMsgStdRepeatRange = 181,
  kMtMsgStdRepeatText = 182,
  kMtMsgUnkRepeatRange = 183,
  kMtMsgUnkRepeatText = 184,
  kMtMsgStdZeroRepeatRange = 185,
  kMtMsgStdZeroRepeatText = 186,
  kMtMsgManualDelayRange = 192,
  kMtMsgManualDelayText = 193,
  kMtMsgReadTimeRange = 197,
  kMtMsgReadTimeText = 198,
  kMtMsgDelayTimeText = 200,
  kMtMsgReadTypeText = 201,
  kMtMsgMeaMethodText = 202,
  kMtMsgBlankLimitText = 203,
  kMtMsgSampleNumRange = 204,
  kMtMsgSampleNumText = 205,
  // CheckVolumeLimits shows this code in mode 0 only; the mercury branch has its own total text,
  // kMtMercuryTotal.
  kMtMsgTotalVolume = 206,
};

// Unlike the codes above, these messages are full texts that go to ShowError directly, without a
// lookup in the message table.
constexpr char kMtRangeDelayTime[] = "Delay time 1-20 seconds, please input again!";  // _ResetRangeDelayTimeStr
constexpr char kMtFirstCarrier[] = "The first carrier liquid sampling volume is 0~3ml!";  // _FirstCarrierNumStr
constexpr char kMtSecondCarrier[] = "The second carrier liquid injection volume is 0~3ml!";  // _SecondCarrierNumStr
constexpr char kMtSampleVolume[] = "The sample volume is 0~2ml!";  // _SampleNumStr
constexpr char kMtMicroSample[] =
    "Micro volume injection mode, sample volume should be less than 0.35mL, please confirm again.";  // _Warning82
constexpr char kMtMercurySample[] =
    "Micro volume Hg mode, the sample volume should be less than 6mL, please confirm again.";  // _Warning81
constexpr char kMtMercuryTotal[] =
    "Micro volume Hg mode, the total volume of HCl and sample cannot over 8mL, please confirm again. ";  // _Warning80

// ApplySipperSpeed passes the motor number, the speed and the direction to SetMotorSpeed in that
// order.
constexpr int kSipperMotor = 4;
constexpr int kSipperDirection = 1;
constexpr int kSipperWaitSeconds = 3;
// The volume limits below are inclusive, because CheckVolumeLimits refuses only what lies beyond
// them: 3.0 passes, 3.01 does not.
constexpr double kMaxCarrierVolume = 3.0;  // mL, each carrier
constexpr double kMaxCommonSample = 2.0;  // as the range message says
// The total needs a limit of its own, since three volumes can pass singly and still be too much
// together: 3 + 3 + 2 makes 8 mL.
constexpr double kMaxCommonTotal = 6.0;
constexpr double kMaxMicroSample = 0.35;
constexpr double kMaxMercurySample = 6.0;
constexpr double kMaxMercuryTotal = 8.0;
constexpr double kMinDelayTime = 1.0;  // s
constexpr double kMaxDelayTime = 20.0;
constexpr char kMtRangeFurnace[] = "Furnace height range is between 0~22!";  // _RangeFurnaceStr


// A whole-number parameter: `lo`..`hi` accepted, the range tested on the
// full value; the message of the range or of the text otherwise.  Stores
// into `target` only what is accepted.
bool CheckWholeParam(const QString& text, long long lo, long long hi, int rangeCode, int textCode,
                     uint16_t* target) {
  // An empty result means the text could not be read as a whole number, which gets the text
  // message rather than the range message.
  const std::optional<long long> v = ParamText::Whole(text);
  if (!v) {
    ShowMessageByCode(textCode);
    return false;
  }
  // The comparison is made in 64 bits, before the cast: 65541 narrowed to uint16_t would become 5
  // and slip into a range of 1 to 20.
  if (*v < lo || *v > hi) {
    ShowMessageByCode(rangeCode);
    return false;
  }
  *target = static_cast<uint16_t>(*v);
  return true;
}

// The long long parameter lets one helper print both the uint16_t parameters and plain int values.
QString MtInteger(long long value) { return QString::number(value); }

// A line edit that is enabled and painted as an input field, or disabled and
// painted like a button face.
void MtEnableField(QWidget* field, bool enabled) {
  // The background role only picks another palette colour, so the field keeps following the
  // palette in use; the state and the role must change together or the field looks editable when
  // it is not.
  field->setEnabled(enabled);
  field->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

}  // namespace

// The order of the calls matters. BindControls connects to widgets that BuildForm creates, and
// because nothing is connected yet, the start texts and checked buttons set in BuildForm neither
// raise modified flags nor run handlers that write into the method.
TSetupMeasureTab::TSetupMeasureTab(Instrument& instrument, Method& method, Measurement& measurement,
                                   SetupChanges::Marks& marks, QWidget& page, QWidget* owner)
    : QWidget(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      marks_(marks),
      page_(page) {
  BuildForm();
  BindControls();
  BuildHostModeGroup();
}

// Builds the groups into one grid and gives the controls their start values. Those values are
// placeholders until the loaders run: ShowMeasureParams and LoadVolumes replace most of them with
// the method's values.
void TSetupMeasureTab::BuildForm() {
  setObjectName(QStringLiteral("MeasureTabSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  MeaParamGroupBox = Group("MeaParamGroupBox", QStringLiteral("Measurement parameters"), page);
  auto* params = new QGridLayout(MeaParamGroupBox);
  // Created without entries; ShowMeasureParams fills the list from SignalKindNames at each load.
  ReadTypeComboBox = Combo("ReadTypeComboBox", MeaParamGroupBox);
  // With this single entry, index 0 is the one measure mode that can be shown; ShowMeasureParams
  // leaves the box without a choice for a stored value of 1 or more.
  MeaMethodComboBox = Combo("MeaMethodComboBox", MeaParamGroupBox, {QStringLiteral("Standard curve")});
  ReadTimeEdit = Spin("ReadTimeEdit", 1, 20, MeaParamGroupBox, QStringLiteral("1~20s"));
  DelayTimeEdit = Edit("DelayTimeEdit", MeaParamGroupBox);
  DelayTimeEdit->setToolTip(QStringLiteral("0~20s"));
  ManualDelayTimeEdit = Spin("ManualDelayTimeEdit", 0, 20, MeaParamGroupBox, QStringLiteral("0~20s"));
  BlankLimitEdit = Edit("BlankLimitEdit", MeaParamGroupBox);
  // The casts give the braced list one element type, as it mixes TSpinEdit and QLineEdit pointers.
  // The limit of 4 characters fits "20.0", and Qt cuts text set by code to it as well.
  for (QLineEdit* e : {static_cast<QLineEdit*>(ReadTimeEdit), DelayTimeEdit,
                       static_cast<QLineEdit*>(ManualDelayTimeEdit), BlankLimitEdit})
    e->setMaxLength(4);
  Row(params, 0, QStringLiteral("Read mode :"), ReadTypeComboBox);
  Row(params, 1, QStringLiteral("Measure mode :"), MeaMethodComboBox);
  Row(params, 2, QStringLiteral("Read time(s) :"), ReadTimeEdit);
  Row(params, 3, QStringLiteral("Delay time(s) :"), DelayTimeEdit);
  // The label is kept as a member instead of being made by Row, because UpdateManualIntervalState
  // enables and disables it together with its edit.
  ManualDelayTimeLabel = Named(Label(QStringLiteral("Manual interval(s) :"), MeaParamGroupBox), "ManualDelayTimeLabel");
  params->addWidget(ManualDelayTimeLabel, 4, 0);
  params->addWidget(ManualDelayTimeEdit, 4, 1);
  Row(params, 5, QStringLiteral("Blank deviation (IF) :"), BlankLimitEdit);
  Label49 = Named(Label(QStringLiteral("Dropping depth :"), MeaParamGroupBox), "Label49");
  DepthComboBox = Combo("DepthComboBox", MeaParamGroupBox,
                        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4")});
  params->addWidget(Label49, 6, 0);
  params->addWidget(DepthComboBox, 6, 1);
  layout->addWidget(MeaParamGroupBox, 0, 0, 2, 1);

  RzGroupBox7 = Group("RzGroupBox7", QStringLiteral("Number of repeats"), page);
  auto* repeats = new QGridLayout(RzGroupBox7);
  StdZeroRepeatEdit = Spin("StdZeroRepeatEdit", 1, 20, RzGroupBox7, QStringLiteral("1~20"));
  StdRepeatEdit = Spin("StdRepeatEdit", 1, 20, RzGroupBox7, QStringLiteral("1~20"));
  UnkRepeatEdit = Spin("UnkRepeatEdit", 1, 20, RzGroupBox7, QStringLiteral("1~20"));
  Row(repeats, 0, QStringLiteral("Std. Blank : "), StdZeroRepeatEdit);
  Row(repeats, 1, QStringLiteral("Standard :"), StdRepeatEdit);
  Row(repeats, 2, QStringLiteral("Samples : "), UnkRepeatEdit);
  layout->addWidget(RzGroupBox7, 0, 1);

  AddStyeGroupBox = Group("AddStyeGroupBox", QStringLiteral("Sampling mode"), page);
  auto* sampling = new QGridLayout(AddStyeGroupBox);
  AutoRadioButton = Radio("AutoRadioButton", QStringLiteral("Automatic sampling"), AddStyeGroupBox);
  ManualRadioButton = Radio("ManualRadioButton", QStringLiteral("Manual sampling"), AddStyeGroupBox);
  // The two buttons exclude each other because they share this group box as parent; moved to
  // different parents, both could be checked at once.
  AutoRadioButton->setChecked(true);
  sampling->addWidget(AutoRadioButton, 0, 0, 1, 2);
  sampling->addWidget(ManualRadioButton, 1, 0, 1, 2);
  // The blank-correction interval and high washing: hidden and disabled.
  ReMeasureBlankCheckBox = Named(new QCheckBox(QStringLiteral("Interval of blank correction :"), AddStyeGroupBox),
                                 "ReMeasureBlankCheckBox");
  // The range is that of a uint16_t without 0, the same that ValidateSampleNum accepts.
  SampleNumEdit = Spin("SampleNumEdit", 1, 65535, AddStyeGroupBox);
  HighWashCheckBox = Named(new QCheckBox(QStringLiteral("High washing"), AddStyeGroupBox), "HighWashCheckBox");
  sampling->addWidget(ReMeasureBlankCheckBox, 2, 0);
  sampling->addWidget(SampleNumEdit, 2, 1);
  sampling->addWidget(HighWashCheckBox, 3, 0);
  for (QWidget* w : {static_cast<QWidget*>(ReMeasureBlankCheckBox), static_cast<QWidget*>(SampleNumEdit),
                     static_cast<QWidget*>(HighWashCheckBox)}) {
    // The hidden controls still have to exist: the loaders set them, and their handlers go on
    // writing ReMeasureBlank and HighConcCheck when their state changes.
    w->setEnabled(false);
    w->hide();
  }
  layout->addWidget(AddStyeGroupBox, 1, 1);

  RzGroupBox5 = Group("RzGroupBox5", QStringLiteral("Work mode"), page);
  auto* work = new QVBoxLayout(RzGroupBox5);
  CommonRadioButton = Radio("CommonRadioButton", QStringLiteral("Fluorescence"), RzGroupBox5);
  MicInjectRadioButton = Radio("MicInjectRadioButton", QStringLiteral("Micro samples"), RzGroupBox5);
  MicHgRadioButton = Radio("MicHgRadioButton", QStringLiteral("Trace mercury"), RzGroupBox5);
  // The work mode buttons have a group box of their own, so choosing one of them does not uncheck
  // a sampling mode button.
  CommonRadioButton->setChecked(true);
  work->addWidget(CommonRadioButton);
  work->addWidget(MicInjectRadioButton);
  work->addWidget(MicHgRadioButton);
  layout->addWidget(RzGroupBox5, 2, 0);

  RzGroupBox8 = Group("RzGroupBox8", QStringLiteral("Volume settings"), page);
  auto* volumes = new QGridLayout(RzGroupBox8);
  HClFirstEdit = Edit("HClFirstEdit", RzGroupBox8);
  HClSecondEdit = Edit("HClSecondEdit", RzGroupBox8);
  SampleEdit = Edit("SampleEdit", RzGroupBox8);
  HClFirstEdit->setToolTip(QStringLiteral("0~3ml"));
  HClSecondEdit->setToolTip(QStringLiteral("0~3ml"));
  SampleEdit->setToolTip(QStringLiteral("常规：0~3 ml 微量：0~0.35 ml 微量汞：0~6 ml"));
  Row(volumes, 0, QStringLiteral("1st carrier liquid volume(mL)："), HClFirstEdit);
  Row(volumes, 1, QStringLiteral("2nd carrier liquid volume(mL)："), HClSecondEdit);
  Row(volumes, 2, QStringLiteral("Sample volume(mL)："), SampleEdit);
  layout->addWidget(RzGroupBox8, 2, 1);

  RzGroupBox3 = Group("RzGroupBox3", QStringLiteral("Furnace height setting"), page);
  auto* furnace = new QGridLayout(RzGroupBox3);
  HeightEdit = Spin("HeightEdit", 0, 22, RzGroupBox3, QStringLiteral("0~22"));
  // Set before HeightEdit is connected, so this start value does not mark FurnaceHeightFlag.
  HeightEdit->setText(QStringLiteral("9"));
  StoInitButton = Button("StoInitButton", QStringLiteral("Initialization"), RzGroupBox3);
  HeightButton = Button("HeightButton", QStringLiteral("OK"), RzGroupBox3);
  furnace->addWidget(HeightEdit, 0, 0);
  furnace->addWidget(StoInitButton, 0, 1);
  furnace->addWidget(HeightButton, 0, 2);
  layout->addWidget(RzGroupBox3, 3, 0);

  KV3GroupBox = Group("KV3GroupBox", QStringLiteral("Setting of sipper pum"), page);
  auto* sipper = new QGridLayout(KV3GroupBox);
  SipperPumEdit = Spin("SipperPumEdit", 10, 300, KV3GroupBox);
  // A start text only; ShowMeasureParams replaces it with the method's SipperSpeed.
  SipperPumEdit->setText(QStringLiteral("110"));
  Row(sipper, 0, QStringLiteral("Rotational speed："), SipperPumEdit, QStringLiteral("r/min"));
  KV3GroupBox->hide();  // shown for instrument generation 3 only
  layout->addWidget(KV3GroupBox, 3, 1);

  RzGroupBox9 = Group("RzGroupBox9", QStringLiteral("进样器电磁阀设置"), page);
  auto* valve = new QGridLayout(RzGroupBox9);
  AscMVEdit = Edit("AscMVEdit", RzGroupBox9);
  // A start text only; LoadVolumes replaces it with the method's DelayB.
  AscMVEdit->setText(QStringLiteral("2.8"));
  AscMVButton = Button("AscMVButton", QStringLiteral("应用"), RzGroupBox9);
  valve->addWidget(Label(QStringLiteral("B ="), RzGroupBox9), 0, 0);
  valve->addWidget(AscMVEdit, 0, 1);
  valve->addWidget(AscMVButton, 0, 2);
  layout->addWidget(RzGroupBox9, 4, 0);

  RzGroupBox10 = Group("RzGroupBox10", QStringLiteral("参比光自动调整"), page);
  auto* reference = new QHBoxLayout(RzGroupBox10);
  Button5 = Button("Button5", QStringLiteral("A通道自动调整"), RzGroupBox10);
  Button6 = Button("Button6", QStringLiteral("B通道自动调整"), RzGroupBox10);
  Button8 = Button("Button8", QStringLiteral("C通道自动调整"), RzGroupBox10);
  reference->addWidget(Button5);
  reference->addWidget(Button6);
  reference->addWidget(Button8);
  layout->addWidget(RzGroupBox10, 4, 1);
  // Both groups show in debug mode only (the form shows them then); hidden
  // from the start, they stay out of the page's first measuring, and their
  // texts need no Chinese font in a normal start.
  RzGroupBox9->hide();
  RzGroupBox10->hide();
  // None of the groups placed above uses row 5 or column 2, so these take up the spare space and
  // the groups stay together at the top left.
  layout->setRowStretch(5, 1);
  layout->setColumnStretch(2, 1);
}

// Ties the controls to the modified flags and the button handlers. Since text edits mark on
// changes made by code too, a loader that puts a different text into an edit raises its flag;
// setting the text it already shows raises nothing.
void TSetupMeasureTab::BindControls() {
  // Texts mark on every change, by the user or by code; radio buttons on
  // every change of state; drop-down lists only on the user's choice.
  auto onText = [this](QLineEdit* edit, ModifiedFlag flag) {
    // The flag is captured by value because the handler outlives this call; a reference to the
    // helper's parameter would dangle.
    connect(edit, &QLineEdit::textChanged, this, [this, flag] { marks_[flag] = 1; });
  };
  auto onChoice = [this](QComboBox* box, ModifiedFlag flag) {
    // The activated signal reports the user's choices, not index changes made by code, so
    // refilling the list in ShowMeasureParams leaves the flag alone.
    connect(box, &QComboBox::activated, this, [this, flag] { marks_[flag] = 1; });
  };
  onText(StdRepeatEdit, StdRepeatFlag);
  onText(UnkRepeatEdit, UnkRepeatFlag);
  onText(StdZeroRepeatEdit, StdZeroRepeatFlag);
  onText(ManualDelayTimeEdit, ManualIntervalFlag);
  onText(DelayTimeEdit, DelayTimeFlag);
  onText(ReadTimeEdit, ReadTimeFlag);
  onChoice(ReadTypeComboBox, ReadModeFlag);  // ReadTypeComboBoxChange
  onChoice(MeaMethodComboBox, MeasureModeFlag);  // MeaMethodComboBoxChange
  onChoice(DepthComboBox, MeasureModeFlag);
  onText(BlankLimitEdit, BlankLimitFlag);
  // The three volumes and the work mode share one flag; they belong together, as the limits in
  // CheckVolumeLimits depend on the mode.
  for (QLineEdit* e : {HClFirstEdit, HClSecondEdit, SampleEdit}) onText(e, VolumesFlag);  // HClFirstEditChange
  for (QRadioButton* b : {CommonRadioButton, MicInjectRadioButton, MicHgRadioButton})
    connect(b, &QRadioButton::toggled, this, [this] { marks_[VolumesFlag] = 1; });
  // The sampling mode follows the buttons at once.
  for (QRadioButton* b : {AutoRadioButton, ManualRadioButton})
    connect(b, &QRadioButton::toggled, this, [this] { AutoRadioButtonClick(); });
  onText(SampleNumEdit, BlankIntervalFlag);  // SampleNumEditChange
  // A typed height marks the group as soon as it is valid; it is judged,
  // with its box, once the edit is finished (not at every keystroke).
  connect(HeightEdit, &QLineEdit::textChanged, this, [this] { HeightEditChange(false); });
  connect(HeightEdit, &QLineEdit::editingFinished, this, [this] { HeightEditChange(true); });
  connect(ReMeasureBlankCheckBox, &QCheckBox::toggled, this, [this] { ReMeasureBlankCheckBoxClick(); });
  connect(HighWashCheckBox, &QCheckBox::toggled, this, [this] { HighWashCheckBoxClick(); });
  connect(AscMVButton, &QPushButton::clicked, this, [this] { AscMVButtonClick(); });
  // Pairing each button with a member function pointer lets one connection put the same link guard
  // around all of these handlers.
  const std::pair<QPushButton*, void (TSetupMeasureTab::*)()> buttons[] = {
      {StoInitButton, &TSetupMeasureTab::StoInitButtonClick},
      {HeightButton, &TSetupMeasureTab::HeightButtonClick},
      {Button5, &TSetupMeasureTab::Button5Click},
      {Button6, &TSetupMeasureTab::Button6Click},
      {Button8, &TSetupMeasureTab::Button8Click},
  };
  // Each operation holds the link for its whole length: a close of the
  // main window waits for its end.
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] {
      // The guard lives until the lambda ends, so the link is held across the whole handler and
      // released on whichever path the handler returns.
      LinkOperationGuard linkHeld(instrument_.Operations());
      (this->*handler)();
    });
}

// This is the address of the measurement's own run state, not a copy, so a counter reset through
// the pointer takes effect there.
RunState* TSetupMeasureTab::CurrentRunState() const { return &measurement_.Run; }

// ---- Loaders ---------------------------------------------------------------------

void TSetupMeasureTab::ShowMeasureParams(MEASURE_PARAMS params) {
  // The sampling mode comes from the instrument's status, not from params.IsASC. A button that
  // changes here runs AutoRadioButtonClick at once, which writes IsASC into the method and marks
  // SamplingModeFlag; params is a copy and stays as it was passed for the rest of the load.
  const bool sampler = instrument_.Status().InstrumentStatus.InjectorSensorsPresent.load() != 0;
  if (sampler)
    AutoRadioButton->setChecked(true);
  else
    ManualRadioButton->setChecked(true);
  // From here on, an edit whose text really changes marks its flag through textChanged, although
  // the user typed nothing.
  StdZeroRepeatEdit->setText(MtInteger(params.StdZeroRepeat));
  StdRepeatEdit->setText(MtInteger(params.StdRepeat));
  UnkRepeatEdit->setText(MtInteger(params.UnkRepeat));
  ManualDelayTimeEdit->setText(MtInteger(params.ManualDelayTime));
  ReadTimeEdit->setText(MtInteger(params.ReadTime));
  DelayTimeEdit->setText(FormatFloat(OneDecimalFormat, params.DelayTime));
  // The list is emptied first, or each further load would append the names again.
  ReadTypeComboBox->clear();
  for (const char* name : SignalKindNames) ReadTypeComboBox->addItem(QString::fromLatin1(name));
  // A stored number beyond the list shows no choice instead of a wrong one, and ValidateReadType
  // then refuses it until the user picks an entry.
  ReadTypeComboBox->setCurrentIndex(params.ReadType < ReadTypeComboBox->count() ? params.ReadType : -1);
  MeaMethodComboBox->setCurrentIndex(params.MeaMethord < MeaMethodComboBox->count() ? params.MeaMethord : -1);
  BlankLimitEdit->setText(FormatFloat(OneDecimalFormat, params.BlankLimit));
  SampleNumEdit->setText(MtInteger(params.SampleNum));
  // If this changes the box, ReMeasureBlankCheckBoxClick runs and also sets SamplesSinceBlank back
  // to 0.
  ReMeasureBlankCheckBox->setChecked(params.ReMeasureBlank != 0);
  // Set explicitly because toggled is not sent when the box already had this state, and the
  // handler would then leave the edit as it was.
  MtEnableField(SampleNumEdit, params.ReMeasureBlank != 0);
  // The speed is read from the method itself, as it is not taken from the params argument.
  SipperPumEdit->setText(MtInteger(method_.SipperSpeed));
  // Needed for the case where neither sampling button changed, so that AutoRadioButtonClick did
  // not run and update the manual interval.
  UpdateManualIntervalState();
}

void TSetupMeasureTab::ShowSamplingOptions() {
  // Without a sampler the automatic button is disabled and the manual one checked, so the user
  // cannot choose a mode the instrument lacks.
  const bool sampler = instrument_.Status().InstrumentStatus.InjectorSensorsPresent.load() != 0;
  AutoRadioButton->setEnabled(sampler);
  if (sampler)
    AutoRadioButton->setChecked(true);
  else
    ManualRadioButton->setChecked(true);
  // Stored here as well, because a button that was already in the right state sends no signal and
  // its handler would not write IsASC.
  method_.MeasureParams.IsASC = AutoRadioButton->isChecked() ? 1 : 0;
  // A change of the box runs HighWashCheckBoxClick, which writes the value back as 0 or 1.
  HighWashCheckBox->setChecked(method_.SystemParams.HighConcCheck != 0);
}

void TSetupMeasureTab::UpdateManualIntervalState() {
  // The state is taken from the method, not from the buttons, so a caller must store IsASC before
  // calling this.
  const bool manual = method_.MeasureParams.IsASC == 0;
  ManualDelayTimeLabel->setEnabled(manual);
  MtEnableField(ManualDelayTimeEdit, manual);
}

void TSetupMeasureTab::LoadVolumes(SAMPLING_PARAMS params) {
  // A changed volume text marks VolumesFlag, even when it is loaded here and not typed.
  HClFirstEdit->setText(FormatFloat(VolumeFormat, params.HClFirsAmt));
  HClSecondEdit->setText(FormatFloat(VolumeFormat, params.HClSecondAmt));
  SampleEdit->setText(FormatFloat(VolumeFormat, params.SampleAmt));
  // This value comes from the method, not from params, and its edit has no modified flag connected
  // in BindControls.
  AscMVEdit->setText(FormatFloat(VolumeFormat, method_.DelayB));
}

// Runs in two ways: with false on each change of text, when it may only mark the flag, and with
// true at the end of editing, when an invalid height also gets its message. An empty edit is
// passed over in silence both times.
void TSetupMeasureTab::HeightEditChange(bool finished) {
  const QString text = HeightEdit->text().trimmed();
  if (text.isEmpty()) return;
  bool ok = false;
  // The whole text must be an integer: "9.5" or "9 mm" clears ok and counts as invalid, whatever
  // its leading digits are.
  const long long height = text.toLongLong(&ok);
  if (ok && IsFurnaceHeightValid(height))
    marks_[FurnaceHeightFlag] = 1;
  else if (finished)
    PostError(this, QString::fromUtf8(kMtRangeFurnace));  // after the key that finished it
}

// ---- The parameter checks ---------------------------------------------------------

bool TSetupMeasureTab::ValidateStdRepeat() {
  // As with the other Validate methods, checking and storing are one step: true means the method
  // already holds the new value, false that a message was shown and the old value kept.
  return CheckWholeParam(StdRepeatEdit->text(), 1, 20, kMtMsgStdRepeatRange, kMtMsgStdRepeatText,
                         &method_.MeasureParams.StdRepeat);
}

bool TSetupMeasureTab::ValidateUnkRepeat() {
  return CheckWholeParam(UnkRepeatEdit->text(), 1, 60, kMtMsgUnkRepeatRange, kMtMsgUnkRepeatText,
                         &method_.MeasureParams.UnkRepeat);
}

bool TSetupMeasureTab::ValidateStdZeroRepeat() {
  return CheckWholeParam(StdZeroRepeatEdit->text(), 1, 20, kMtMsgStdZeroRepeatRange, kMtMsgStdZeroRepeatText,
                         &method_.MeasureParams.StdZeroRepeat);
}

bool TSetupMeasureTab::ValidateManualDelayTime() {
  // Zero is accepted here, unlike for the repeats, which start at 1.
  return CheckWholeParam(ManualDelayTimeEdit->text(), 0, 20, kMtMsgManualDelayRange, kMtMsgManualDelayText,
                         &method_.MeasureParams.ManualDelayTime);
}

bool TSetupMeasureTab::ValidateDelayTime() {
  const std::optional<double> v = ParamText::Real(DelayTimeEdit->text());
  if (!v) {
    ShowMessageByCode(kMtMsgDelayTimeText);
    return false;
  }
  // Both ends are accepted, so 1 and 20 pass while 0.9 and 20.1 are refused.
  if (*v < kMinDelayTime || *v > kMaxDelayTime) {
    ShowError(QString::fromLatin1(kMtRangeDelayTime));
    return false;
  }
  // The value is stored as read, without rounding it to the one decimal in which ShowMeasureParams
  // displays it.
  method_.MeasureParams.DelayTime = *v;
  return true;
}

bool TSetupMeasureTab::ValidateReadTime() {
  // The range its message names; the whole value is tested, never a
  // wrapped one.
  return CheckWholeParam(ReadTimeEdit->text(), MethodRanges::MinReadTime, MethodRanges::MaxReadTime,
                         kMtMsgReadTimeRange, kMtMsgReadTimeText, &method_.MeasureParams.ReadTime);
}

bool TSetupMeasureTab::ValidateReadType() {
  const int item = ReadTypeComboBox->currentIndex();
  // No choice gives -1, which has to be caught here: cast to uint16_t it would be stored as 65535.
  if (item < 0) {
    ShowMessageByCode(kMtMsgReadTypeText);
    return false;
  }
  // The method keeps the position in the list, not the name, so reordering SignalKindNames would
  // change the meaning of numbers already stored.
  method_.MeasureParams.ReadType = static_cast<uint16_t>(item);
  return true;
}

bool TSetupMeasureTab::ValidateMeaMethod() {
  const int item = MeaMethodComboBox->currentIndex();
  // This is also the result when ShowMeasureParams found a stored mode the list does not have.
  if (item < 0) {
    ShowMessageByCode(kMtMsgMeaMethodText);
    return false;
  }
  method_.MeasureParams.MeaMethord = static_cast<uint16_t>(item);
  return true;
}

bool TSetupMeasureTab::ValidateBlankLimit() {
  // Only the text is judged: any number that ParamText::Real reads is stored, with no range test.
  const std::optional<double> v = ParamText::Real(BlankLimitEdit->text());
  if (!v) {
    ShowMessageByCode(kMtMsgBlankLimitText);
    return false;
  }
  method_.MeasureParams.BlankLimit = *v;
  return true;
}

bool TSetupMeasureTab::ValidateSampleNum() {
  // CheckWholeParam is not used here because the new interval must be compared with the old one
  // before it replaces it.
  const std::optional<long long> v = ParamText::Whole(SampleNumEdit->text());
  if (!v) {
    ShowMessageByCode(kMtMsgSampleNumText);
    return false;
  }
  // The whole value is tested: -1 is refused, not stored as 65535.
  if (*v < 1 || *v > 65535) {
    ShowMessageByCode(kMtMsgSampleNumRange);
    return false;
  }
  const auto interval = static_cast<uint16_t>(*v);
  // A new interval starts counting afresh, while confirming the same one keeps the count. With 7
  // samples counted at an interval of 10, entering 10 again leaves 7, but entering 5 sets it to 0.
  // The test must come before the store, or the two would always be equal.
  if (interval != method_.MeasureParams.SampleNum) measurement_.Run.SamplesSinceBlank = 0;
  method_.MeasureParams.SampleNum = interval;
  return true;
}

// ---- Volume limits and the racks --------------------------------------------------

bool TSetupMeasureTab::CheckVolumeLimits() {
  // The mode decides which sample and total limits apply. The method works on the texts in the
  // edits and stores nothing; the first limit broken shows its message and ends the check.
  const int mode = ChosenWorkMode();
  const std::optional<double> v1 = ParamText::Real(HClFirstEdit->text());
  const std::optional<double> v2 = ParamText::Real(HClSecondEdit->text());
  const std::optional<double> s = ParamText::Real(SampleEdit->text());
  // All three texts must be readable before any value is used, as the tests and the sum below
  // dereference them.
  if (!v1 || !v2 || !s) {
    ShowError(MessageText(kMtMsgInvalidData));
    return false;
  }
  if (*v1 < 0 || *v1 > kMaxCarrierVolume) {
    ShowError(QString::fromLatin1(kMtFirstCarrier));
    return false;
  }
  if (*v2 < 0 || *v2 > kMaxCarrierVolume) {
    ShowError(QString::fromLatin1(kMtSecondCarrier));
    return false;
  }
  // Modes 0 and 2 compare this sum; mode 1 has no total limit, so its largest accepted sum is 3 +
  // 3 + 0.35 = 6.35 mL.
  const double total = *v1 + *s + *v2;
  switch (mode) {
    case 0:
      if (*s < 0 || *s > kMaxCommonSample) {
        ShowError(QString::fromLatin1(kMtSampleVolume));
        return false;
      }
      // First carrier 3, sample 2 and second carrier 1.5 each pass alone, but their total of 6.5
      // is refused; 2.5 + 2 + 1.5 gives exactly 6 and passes.
      if (total > kMaxCommonTotal) {
        ShowMessageByCode(kMtMsgTotalVolume);
        return false;
      }
      break;
    case 1:
      // A negative volume would go out as a huge 16-bit amount.
      if (*s < 0 || *s > kMaxMicroSample) {
        ShowError(QString::fromLatin1(kMtMicroSample));
        return false;
      }
      break;
    // Any mode other than 0 and 1 is judged by the mercury limits.
    default:
      if (*s < 0 || *s > kMaxMercurySample) {
        ShowError(QString::fromLatin1(kMtMercurySample));
        return false;
      }
      // For example, 3 + 5 + 0.5 = 8.5 mL is refused although each volume is within its own range.
      if (total > kMaxMercuryTotal) {
        ShowError(QString::fromLatin1(kMtMercuryTotal));
        return false;
      }
      break;
  }
  return true;
}

// Sends the speed held by the method, not the text in SipperPumEdit, so a newly typed speed must
// be stored before this is called. There is one attempt; a failure is shown here, and the caller
// only gets the result.
bool TSetupMeasureTab::ApplySipperSpeed() {
  const int speed = method_.SipperSpeed;
  const bool sent =
      instrument_.Link()
          .Exchange([speed](LinkCommands& c) { return c.SetMotorSpeed(kSipperMotor, speed, kSipperDirection); },
                    {.seconds = kSipperWaitSeconds})
          .Done();
  if (!sent) ShowStopError(QString::fromUtf8(_SipperSpeedErrorStr));
  return sent;
}

// ---- Sampling mode and the hidden boxes -------------------------------------------

void TSetupMeasureTab::AutoRadioButtonClick() {
  // One switch toggles both buttons, so this runs twice. Each run reads the state of
  // AutoRadioButton instead of relying on the sender, so the repeat does no harm.
  method_.MeasureParams.IsASC = AutoRadioButton->isChecked() ? 1 : 0;
  // Must follow the store above, because it reads IsASC from the method.
  UpdateManualIntervalState();
  marks_[SamplingModeFlag] = 1;
}

void TSetupMeasureTab::ReMeasureBlankCheckBoxClick() {
  const bool on = ReMeasureBlankCheckBox->isChecked();
  method_.MeasureParams.ReMeasureBlank = on ? 1 : 0;
  SampleNumEdit->setEnabled(on);
  SampleNumEdit->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
  RunState* run = CurrentRunState();
  // The count restarts whether the box was switched on or off, so a correction that is switched on
  // again begins with a full interval.
  if (run) run->SamplesSinceBlank = 0;
}

void TSetupMeasureTab::HighWashCheckBoxClick() {
  // This option belongs to the system parameters, not to the measurement parameters, and sets no
  // modified flag here.
  method_.SystemParams.HighConcCheck = HighWashCheckBox->isChecked() ? 1 : 0;
}

// ---- What the main window and the connection show ----------------------------------------

void TSetupMeasureTab::SetBlankLimitText(const QString& text) {
  // A text that differs from the one shown also marks BlankLimitFlag, as if the user had typed it.
  if (BlankLimitEdit) BlankLimitEdit->setText(text);
}

void TSetupMeasureTab::ShowFurnaceHeight(int height) {
  // A changed text runs HeightEditChange(false): a valid height marks FurnaceHeightFlag, and an
  // invalid one shows no message at this point.
  if (HeightEdit) HeightEdit->setText(QString::number(height));
}

void TSetupMeasureTab::ShowReadTime(int seconds) {
  // Showing a different time marks ReadTimeFlag but does not change the method; ValidateReadTime
  // is what stores it.
  if (ReadTimeEdit) ReadTimeEdit->setText(MtInteger(seconds));
}

void TSetupMeasureTab::ShowKV3Controls(bool shown) {
  // BuildForm leaves this group hidden, so it stays out of sight until this is called with true.
  if (KV3GroupBox) KV3GroupBox->setVisible(shown);
}
