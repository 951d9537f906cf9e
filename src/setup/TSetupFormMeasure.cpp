// The measurement parameters of the setup page (tab 1) and its Apply
// command: the parameter checks, the volume limits, the rack check, the
// sequence that sends the flagged groups in their fixed order, the sipper
// speed of generation-3 instruments, the sampling-mode buttons, the filter
// group and the stop command.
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
#include "core/ISamplePage.h"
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
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"

namespace {

// Codes of the message table.
enum MeasureMsg : int {
  kMsgInvalidData = 0,
  kMsgWrongCommand = 1,
  kMsgStdRepeatRange = 181,
  kMsgStdRepeatText = 182,
  kMsgUnkRepeatRange = 183,
  kMsgUnkRepeatText = 184,
  kMsgStdZeroRepeatRange = 185,
  kMsgStdZeroRepeatText = 186,
  kMsgManualDelayRange = 192,
  kMsgManualDelayText = 193,
  kMsgReadTimeRange = 197,
  kMsgReadTimeText = 198,
  kMsgDelayTimeText = 200,
  kMsgReadTypeText = 201,
  kMsgMeaMethodText = 202,
  kMsgBlankLimitText = 203,
  kMsgSampleNumRange = 204,
  kMsgSampleNumText = 205,
  kMsgTotalVolume = 206,
  kMsgFilterText = 212,
  kMsgCorrectionText = 213,
};

constexpr char kMpRangeDelayTime[] = "Delay time 1-20 seconds, please input again!";  // _ResetRangeDelayTimeStr
constexpr char kMpAutoSaveText[] = "Auto save interval setting error, please re-enter!";  // _ResetAutoSaveStr
constexpr char kMpFirstCarrier[] = "The first carrier liquid sampling volume is 0~3ml!";  // _FirstCarrierNumStr
constexpr char kMpSecondCarrier[] = "The second carrier liquid injection volume is 0~3ml!";  // _SecondCarrierNumStr
constexpr char kMpSampleVolume[] = "The sample volume is 0~2ml!";  // _SampleNumStr
constexpr char kMpMicroSample[] =
    "Micro volume injection mode, sample volume should be less than 0.35mL, please confirm again.";  // _Warning82
constexpr char kMpMercurySample[] =
    "Micro volume Hg mode, the sample volume should be less than 6mL, please confirm again.";  // _Warning81
constexpr char kMpMercuryTotal[] =
    "Micro volume Hg mode, the total volume of HCl and sample cannot over 8mL, please confirm again. ";  // _Warning80
constexpr char kMpTubesExceeded[] = "%1, Tube quantity exceeded, please re-enter quantity.";  // _MessageTransfer8
constexpr char kMpApplying[] = "Applying the new settings";  // _SettingStr
constexpr char kMpApplyQuestion[] = "Apply the new settings?";  // _IfApplyStr
constexpr char kMpPromptCaption[] = "Information";  // _Prompt
constexpr char kMpSetParams[] = "Set parameters";  // _SetParamStr
constexpr char kMpSipperFailed[] = "Set sipper pum speed error";
constexpr char kMpSipperLog[] = "KV3 Mode set sipper pum speed : %1 r/min";
constexpr char kMpErrorCaption[] = "Error";  // _Error

constexpr int kSipperMotor = 4;
constexpr int kSipperDirection = 1;
constexpr int kSipperWaitSeconds = 3;
constexpr int kSipperMinSpeed = 10;  // the speed field's range
constexpr int kSipperMaxSpeed = 300;
constexpr int kAfterStopMs = 100;
constexpr double kMaxCarrierVolume = 3.0;  // mL, each carrier
constexpr double kMaxCommonSample = 2.0;  // as the range message says
constexpr double kMaxCommonTotal = 6.0;
constexpr double kMaxMicroSample = 0.35;
constexpr double kMaxMercurySample = 6.0;
constexpr double kMaxMercuryTotal = 8.0;
constexpr double kMinDelayTime = 1.0;  // s
constexpr double kMaxDelayTime = 20.0;

void MpStopBox(const char* text) {
  PresentMessage(QString::fromUtf8(text), QString::fromLatin1(kMpErrorCaption), MB_OK | MB_ICONSTOP);
}

// The hourglass from construction to destruction (nothing without a GUI).
class ApplyHourglass {
 public:
  ApplyHourglass() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~ApplyHourglass() { Release(); }
  void Release() {
    if (active_) QGuiApplication::restoreOverrideCursor();
    active_ = false;
  }
  ApplyHourglass(const ApplyHourglass&) = delete;
  ApplyHourglass& operator=(const ApplyHourglass&) = delete;

 private:
  bool active_;
};

// A whole-number parameter: `lo`..`hi` accepted, the range tested on the
// full value; the message of the range or of the text otherwise.  Stores
// into `target` only what is accepted.
bool CheckWholeParam(const QString& text, long long lo, long long hi, int rangeCode, int textCode,
                     uint16_t* target) {
  const std::optional<long long> v = ParamText::Whole(text);
  if (!v) {
    ShowMessageByCode(textCode);
    return false;
  }
  if (*v < lo || *v > hi) {
    ShowMessageByCode(rangeCode);
    return false;
  }
  *target = static_cast<uint16_t>(*v);
  return true;
}

// Vial positions of a tray type; 0 for a type that is not tested.
int TrayCapacity(int trayType) {
  switch (trayType) {
    case 1: return 32;
    case 2: return 18;
    case 3: return 10;
    case 4: return 55;
    default: return 0;
  }
}

void RepaintSampleResults() {
  if (ISamplePage* samplePage = SamplePage()) samplePage->RepaintSampleGrid();
}

}  // namespace

void TSetupForm::BindMeasureControls() {
  BuildHostModeGroup();
  connect(MeasureButton, &QPushButton::clicked, this, [this] { MeasureButtonClick(); });
  connect(AscMVButton, &QPushButton::clicked, this, [this] { AscMVButtonClick(); });
  connect(FilterTypeComboBox, &QComboBox::activated, this, [this] { FilterTypeComboBoxChange(); });
  connect(FilterButton, &QPushButton::clicked, this, [this] { FilterButtonClick(); });
  connect(ZeroCheckBox, &QCheckBox::clicked, this, [this] { ZeroCheckBoxClick(); });
}

// ---- The parameter checks ---------------------------------------------------------

bool TSetupForm::ValidateStdRepeat() {
  return CheckWholeParam(StdRepeatEdit->text(), 1, 20, kMsgStdRepeatRange, kMsgStdRepeatText,
                         &method_.MeasureParams.StdRepeat);
}

bool TSetupForm::ValidateUnkRepeat() {
  return CheckWholeParam(UnkRepeatEdit->text(), 1, 60, kMsgUnkRepeatRange, kMsgUnkRepeatText,
                         &method_.MeasureParams.UnkRepeat);
}

bool TSetupForm::ValidateStdZeroRepeat() {
  return CheckWholeParam(StdZeroRepeatEdit->text(), 1, 20, kMsgStdZeroRepeatRange, kMsgStdZeroRepeatText,
                         &method_.MeasureParams.StdZeroRepeat);
}

bool TSetupForm::ValidateManualDelayTime() {
  return CheckWholeParam(ManualDelayTimeEdit->text(), 0, 20, kMsgManualDelayRange, kMsgManualDelayText,
                         &method_.MeasureParams.ManualDelayTime);
}

bool TSetupForm::ValidateDelayTime() {
  const std::optional<double> v = ParamText::Real(DelayTimeEdit->text());
  if (!v) {
    ShowMessageByCode(kMsgDelayTimeText);
    return false;
  }
  if (*v < kMinDelayTime || *v > kMaxDelayTime) {
    ShowError(QString::fromLatin1(kMpRangeDelayTime));
    return false;
  }
  method_.MeasureParams.DelayTime = *v;
  return true;
}

bool TSetupForm::ValidateReadTime() {
  // The range its message names; the whole value is tested, never a
  // wrapped one.
  return CheckWholeParam(ReadTimeEdit->text(), MethodRanges::MinReadTime, MethodRanges::MaxReadTime, kMsgReadTimeRange,
                         kMsgReadTimeText, &method_.MeasureParams.ReadTime);
}

bool TSetupForm::ValidateReadType() {
  const int item = ReadTypeComboBox->currentIndex();
  if (item < 0) {
    ShowMessageByCode(kMsgReadTypeText);
    return false;
  }
  method_.MeasureParams.ReadType = static_cast<uint16_t>(item);
  return true;
}

bool TSetupForm::ValidateMeaMethod() {
  const int item = MeaMethodComboBox->currentIndex();
  if (item < 0) {
    ShowMessageByCode(kMsgMeaMethodText);
    return false;
  }
  method_.MeasureParams.MeaMethord = static_cast<uint16_t>(item);
  return true;
}

bool TSetupForm::ValidateAutoSave() {
  const std::optional<long long> v = ParamText::Whole(AutoSaveEdit->text());
  if (!v) {
    MpStopBox(kMpAutoSaveText);
    return false;
  }
  method_.MeasureParams.AutoSave = static_cast<uint16_t>(*v);
  return true;
}

bool TSetupForm::ValidateBlankLimit() {
  const std::optional<double> v = ParamText::Real(BlankLimitEdit->text());
  if (!v) {
    ShowMessageByCode(kMsgBlankLimitText);
    return false;
  }
  method_.MeasureParams.BlankLimit = *v;
  return true;
}

bool TSetupForm::ValidateSampleNum() {
  const std::optional<long long> v = ParamText::Whole(SampleNumEdit->text());
  if (!v) {
    ShowMessageByCode(kMsgSampleNumText);
    return false;
  }
  // The whole value is tested: -1 is refused, not stored as 65535.
  if (*v < 1 || *v > 65535) {
    ShowMessageByCode(kMsgSampleNumRange);
    return false;
  }
  const auto interval = static_cast<uint16_t>(*v);
  ISamplePage* samplePage = SamplePage();
  if (interval != method_.MeasureParams.SampleNum && samplePage) samplePage->PageRunState().SamplesSinceBlank = 0;
  method_.MeasureParams.SampleNum = interval;
  return true;
}

// ---- Volume limits and the racks --------------------------------------------------

bool TSetupForm::CheckVolumeLimits() {
  const int mode = ChosenWorkMode();
  const std::optional<double> v1 = ParamText::Real(HClFirstEdit->text());
  const std::optional<double> v2 = ParamText::Real(HClSecondEdit->text());
  const std::optional<double> s = ParamText::Real(SampleEdit->text());
  if (!v1 || !v2 || !s) {
    ShowError(MessageText(kMsgInvalidData));
    return false;
  }
  if (*v1 < 0 || *v1 > kMaxCarrierVolume) {
    ShowError(QString::fromLatin1(kMpFirstCarrier));
    return false;
  }
  if (*v2 < 0 || *v2 > kMaxCarrierVolume) {
    ShowError(QString::fromLatin1(kMpSecondCarrier));
    return false;
  }
  const double total = *v1 + *s + *v2;
  switch (mode) {
    case 0:
      if (*s < 0 || *s > kMaxCommonSample) {
        ShowError(QString::fromLatin1(kMpSampleVolume));
        return false;
      }
      if (total > kMaxCommonTotal) {
        ShowMessageByCode(kMsgTotalVolume);
        return false;
      }
      break;
    case 1:
      // A negative volume would go out as a huge 16-bit amount.
      if (*s < 0 || *s > kMaxMicroSample) {
        ShowError(QString::fromLatin1(kMpMicroSample));
        return false;
      }
      break;
    default:
      if (*s < 0 || *s > kMaxMercurySample) {
        ShowError(QString::fromLatin1(kMpMercurySample));
        return false;
      }
      if (total > kMaxMercuryTotal) {
        ShowError(QString::fromLatin1(kMpMercuryTotal));
        return false;
      }
      break;
  }
  return true;
}

bool TSetupForm::CheckRackCapacity() {
  for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
    const SAMPLE_PARAMS* s = measurement_.UnkList.GetItems(i);
    const int capacity = TrayCapacity(s->Disk);
    if (capacity == 0 || s->Cup <= capacity) continue;
    ShowInfo(QString::fromLatin1(kMpTubesExceeded).arg(s->GetName()));
    if (QAbstractItemModel* model = SampleGrid->model()) {
      const QModelIndex cell = model->index(i + 1, 1);
      if (cell.isValid()) SampleGrid->setCurrentIndex(cell);
    }
    return true;
  }
  return false;
}

// ---- Apply ---------------------------------------------------------------------------

void TSetupForm::MeasureButtonClick() {
  if (applyRunning_) return;
  if (CheckRackCapacity()) return;

  LinkOperationGuard linkHeld;
  ApplyHourglass cursor;
  IMainWindowPanels& panels = MainWindowPanels();
  panels.ShowBusy(QString::fromLatin1(kMpApplying));
  panels.RefreshLampCurrents();
  DeriveChannelConfiguration();

  const int answer = PresentMessage(QString::fromLatin1(kMpApplyQuestion), QString::fromLatin1(kMpPromptCaption),
                                    MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) qCDebug(lcSetup) << "Apply: not confirmed, nothing sent";
  if (answer == IDYES) {
    if (!ApplyModifiedSettings()) {
      panels.ShowBusy(QString());
      return;
    }
    AddOperationLog(QString::fromLatin1(kMpSetParams));
  }
  // After Yes with success, and after No: the standards follow the method.
  UpdateStdList(method_, measurement_);
  RepaintSampleResults();
  panels.ShowBusy(QString());
}

bool TSetupForm::ApplyModifiedSettings() {
  if (applyRunning_) return false;
  if (!CheckVolumeLimits()) {
    qCDebug(lcSetup) << "Apply refused: the volumes are outside their limits";
    return false;
  }

  applyRunning_ = true;
  MeasureButton->setEnabled(false);
  // Whatever the outcome, the button comes back and Apply may run again.
  struct Done {
    TSetupForm* page;
    ~Done() {
      page->applyRunning_ = false;
      page->MeasureButton->setEnabled(true);
    }
  } done{this};

  // The groups done so far, for the one log line of this Apply.
  std::vector<const char*> groupsDone;
  const auto doneText = [&groupsDone] {
    QStringList names;
    for (const char* name : groupsDone) names << QString::fromLatin1(name);
    return names.isEmpty() ? QStringLiteral("nothing") : names.join(QStringLiteral("; "));
  };
  const auto stopped = [&doneText](const char* name, const char* how) {
    qCDebug(lcSetup).noquote().nospace() << "Apply stopped: " << name << " " << how << " (done before: " << doneText()
                                         << "); it and the later changes stay pending";
    return false;
  };

  // A flagged step: run it; on success its flag is cleared; on failure the
  // sequence ends with this and every later flag still set.
  auto step = [this, &groupsDone, &stopped](ModifiedFlag flag, const char* name, auto&& run) {
    if (!ChangedMarks[flag]) return true;
    if (!run()) return stopped(name, "refused or not taken");
    groupsDone.push_back(name);
    ChangedMarks[flag] = 0;
    return true;
  };

  if (!step(LampCurrentsFlag, "lamp currents", [this] {
        if (!ApplyLampCurrents()) return false;
        MainWindowPanels().RefreshLampCurrents();
        return true;
      }))
    return false;
  if (!step(FurnaceVoltageFlag, "brightness, atomizer temperature and high voltage",
            [this] { return ApplyFurnaceAndHighVoltage(); }))
    return false;
  // The gas module may be missing: then the flag waits for a later Apply.
  // A failed gas step is reported by its own box and passed over.
  if (ChangedMarks[GasFlag]) {
    if (instrument_.Status().InstrumentStatus.GasPresent.load() == 0) {
      groupsDone.push_back("gas flows kept for later (no gas module)");
    } else if (ApplyGasFlows()) {
      groupsDone.push_back("gas flows");
      ChangedMarks[GasFlag] = 0;
    } else {
      groupsDone.push_back("gas flows not taken (passed over)");
    }
  }

  using Check = bool (TSetupForm::*)();
  static constexpr struct {
    ModifiedFlag flag;
    const char* name;
    Check check;
  } kChecks[] = {
      {StdRepeatFlag, "standard repeats", &TSetupForm::ValidateStdRepeat},
      {UnkRepeatFlag, "sample repeats", &TSetupForm::ValidateUnkRepeat},
      {StdZeroRepeatFlag, "zero standard repeats", &TSetupForm::ValidateStdZeroRepeat},
      {ManualIntervalFlag, "manual interval", &TSetupForm::ValidateManualDelayTime},
      {DelayTimeFlag, "delay time", &TSetupForm::ValidateDelayTime},
      {ReadTimeFlag, "reading time", &TSetupForm::ValidateReadTime},
      {ReadModeFlag, "reading mode", &TSetupForm::ValidateReadType},
      {MeasureModeFlag, "measuring method", &TSetupForm::ValidateMeaMethod},
      {AutoSaveFlag, "auto save", &TSetupForm::ValidateAutoSave},
      {BlankLimitFlag, "blank limit", &TSetupForm::ValidateBlankLimit},
  };
  for (const auto& c : kChecks)
    if (!step(c.flag, c.name, [this, &c] { return (this->*c.check)(); })) return false;

  if (!step(VolumesFlag, "work mode and volumes", [this] { return ApplyVolumes(); })) return false;
  if (!step(SamplingModeFlag, "sampling mode", [this] { return ApplySamplingMode(); })) return false;
  if (!step(BlankIntervalFlag, "blank-correction interval",
            [this] { return method_.MeasureParams.ReMeasureBlank != 1 || ValidateSampleNum(); }))
    return false;
  if (!step(CleaningFlag, "cleaning option",
            [this] { return method_.SamplingParams.IsClena != 1 || ApplyCleaningOption(); }))
    return false;

  if (instrument_.Status().InstrumentGeneration.load() == 3) {
    const std::optional<long long> speed = ParamText::Whole(SipperPumEdit->text());
    if (!speed || *speed < kSipperMinSpeed || *speed > kSipperMaxSpeed) {
      MpStopBox(kMpSipperFailed);
      return stopped("sipper speed", "refused");
    }
    method_.SipperSpeed = static_cast<int32_t>(*speed);
    host_->RunLog(QString::fromLatin1(kMpSipperLog).arg(method_.SipperSpeed));
    if (!ApplySipperSpeed()) return stopped("sipper speed", "not taken");
    groupsDone.push_back("sipper speed");
  }
  qCDebug(lcSetup).noquote() << "Apply done:" << doneText();
  return true;
}

bool TSetupForm::ApplySipperSpeed() {
  const int speed = method_.SipperSpeed;
  const bool sent =
      instrument_.Link()
          .Exchange([speed](LinkCommands& c) { return c.SetMotorSpeed(kSipperMotor, speed, kSipperDirection); },
                    kSipperWaitSeconds)
          .Done();
  if (!sent) MpStopBox(kMpSipperFailed);
  return sent;
}

bool TSetupForm::ApplyCleaningOption() { return true; }

// ---- Sampling mode, filter group, stop -----------------------------------------------

void TSetupForm::AutoRadioButtonClick() {
  method_.MeasureParams.IsASC = AutoRadioButton->isChecked() ? 1 : 0;
  UpdateManualIntervalState();
  ChangedMarks[SamplingModeFlag] = 1;
}

void TSetupForm::FilterTypeComboBoxChange() {
  const int item = FilterTypeComboBox->currentIndex();
  if (item < 0) return;
  // The receive thread smooths with the new type from its next point on.
  method_.FilterParams.FilterType = item;
  const bool coefficient = item == 1 || item == 2;
  FilterNumLabel->setEnabled(coefficient);
  FilterEdit->setEnabled(coefficient);
  FilterEdit->setBackgroundRole(coefficient ? QPalette::Base : QPalette::Button);
}

void TSetupForm::FilterButtonClick() {
  FilterButton->setEnabled(false);
  // The coefficient weighs each new live point: 0 < k <= 1, the range the
  // settings file takes back.
  const std::optional<double> k = ParamText::Real(FilterEdit->text());
  if (!k || *k <= 0.0 || *k > 1.0) {
    ShowMessageByCode(kMsgFilterText);
    FilterButton->setEnabled(true);
    return;
  }
  method_.FilterParams.Filter = *k;
  const std::optional<double> correction = ParamText::Real(ZeroFilterEdit->text());
  if (correction)
    method_.FilterParams.Correction = *correction;
  else
    ShowMessageByCode(kMsgCorrectionText);
  FilterButton->setEnabled(true);
}

void TSetupForm::ZeroCheckBoxClick() {
  const bool ticked = ZeroCheckBox->isChecked();
  method_.FilterParams.AutoZero = ticked ? 1 : 0;
  ZeroFilterLabel->setEnabled(ticked);
  ZeroFilterEdit->setEnabled(ticked);
  ZeroFilterEdit->setBackgroundRole(ticked ? QPalette::Base : QPalette::Button);
}

void TSetupForm::SendStopCommand() {
  if (instrument_.Link().StopAll() != LinkDone) {
    ShowMessageByCode(kMsgWrongCommand);
    return;
  }
  // The instrument is left alone for a moment: timers and the receive
  // hand-over run, clicks and keys wait until the pause is over.
  Clock::PauseWithoutInput(kAfterStopMs);
}
