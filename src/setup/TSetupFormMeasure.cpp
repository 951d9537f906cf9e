// The setup page's Apply command: the rack check, the sequence that sends
// the flagged groups of the tabs in their fixed order, the sipper speed of
// generation-3 instruments; and the filter group and the stop command.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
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
#include "setup/SetupTexts.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "widgets/WaitCursor.h"

namespace {

// Codes of the message table.
enum MeasureMsg : int {
  kMsgWrongCommand = 1,
  kMsgFilterText = 212,
  kMsgCorrectionText = 213,
};

constexpr char kMpAutoSaveText[] = "Auto save interval setting error, please re-enter!";  // _ResetAutoSaveStr
constexpr char kMpApplying[] = "Applying the new settings";  // _SettingStr
constexpr char kMpApplyQuestion[] = "Apply the new settings?";  // _IfApplyStr
constexpr char kMpPromptCaption[] = "Information";  // _Prompt
constexpr char kMpSetParams[] = "Set parameters";  // _SetParamStr
constexpr char kMpSipperLog[] = "KV3 Mode set sipper pum speed : %1 r/min";

constexpr int kSipperMinSpeed = 10;  // the speed field's range
constexpr int kSipperMaxSpeed = 300;
constexpr int kAfterStopMs = 100;



void RepaintSampleResults(Measurement& measurement) { emit measurement.SampleTableChanged(); }

}  // namespace

void TSetupForm::BindMeasureControls() {
  connect(MeasureButton, &QPushButton::clicked, this, [this] { MeasureButtonClick(); });
  connect(FilterTypeComboBox, &QComboBox::activated, this, [this] { FilterTypeComboBoxChange(); });
  connect(FilterButton, &QPushButton::clicked, this, [this] { FilterButtonClick(); });
  connect(ZeroCheckBox, &QCheckBox::clicked, this, [this] { ZeroCheckBoxClick(); });
}

// ---- Apply ---------------------------------------------------------------------------

void TSetupForm::MeasureButtonClick() {
  if (applyRunning_) return;
  if (SamplesTab().CheckRackCapacity()) return;

  LinkOperationGuard linkHeld(instrument_.Operations());
  WaitCursor cursor;
  IMainWindowPanels& panels = panels_;
  panels.ShowBusy(QString::fromLatin1(kMpApplying));
  panels.RefreshLampCurrents();
  instrumentTab_->DeriveChannelConfiguration();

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
  RepaintSampleResults(measurement_);
  panels.ShowBusy(QString());
}

bool TSetupForm::SendRunMethod() {
  if (applyRunning_) return false;
  instrumentTab_->LoadGasTemperature(method_.SamplingParams);
  instrumentTab_->LoadLampParams(method_.LampParams);
  measureTab_->LoadVolumes(method_.SamplingParams);
  LoadMeasureOptions(&method_.SystemParams.IntTime);
  LoadMeasureParams(method_.MeasureParams);
  MarkAllChanged();
  panels_.ShowBusy(QString::fromLatin1(kMpApplying));
  const bool sent = ApplyModifiedSettings();
  panels_.ShowBusy(QString());
  if (sent) AddOperationLog(QString::fromLatin1(kMpSetParams));
  return sent && !instrument_.RunMethodUnconfirmed();
}

bool TSetupForm::ApplyModifiedSettings() {
  if (applyRunning_) return false;
  TSetupMeasureTab& measure = *measureTab_;
  if (!measure.CheckVolumeLimits()) {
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
        if (!instrumentTab_->ApplyLampCurrents()) return false;
        panels_.RefreshLampCurrents();
        return true;
      }))
    return false;
  if (!step(FurnaceVoltageFlag, "brightness, atomizer temperature and high voltage",
            [this] { return instrumentTab_->ApplyFurnaceAndHighVoltage(); }))
    return false;
  // The gas module may be missing: then the flag waits for a later Apply.
  // A failed gas step is reported by its own box and passed over.
  if (ChangedMarks[GasFlag]) {
    if (instrument_.Status().InstrumentStatus.GasPresent.load() == 0) {
      groupsDone.push_back("gas flows kept for later (no gas module)");
    } else if (instrumentTab_->ApplyGasFlows()) {
      groupsDone.push_back("gas flows");
      ChangedMarks[GasFlag] = 0;
    } else {
      groupsDone.push_back("gas flows not taken (passed over)");
    }
  }

  const struct {
    ModifiedFlag flag;
    const char* name;
    std::function<bool()> check;
  } checks[] = {
      {StdRepeatFlag, "standard repeats", [&measure] { return measure.ValidateStdRepeat(); }},
      {UnkRepeatFlag, "sample repeats", [&measure] { return measure.ValidateUnkRepeat(); }},
      {StdZeroRepeatFlag, "zero standard repeats", [&measure] { return measure.ValidateStdZeroRepeat(); }},
      {ManualIntervalFlag, "manual interval", [&measure] { return measure.ValidateManualDelayTime(); }},
      {DelayTimeFlag, "delay time", [&measure] { return measure.ValidateDelayTime(); }},
      {ReadTimeFlag, "reading time", [&measure] { return measure.ValidateReadTime(); }},
      {ReadModeFlag, "reading mode", [&measure] { return measure.ValidateReadType(); }},
      {MeasureModeFlag, "measuring method", [&measure] { return measure.ValidateMeaMethod(); }},
      {AutoSaveFlag, "auto save", [this] { return ValidateAutoSave(); }},
      {BlankLimitFlag, "blank limit", [&measure] { return measure.ValidateBlankLimit(); }},
  };
  for (const auto& c : checks)
    if (!step(c.flag, c.name, c.check)) return false;

  if (!step(VolumesFlag, "work mode and volumes", [&measure] { return measure.ApplyVolumes(); })) return false;
  if (!step(SamplingModeFlag, "sampling mode", [&measure] { return measure.ApplySamplingMode(); })) return false;
  if (!step(BlankIntervalFlag, "blank-correction interval",
            [this, &measure] { return method_.MeasureParams.ReMeasureBlank != 1 || measure.ValidateSampleNum(); }))
    return false;
  if (!step(CleaningFlag, "cleaning option",
            [this] { return method_.SamplingParams.IsClena != 1 || ApplyCleaningOption(); }))
    return false;

  if (instrument_.Status().InstrumentGeneration.load() == 3) {
    const std::optional<long long> speed = ParamText::Whole(measure.SipperPumEdit->text());
    if (!speed || *speed < kSipperMinSpeed || *speed > kSipperMaxSpeed) {
      ShowStopError(QString::fromUtf8(_SipperSpeedErrorStr));
      return stopped("sipper speed", "refused");
    }
    method_.SipperSpeed = static_cast<int32_t>(*speed);
    host_->RunLog(QString::fromLatin1(kMpSipperLog).arg(method_.SipperSpeed));
    if (!measure.ApplySipperSpeed()) return stopped("sipper speed", "not taken");
    groupsDone.push_back("sipper speed");
  }
  qCDebug(lcSetup).noquote() << "Apply done:" << doneText();
  // Every group still waiting from an earlier Apply went now: the
  // instrument holds the whole method, unless a gas flow was passed over
  // with the gas module there.
  const bool gasWaits = ChangedMarks[GasFlag] && instrument_.Status().InstrumentStatus.GasPresent.load() != 0;
  if (!gasWaits) instrument_.SetRunMethodUnconfirmed(false);
  return true;
}

bool TSetupForm::ApplyCleaningOption() { return true; }

bool TSetupForm::ValidateAutoSave() {
  const std::optional<long long> v = ParamText::Whole(AutoSaveEdit->text());
  if (!v) {
    ShowStopError(QString::fromUtf8(kMpAutoSaveText));
    return false;
  }
  method_.MeasureParams.AutoSave = static_cast<uint16_t>(*v);
  return true;
}


// ---- Sampling mode, filter group, stop -----------------------------------------------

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
