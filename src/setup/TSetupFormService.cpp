// The service controls of the setup page: the flow-circuit tab (motor
// speed, motor steps and the furnace zero point, valves, washes, the stop
// of the liquid circuit, the washing volume), the gas-flow calibration of
// the information tab, the furnace-height group and the automatic
// adjustment of the reference light.  Each control sends one or a few
// commands, waits for the reply and reports what failed.
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/Clock.h"
#include "core/Globals.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/LinkOperationGuard.h"
#include "core/IMainWindowPanels.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "widgets/TManualWarnForm.h"

namespace {

constexpr int kServiceFurnaceMotor = 2;
constexpr int kServiceMaxFurnaceHeight = 22;  // mm
constexpr int kServiceMaxWashVolume = 60;     // x 100 uL
constexpr int kServiceMaxSteps = 600;         // exclusive
constexpr int kServiceMsgCarrierLiquid = 173;
constexpr int kServiceValveOpenMs = 7000;
constexpr int kServiceReferencePauseMs = 200;
constexpr float kServiceReferenceLow = 300;
constexpr float kServiceReferenceHigh = 600;
constexpr int kServiceReferenceStep = 10;
constexpr int kServiceReferenceRoom = 100;     // recorded readings
constexpr int kServiceReferenceReadings = 70;  // the search ends above this many
constexpr int kServiceMaxMovesDown = 100;

constexpr char kSvcErrorCaption[] = "Error";
constexpr char kSvc_FaileOrderOpenWashStr[] = "washing with power on command sending error!";
constexpr char kSvc_FaileCloseCarrierStr[] = "Switch off the carrier gas fail!";
constexpr char kSvc_FaileFlowTestStr[] = "1st washing process after Flow test fail!";
constexpr char kSvc_FaileSetGasStr[] = "Failed to set the carrier gas！";
constexpr char kSvc_FaileWashStr[] = "Cleaning in the measurement process fail!";
constexpr char kSvc_wzFinished[] = "Finshed.";
constexpr char kSvc_FaileOrderCircleStr[] = "Send flow circuit board emergency stop command failed!";
constexpr char kSvc_FaileOrderOpenTimeStr[] = "Switch on the valve 7 seconds command sending failed!";
constexpr char kSvc_FaileOrderCloseStr[] = "Switch off valve command sending failed!";
constexpr const char* kSvcValveOrdinals[11] = {"1st", "2nd", "3rd", "4th",  "5th", "6th",
                                               "7th", "8th", "9th", "10th", "11th"};
constexpr char kSvcValveFailedSuffix[] = " valve switch setting command sending failed!";
constexpr char kSvc_OutOfRangeStr[] = "Out of range!";
constexpr char kSvc_SetFaileStr[] = "Set Failed!";
constexpr char kSvc_SetSuccessStr[] = "Set Success!";
constexpr char kSvc_IlegalNumStr[] = "Illegal Values!";
constexpr char kSvc_SettingStr[] = "Applying the new settings";
constexpr char kSvc_NotEmptyMotorStr[] = "The motor speed can not be empty!";
constexpr char kSvc_Command_error36[] = "Set the flow motor speed command errors!";
constexpr char kSvc_ControlSpeedStr[] =
    "The motor speed can not be empty and the adjustment range is 0~600 step!";
constexpr char kSvc_FaileSendStepStr[] = "Flow motor step adjustment command sending failed!";
constexpr char kSvc_FaileOrderFurnaceZeroStr[] = "Send zero point offset of furnace height command failed!";
constexpr char kSvc_InitFurnaceHigStr[] = "Furnace height initializing, do not operate...";
constexpr char kSvc_FaileInitFurMotorStr[] = "Furnace height motor initialization failed!";
constexpr char kSvc_ControlFurHigStr[] = "Furnace height adjusting, cannot carry on the other operation...";
constexpr char kSvc_Command_error47[] = "Furnace height adjust command errors";
constexpr char kSvc_Command_error46[] = "Furnace height adjust command errors";
constexpr char kSvc_ResetFurnaceHigStr[] = "The furnace height setting error, please reset!";
constexpr char kSvc_RangeFurnaceStr[] = "Furnace height range is between 0~22!";
constexpr char kSvc_TransformLightStr[] = "Conversion of the reference light path failure!";
constexpr char kSvc_FaileRegulateStr[] = "The reference light intensity control motor tuning failure!";

QString SvcText(const char* text) { return QString::fromUtf8(text); }

// A message box with the stop icon, captioned "Error".
void SvcErrorBox(const char* text) {
  PresentMessage(SvcText(text), SvcText(kSvcErrorCaption), MB_OK | MB_ICONSTOP);
}

// The whole number of a text (blanks around it allowed); nothing for any
// other text.
std::optional<long long> SvcInteger(const QString& text) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The conversion error shown where a text that is no number ends a command.
void SvcShowNotInteger(const QString& text) {
  ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// The frame never went out: not connected, refused, or the port failed.
bool SvcSendFailed(const ExchangeResult& r) {
  return r.error == LinkError::NotConnected || r.error == LinkError::WriteFailed ||
         r.error == LinkError::Refused || r.error == LinkError::Busy;
}

// The hourglass while an operation runs, the default cursor on every way
// out.
class SvcHourglass {
 public:
  SvcHourglass() : active_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~SvcHourglass() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  SvcHourglass(const SvcHourglass&) = delete;
  SvcHourglass& operator=(const SvcHourglass&) = delete;

 private:
  bool active_;
};

// Keeps the keep-alive thread silent while a long operation has the
// instrument; the previous state comes back on every way out.
class SvcKeepAliveQuiet {
 public:
  explicit SvcKeepAliveQuiet(std::atomic<uint8_t>& paused) : paused_(paused), previous_(paused.exchange(1)) {}
  ~SvcKeepAliveQuiet() { paused_ = previous_; }
  SvcKeepAliveQuiet(const SvcKeepAliveQuiet&) = delete;
  SvcKeepAliveQuiet& operator=(const SvcKeepAliveQuiet&) = delete;

 private:
  std::atomic<uint8_t>& paused_;
  uint8_t previous_;
};

// Disables a widget for the life of the guard; the widget may be gone by
// then (a wait keeps the event loop running).
class SvcDisabled {
 public:
  explicit SvcDisabled(QWidget* w) : w_(w) {
    if (w_) w_->setEnabled(false);
  }
  ~SvcDisabled() {
    if (w_) w_->setEnabled(true);
  }
  SvcDisabled(const SvcDisabled&) = delete;
  SvcDisabled& operator=(const SvcDisabled&) = delete;

 private:
  QPointer<QWidget> w_;
};

// The frame of the long furnace operations: the setup form disabled, the
// keep-alive silent and the busy window on top with `text`.
class SvcFurnaceFrame {
 public:
  SvcFurnaceFrame(TSetupForm* form, std::atomic<uint8_t>& keepAlivePaused, const char* text)
      : disabled_(form), quiet_(std::in_place, keepAlivePaused), busy_(new TManualWarnForm(form, true)) {
    busy_->ShowText(SvcText(text));
  }
  ~SvcFurnaceFrame() { Close(); }
  // Closes and frees the busy window, enables the form and lets the
  // keep-alive go on.
  void Close() {
    if (busy_) {
      busy_->close();
      delete busy_;
    }
    quiet_.reset();
    disabled_.reset();
  }
  SvcFurnaceFrame(const SvcFurnaceFrame&) = delete;
  SvcFurnaceFrame& operator=(const SvcFurnaceFrame&) = delete;

 private:
  std::optional<SvcDisabled> disabled_;
  std::optional<SvcKeepAliveQuiet> quiet_;
  QPointer<TManualWarnForm> busy_;
};

// The furnace height read back (0.1 mm) shown in whole millimetres.
QString SvcHeightText(Status& status) {
  return QString::number(std::lround(status.InstrumentReadings.FurnaceHeight.load()));
}

}  // namespace

template <typename Send>
bool TSetupForm::SvcExchange(Send send, int seconds) {
  return instrument_.Link().Exchange(send, seconds).Done();
}

bool TSetupForm::IsFurnaceHeightValid(long long height) {
  return height >= 0 && height <= kServiceMaxFurnaceHeight;
}

void TSetupForm::BindServiceControls() {
  const std::pair<QPushButton*, void (TSetupForm::*)()> buttons[] = {
      {FlowPathButton, &TSetupForm::FlowPathButtonClick},
      {MicRzButton, &TSetupForm::MicRzButtonClick},
      {MicAppRzButton, &TSetupForm::MicAppRzButtonClick},
      {SetMVRzButton, &TSetupForm::SetMVRzButtonClick},
      {Button1, &TSetupForm::Button1Click},
      {Button2, &TSetupForm::Button2Click},
      {Button3, &TSetupForm::Button3Click},
      {StopButton, &TSetupForm::StopButtonClick},
      {Button7, &TSetupForm::Button7Click},
      {btnSXL, &TSetupForm::btnSXLClick},
      {btnAirWrite, &TSetupForm::btnAirWriteClick},
      {StoInitButton, &TSetupForm::StoInitButtonClick},
      {HeightButton, &TSetupForm::HeightButtonClick},
      {Button5, &TSetupForm::Button5Click},
      {Button6, &TSetupForm::Button6Click},
      {Button8, &TSetupForm::Button8Click},
      {ALampBtn, &TSetupForm::ALampBtnClick},
      {BLampBtn, &TSetupForm::BLampBtnClick},
      {CLampBtn, &TSetupForm::CLampBtnClick},
      {btnLampWrite, &TSetupForm::btnLampWriteClick},
  };
  // Each operation holds the link for its whole length: a close of the
  // main window waits for its end.
  for (const auto& [button, handler] : buttons)
    if (button)
      connect(button, &QPushButton::clicked, this, [this, handler = handler] {
        LinkOperationGuard linkHeld;
        (this->*handler)();
      });
}

// ---- Simple command buttons ----------------------------------------------------

void TSetupForm::Button3Click() {
  ResetSamplerNeedle(instrument_);
  if (!SvcExchange([](LinkCommands& c) { return c.PowerOnWash(70); }, 70)) ShowError(SvcText(kSvc_FaileOrderOpenWashStr));
}

void TSetupForm::Button2Click() {
  SvcDisabled disabled(Button2);
  if (!SvcExchange([](LinkCommands& c) { return c.SetGasFlows(0, 0); }, 3)) ShowError(SvcText(kSvc_FaileCloseCarrierStr));
  {
    SvcKeepAliveQuiet quiet(measurement_.KeepAlivePaused);
    if (!SvcExchange([](LinkCommands& c) { return c.FirstFlowTestWash(255); }, 255))
      ShowError(SvcText(kSvc_FaileFlowTestStr));
  }
  ShowInfo(SvcText(kSvc_wzFinished));
}

void TSetupForm::Button1Click() {
  SvcDisabled disabled(Button1);
  if (!SvcExchange([](LinkCommands& c) { return c.SetGasFlows(300, 600); }, 3)) ShowError(SvcText(kSvc_FaileSetGasStr));
  ResetSamplerNeedle(instrument_);
  {
    SvcKeepAliveQuiet quiet(measurement_.KeepAlivePaused);
    if (!SvcExchange([](LinkCommands& c) { return c.MeasurementWash(30); }, 30)) ShowError(SvcText(kSvc_FaileWashStr));
    Clock::Delay(5000);
  }
  ShowInfo(SvcText(kSvc_wzFinished));
}

void TSetupForm::StopButtonClick() {
  if (!SvcExchange([](LinkCommands& c) { return c.HaltFlowCircuit(); }, 3)) ShowError(SvcText(kSvc_FaileOrderCircleStr));
}

void TSetupForm::Button7Click() {
  static constexpr int kValves[] = {2, 4, 5, 8};
  for (int valve : kValves) {
    if (!SvcExchange([valve](LinkCommands& c) { return c.SwitchValve(valve, 1); }, 3)) {
      ShowError(SvcText(kSvc_FaileOrderOpenTimeStr));
      break;
    }
  }
  // The valves stay open for a while; the user must leave the instrument
  // alone meanwhile.
  Clock::PauseWithoutInput(kServiceValveOpenMs);
  for (int valve : kValves) {
    if (!SvcExchange([valve](LinkCommands& c) { return c.SwitchValve(valve, 0); }, 3)) {
      ShowError(SvcText(kSvc_FaileOrderCloseStr));
      break;
    }
  }
}

void TSetupForm::SetMVRzButtonClick() {
  for (int n = 1; n <= 11; ++n) {
    const int state = OpenButtons[n - 1]->isChecked() ? 1 : 0;
    if (!SvcExchange([n, state](LinkCommands& c) { return c.SwitchValve(n, state); }, 3))
      ShowError(QString::fromLatin1(kSvcValveOrdinals[n - 1]) + QString::fromLatin1(kSvcValveFailedSuffix));
  }
}

// ---- Washing volume and gas-flow calibration ----------------------------------

void TSetupForm::btnSXLClick() {
  const std::optional<long long> v = SvcInteger(edtSXL->text());
  if (!v) {
    SvcShowNotInteger(edtSXL->text());
    return;
  }
  if (*v < 0 || *v > kServiceMaxWashVolume) {
    ShowError(SvcText(kSvc_OutOfRangeStr));
    return;
  }
  const int volume = static_cast<int>(*v);
  if (SvcExchange([volume](LinkCommands& c) { return c.SetWashVolume(volume); }, 3))
    ShowInfo(SvcText(kSvc_SetSuccessStr));
  else
    ShowError(SvcText(kSvc_SetFaileStr));
}

void TSetupForm::btnAirWriteClick() {
  SvcDisabled disabled(GasFlowGroupBox);
  const std::optional<long long> zero = SvcInteger(txtValueStart->text());
  if (!zero) {
    SvcShowNotInteger(txtValueStart->text());
    return;
  }
  const std::optional<long long> terminal = SvcInteger(txtValueEnd->text());
  if (!terminal) {
    SvcShowNotInteger(txtValueEnd->text());
    return;
  }
  if (*zero < 0 || *zero > 255 || *terminal < 0 || *terminal > 255) {
    ShowError(SvcText(kSvc_IlegalNumStr));
    return;
  }
  const int gas = rbAir1->isChecked() ? 1 : (rbAir2->isChecked() ? 2 : 0);
  const int z = static_cast<int>(*zero), t = static_cast<int>(*terminal);
  if (SvcExchange([gas, z, t](LinkCommands& c) { return c.WriteGasCalibration(gas, z, t); }, 5))
    ShowInfo(SvcText(kSvc_SetSuccessStr));
  else
    ShowError(SvcText(kSvc_SetFaileStr));
}

// ---- Motor speed, motor steps and the furnace zero point ------------------------

void TSetupForm::FlowPathButtonClick() {
  FlowPathButton->setEnabled(false);
  {
    SvcHourglass hourglass;
    MainWindowPanels().ShowBusy(SvcText(kSvc_SettingStr));
    ApplyMotorSpeed();
    MainWindowPanels().ShowBusy(QString());
  }
  FlowPathButton->setEnabled(true);
}

bool TSetupForm::ApplyMotorSpeed() {
  int motor = 0;
  if (MicRadioButton->isChecked())
    motor = 1;
  else if (HigRadioButton->isChecked())
    motor = 2;
  else if (MagRadioButton->isChecked())
    motor = 3;
  const QString text = RevolvingSpeedEdit->text();
  if (text.isEmpty()) {
    SvcErrorBox(kSvc_NotEmptyMotorStr);
    return false;
  }
  const std::optional<long long> speed = SvcInteger(text);
  // The frame carries the speed in 16 bits and the direction apart: a speed
  // it cannot carry is refused like a text that is no number.
  if (!speed || *speed < 0 || *speed > 65535) {
    ShowMessageByCode(kServiceMsgCarrierLiquid);
    return false;
  }
  const int direction = ForewardRadioButton->isChecked() ? 0 : 1;
  const int s = static_cast<int>(*speed);
  // The instrument may not answer this command: only a frame that never
  // went out is a failure.
  const ExchangeResult r = instrument_.Link().Exchange(
      [motor, s, direction](LinkCommands& c) { return c.SetMotorSpeed(motor, s, direction); }, 3);
  if (SvcSendFailed(r)) {
    SvcErrorBox(kSvc_Command_error36);
    return false;
  }
  return r.error != LinkError::Aborted;
}

void TSetupForm::MicRzButtonClick() {
  int motor = 0;
  if (MicRzRadioButton->isChecked())
    motor = 1;
  else if (HigRzRadioButton->isChecked())
    motor = kServiceFurnaceMotor;
  const int direction = CloRzRadioButton->isChecked() ? 0 : 1;
  const QString text = SpeedRzEdit->text();
  if (text.isEmpty()) {
    ShowError(SvcText(kSvc_ControlSpeedStr));
    return;
  }
  const std::optional<long long> steps = SvcInteger(text);
  if (!steps) {
    SvcShowNotInteger(text);
    return;
  }
  if (*steps <= 0 || *steps >= kServiceMaxSteps) {
    ShowError(SvcText(kSvc_ControlSpeedStr));
    return;
  }
  const int n = static_cast<int>(*steps);
  if (!SvcExchange([motor, direction, n](LinkCommands& c) { return c.AdjustMotorSteps(motor, direction, n, 20); }, 20)) {
    ShowError(SvcText(kSvc_FaileSendStepStr));
    return;
  }
  if (motor == kServiceFurnaceMotor) FurnaceZeroSteps += direction == 1 ? n : -n;
}

void TSetupForm::MicAppRzButtonClick() {
  const int32_t steps = FurnaceZeroSteps;
  const int magnitude = static_cast<int>(static_cast<uint16_t>(steps < 0 ? -int64_t(steps) : int64_t(steps)));
  const int sign = steps >= 0 ? 1 : 0;
  const bool sent =
      SvcExchange([magnitude, sign](LinkCommands& c) { return c.SetFurnaceZeroOffset(magnitude, sign); }, 3);
  FurnaceZeroSteps = 0;
  if (!sent) ShowError(SvcText(kSvc_FaileOrderFurnaceZeroStr));
}

// ---- Furnace height ------------------------------------------------------------

void TSetupForm::StoInitButtonClick() {
  bool done = false;
  {
    SvcFurnaceFrame frame(this, measurement_.KeepAlivePaused, kSvc_InitFurnaceHigStr);
    done = SvcExchange([](LinkCommands& c) { return c.InitMotor(kServiceFurnaceMotor, 150); }, 150);
  }
  if (!done) {
    ShowError(SvcText(kSvc_FaileInitFurMotorStr));
    return;
  }
  if (SvcExchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, 2))
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
}

void TSetupForm::HeightButtonClick() {
  SvcFurnaceFrame frame(this, measurement_.KeepAlivePaused, kSvc_ControlFurHigStr);
  ApplyFurnaceHeight();
}

bool TSetupForm::ApplyFurnaceHeight() {
  SvcHourglass hourglass;
  const std::optional<long long> height = SvcInteger(HeightEdit->text());
  if (!height) {
    SvcErrorBox(kSvc_ResetFurnaceHigStr);
    return false;
  }
  // The instrument takes the height in tenths of a millimetre: a value past
  // the furnace's travel is refused here.
  if (!IsFurnaceHeightValid(*height)) {
    ShowError(SvcText(kSvc_RangeFurnaceStr));
    return false;
  }
  const float h = static_cast<float>(*height);
  if (!SvcExchange([h](LinkCommands& c) { return c.SetFurnaceHeight(h); }, 3)) {
    SvcErrorBox(kSvc_Command_error47);
    return false;
  }
  Clock::Delay(200);
  if (!SvcExchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, 200)) {
    SvcErrorBox(kSvc_Command_error46);
    return false;
  }
  if (SvcExchange([](LinkCommands& c) { return c.ReadFurnaceHeight(2); }, 2))
    HeightEdit->setText(SvcHeightText(instrument_.Status()));
  return true;
}

// ---- Reference light automatic adjustment ---------------------------------------

void TSetupForm::AdjustReferenceLight(int channel) {
  if (channel < 1 || channel > 3) return;
  if (!SvcExchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, 10))
    ShowError(SvcText(kSvc_TransformLightStr));
  SvcDisabled disabled(RzGroupBox10);

  const auto reading = [this, channel] { return measurement_.LivePoint.Get(channel - 1); };
  // One move, tried once more when it fails; false (with the message) when
  // the second try failed too.
  const auto move = [this, channel](int direction) {
    const auto send = [channel, direction](LinkCommands& c) {
      return c.MoveReferenceLightMotor(channel, direction, kServiceReferenceStep, 5);
    };
    if (SvcExchange(send, 5) || SvcExchange(send, 5)) return true;
    ShowError(SvcText(kSvc_FaileRegulateStr));
    return false;
  };

  if (reading() > kServiceReferenceHigh) {
    // Too bright: down in small moves.  At the motor's end stop the light
    // never drops, so the moves are bounded.
    for (int moves = 0; reading() > kServiceReferenceHigh; ++moves) {
      if (moves >= kServiceMaxMovesDown) {
        ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
      if (!move(0)) break;
      Clock::PauseWithoutInput(kServiceReferencePauseMs);
    }
  } else if (reading() < kServiceReferenceLow) {
    // Too dark: up in small moves, keeping each reading; after enough of
    // them go back to the brightest position.
    std::vector<float> recorded;
    recorded.reserve(kServiceReferenceRoom);
    while (reading() < kServiceReferenceLow) {
      if (!move(1)) break;
      Clock::PauseWithoutInput(kServiceReferencePauseMs);
      recorded.push_back(reading());
      if (static_cast<int>(recorded.size()) > kServiceReferenceReadings) {
        int64_t best = 0;
        int peak = 0;
        for (int i = 0; i < static_cast<int>(recorded.size()); ++i) {
          if (recorded[i] > static_cast<float>(best)) {
            best = static_cast<int64_t>(recorded[i]);
            peak = i;
          }
        }
        const int back = (static_cast<int>(recorded.size()) - peak) * kServiceReferenceStep;
        if (!SvcExchange([channel, back](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, 0, back, 10); },
                         10))
          ShowError(SvcText(kSvc_FaileRegulateStr));
        break;
      }
    }
  }
}
