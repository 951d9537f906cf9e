// The flow-circuit tab of the setup page: its controls and what each sends.
#include "setup/TSetupFlowTab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/Clock.h"
#include "core/IMainWindowPanels.h"
#include "core/LinkOperationGuard.h"
#include "core/Measurement.h"
#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "setup/ServiceSteps.h"
#include "setup/SetupFormParts.h"
#include "widgets/TLongOperationForm.h"

using namespace ServiceSteps;
using namespace SetupFormParts;

namespace {

// Inclusive: btnSXLClick takes 60, which is 60 x 100 uL = 6000 uL, and refuses 61. The label of
// the field spells out the same range.
constexpr int kFlowMaxWashVolume = 60;  // x 100 uL
// MicRzButtonClick takes 1 to 599 steps; 0 and 600 are both refused.
constexpr int kFlowMaxSteps = 600;      // exclusive
// Code of the message ApplyMotorSpeed shows for a speed that is no whole number or does not fit
// the frame.
constexpr int kFlowMsgCarrierLiquid = 173;
// How long Button7Click waits between opening and closing. The button caption, the step text and
// the error text all say 7 seconds in words, so they must change with it.
constexpr int kFlowValveOpenMs = 7000;

constexpr char kSvc_FaileOrderOpenWashStr[] = "washing with power on command sending error!";
constexpr char kSvc_FaileCloseCarrierStr[] = "Switch off the carrier gas fail!";
constexpr char kSvc_FaileFlowTestStr[] = "1st washing process after Flow test fail!";
constexpr char kSvc_FaileSetGasStr[] = "Failed to set the carrier gas！";
constexpr char kSvc_FaileWashStr[] = "Cleaning in the measurement process fail!";
constexpr char kSvc_wzFinished[] = "Finshed.";
constexpr char kSvc_FaileOrderCircleStr[] = "Send flow circuit board emergency stop command failed!";
constexpr char kSvc_FaileOrderOpenTimeStr[] = "Switch on the valve 7 seconds command sending failed!";
constexpr char kSvc_FaileOrderCloseStr[] = "Switch off valve command sending failed!";
// Indexed by valve number minus one. SetMVRzButtonClick joins an entry with the suffix below, so
// valve 3 gives "3rd valve switch setting command sending failed!".
constexpr const char* kSvcValveOrdinals[11] = {"1st", "2nd", "3rd", "4th",  "5th", "6th",
                                               "7th", "8th", "9th", "10th", "11th"};
constexpr char kSvcValveFailedSuffix[] = " valve switch setting command sending failed!";
constexpr char kSvc_OutOfRangeStr[] = "Out of range!";
constexpr char kSvc_SettingStr[] = "Applying the new settings";
constexpr char kSvc_NotEmptyMotorStr[] = "The motor speed can not be empty!";
constexpr char kSvc_Command_error36[] = "Set the flow motor speed command errors!";
constexpr char kSvc_ControlSpeedStr[] =
    "The motor speed can not be empty and the adjustment range is 0~600 step!";
constexpr char kSvc_FaileSendStepStr[] = "Flow motor step adjustment command sending failed!";
constexpr char kSvc_FaileOrderFurnaceZeroStr[] = "Send zero point offset of furnace height command failed!";
constexpr char kSvc_ValvesOpenStr[] = "Valves 2, 4, 5 and 8 open for 7 seconds...";
constexpr char kSvc_MotorStepsStr[] = "Flow motor step adjustment...";

// The frame never went out: not connected, refused, or the port failed.
bool SvcSendFailed(const ExchangeResult& r) {
  // Other errors, such as an abort, are left out on purpose: with those the caller cannot say that
  // the frame stayed behind. ApplyMotorSpeed relies on this to tell a missing reply from a failed
  // send.
  return r.error == LinkError::NotConnected || r.error == LinkError::WriteFailed ||
         r.error == LinkError::Refused || r.error == LinkError::Busy;
}

}  // namespace

TSetupFlowTab::TSetupFlowTab(Instrument& instrument, Method& method, Measurement& measurement,
                             IMainWindowPanels& panels, QWidget* owner)
    : QWidget(owner), instrument_(instrument), method_(method), measurement_(measurement), panels_(panels) {
  // The form has to be built first: BindControls copies the button pointers into a table, and they
  // are still null before this call.
  BuildForm();
  BindControls();
}

void TSetupFlowTab::BuildForm() {
  setObjectName(QStringLiteral("FlowTabSheet"));
  QWidget* page = this;
  auto* layout = new QGridLayout(page);

  MotorSpeedGroupBox = Group("MotorSpeedGroupBox", QStringLiteral("The flow motor speed setting"), page);
  auto* speed = new QGridLayout(MotorSpeedGroupBox);
  // Radio buttons exclude each other among the children of one parent. Motor and direction
  // therefore get a widget each; under a shared parent, choosing a direction would clear the
  // chosen motor.
  auto* speedMotor = new QWidget(MotorSpeedGroupBox);
  auto* speedMotorRows = new QVBoxLayout(speedMotor);
  ConRadioButton = Radio("ConRadioButton", QStringLiteral("General syringe pump"), speedMotor);
  MicRadioButton = Radio("MicRadioButton", QStringLiteral("Micro syringe pump"), speedMotor);
  HigRadioButton = Radio("HigRadioButton", QStringLiteral("Furnace height motor"), speedMotor);
  MagRadioButton = Radio("MagRadioButton", QStringLiteral("Stirrer motor"), speedMotor);
  for (QRadioButton* b : {ConRadioButton, MicRadioButton, HigRadioButton, MagRadioButton})
    speedMotorRows->addWidget(b);
  // Matches ApplyMotorSpeed, which falls back to motor 0 when none of the other three buttons is
  // checked.
  ConRadioButton->setChecked(true);
  auto* speedDirection = new QWidget(MotorSpeedGroupBox);
  auto* speedDirectionRows = new QVBoxLayout(speedDirection);
  ForewardRadioButton = Radio("ForewardRadioButton", QStringLiteral("Clockwise"), speedDirection);
  InversionRadioButton = Radio("InversionRadioButton", QStringLiteral("anticlockwise"), speedDirection);
  speedDirectionRows->addWidget(ForewardRadioButton);
  speedDirectionRows->addWidget(InversionRadioButton);
  ForewardRadioButton->setChecked(true);
  RevolvingSpeedEdit = Edit("RevolvingSpeedEdit", MotorSpeedGroupBox);
  RevolvingSpeedEdit->setText(QStringLiteral("60"));
  FlowPathButton = Button("FlowPathButton", QStringLiteral("Apply"), MotorSpeedGroupBox);
  speed->addWidget(speedMotor, 0, 0, 2, 1);
  speed->addWidget(speedDirection, 0, 1, 2, 1);
  speed->addWidget(RevolvingSpeedEdit, 0, 2);
  speed->addWidget(FlowPathButton, 1, 2);
  layout->addWidget(MotorSpeedGroupBox, 0, 0);

  MotorStepGroupBox = Group("MotorStepGroupBox", QStringLiteral("The flow motor step setting"), page);
  auto* steps = new QGridLayout(MotorStepGroupBox);
  auto* stepMotor = new QWidget(MotorStepGroupBox);
  auto* stepMotorRows = new QVBoxLayout(stepMotor);
  ConRzRadioButton = Radio("ConRzRadioButton", QStringLiteral("General syringe pump"), stepMotor);
  MicRzRadioButton = Radio("MicRzRadioButton", QStringLiteral("Micro syringe pump"), stepMotor);
  HigRzRadioButton = Radio("HigRzRadioButton", QStringLiteral("Furnace height motor"), stepMotor);
  // The stirrer motor has no entry here, so MicRzButtonClick only has to tell three motors apart.
  for (QRadioButton* b : {ConRzRadioButton, MicRzRadioButton, HigRzRadioButton}) stepMotorRows->addWidget(b);
  ConRzRadioButton->setChecked(true);
  auto* stepDirection = new QWidget(MotorStepGroupBox);
  auto* stepDirectionRows = new QVBoxLayout(stepDirection);
  CloRzRadioButton = Radio("CloRzRadioButton", QStringLiteral("Clockwise"), stepDirection);
  AnCloRzRadioButton = Radio("AnCloRzRadioButton", QStringLiteral("anticlockwise"), stepDirection);
  stepDirectionRows->addWidget(CloRzRadioButton);
  stepDirectionRows->addWidget(AnCloRzRadioButton);
  CloRzRadioButton->setChecked(true);
  SpeedRzEdit = Edit("SpeedRzEdit", MotorStepGroupBox);
  MicRzButton = Button("MicRzButton", QStringLiteral("adjustment"), MotorStepGroupBox);
  MicAppRzButton = Button("MicAppRzButton", QStringLiteral("OK"), MotorStepGroupBox);
  steps->addWidget(stepMotor, 0, 0, 3, 1);
  steps->addWidget(stepDirection, 0, 1, 3, 1);
  steps->addWidget(SpeedRzEdit, 0, 2);
  steps->addWidget(MicRzButton, 1, 2);
  steps->addWidget(MicAppRzButton, 2, 2);
  steps->addWidget(Label(QStringLiteral("Press OK when the furnace height adjustment is finished."),
                         MotorStepGroupBox), 3, 0, 1, 3);
  layout->addWidget(MotorStepGroupBox, 1, 0);

  ValveGroupBox = Group("ValveGroupBox", QStringLiteral("The flow valve setting"), page);
  auto* valves = new QGridLayout(ValveGroupBox);
  for (int v = 0; v < 11; ++v) {
    auto* row = new QWidget(ValveGroupBox);  // one exclusive pair per valve
    auto* pair = new QHBoxLayout(row);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->addWidget(Label(QStringLiteral("MV%1").arg(v + 1), row));
    OpenButtons[v] = new QRadioButton(QStringLiteral("ON"), row);
    OpenButtons[v]->setObjectName(QStringLiteral("OpenButton_%1").arg(v + 1));
    CloseButtons[v] = new QRadioButton(QStringLiteral("OFF"), row);
    CloseButtons[v]->setObjectName(QStringLiteral("CloseButton_%1").arg(v + 1));
    // OFF is just the start state of the form; no valve position is read from the instrument.
    // Pressing Apply with the rows untouched therefore sends "off" to all eleven valves.
    CloseButtons[v]->setChecked(true);
    pair->addWidget(OpenButtons[v]);
    pair->addWidget(CloseButtons[v]);
    // Fills the grid column by column, six rows each: MV1 to MV6 go to column 0, and MV7 (v = 6)
    // starts column 1 at row 0. MV11 ends at row 4, which leaves row 6 of that column free for the
    // Apply button.
    valves->addWidget(row, v % 6, v / 6);
  }
  SetMVRzButton = Button("SetMVRzButton", QStringLiteral("Apply"), ValveGroupBox);
  valves->addWidget(SetMVRzButton, 6, 1);
  layout->addWidget(ValveGroupBox, 0, 1, 2, 1);

  auto* washes = new QHBoxLayout();
  Button2 = Button("Button2", QStringLiteral("1st washing"), page);
  Button1 = Button("Button1", QStringLiteral("Drain waste"), page);
  Button3 = Button("Button3", QStringLiteral("Washing with power"), page);
  StopButton = Button("StopButton", QStringLiteral("Liquid circuit stop"), page);
  Button7 = Button("Button7", QStringLiteral("Open the valve 7 seconds"), page);
  for (QPushButton* b : {Button2, Button1, Button3, StopButton, Button7}) washes->addWidget(b);
  layout->addLayout(washes, 2, 0, 1, 2);

  WashVolumeGroupBox = Group("WashVolumeGroupBox", QStringLiteral("Washing volume setting"), page);
  auto* wash = new QGridLayout(WashVolumeGroupBox);
  edtSXL = Edit("edtSXL", WashVolumeGroupBox);
  edtSXL->setText(QStringLiteral("10"));
  btnSXL = Button("btnSXL", QStringLiteral("Apply"), WashVolumeGroupBox);
  Row(wash, 0, QStringLiteral("Volume(0~60)："), edtSXL, QStringLiteral("x 100 uL"));
  wash->addWidget(btnSXL, 0, 3);
  layout->addWidget(WashVolumeGroupBox, 3, 0);
  // Row 4 and column 2 hold nothing and take up the spare space, which keeps the groups together
  // at the top left.
  layout->setRowStretch(4, 1);
  layout->setColumnStretch(2, 1);
}

void TSetupFlowTab::BindControls() {
  const std::pair<QPushButton*, void (TSetupFlowTab::*)()> buttons[] = {
      {FlowPathButton, &TSetupFlowTab::FlowPathButtonClick},
      {MicRzButton, &TSetupFlowTab::MicRzButtonClick},
      {MicAppRzButton, &TSetupFlowTab::MicAppRzButtonClick},
      {SetMVRzButton, &TSetupFlowTab::SetMVRzButtonClick},
      {Button1, &TSetupFlowTab::Button1Click},
      {Button2, &TSetupFlowTab::Button2Click},
      {Button3, &TSetupFlowTab::Button3Click},
      {StopButton, &TSetupFlowTab::StopButtonClick},
      {Button7, &TSetupFlowTab::Button7Click},
      {btnSXL, &TSetupFlowTab::btnSXLClick},
  };
  // Each operation holds the link for its whole length: a close of the
  // main window waits for its end, and stops a running wash.
  for (const auto& [button, handler] : buttons)
    connect(button, &QPushButton::clicked, this, [this, handler = handler] {
      // The guard lives until the handler returns, so it also covers the time spent waiting inside
      // a wash. StopButton stays usable then, so a second guard can be taken while the wash's own
      // is still held. The callback looks at wash_ when it is called, since it is null outside
      // RunWash.
      LinkOperationGuard linkHeld(instrument_.Operations(), [this] {
        if (wash_) wash_->Stop(LongOperation::StopBy::Close);
      });
      (this->*handler)();
    });
}

// ---- Washes and their stop ------------------------------------------------------

void TSetupFlowTab::RunWash(const QString& name, const QString& step,
                            const std::function<void(LongOperation&)>& steps, bool finishedBox) {
  // The wash is a long operation: its window's Stop, Esc, the tab's own
  // stop or a close end the wait under way, and the flow circuit is halted.
  LongOperation op(instrument_, &measurement_, name);
  // The window's Stop calls back into `op`, a local of this function, so the window must not
  // outlive the call.
  op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
  // Set before the first step runs, so that a stop at any point already knows what to send.
  op.SetSafeState({LongOperation::FlowCircuitHalt()});
  op.ShowStep(step);
  // Every other command would be refused while the wash holds the link.
  std::vector<QPointer<QPushButton>> disabled;
  // StopButton is missing from this list on purpose: it must stay clickable, as it is the tab's
  // own way to end the wash.
  for (QPushButton* b : {FlowPathButton, MicRzButton, MicAppRzButton, SetMVRzButton, Button1, Button2, Button3,
                         Button7, btnSXL}) {
    // Buttons that were already disabled are not recorded, so the loop after the wash does not
    // enable something that was off for another reason.
    if (!b->isEnabled()) continue;
    b->setEnabled(false);
    // The steps wait while clicks are still handled, so a button could be destroyed meanwhile.
    // QPointer then turns null and the loop below skips it.
    disabled.emplace_back(b);
  }
  // Set just around the steps. It points to a local, so it has to be null again before `op` goes
  // away, or StopButtonClick and the close callback would use a dead object.
  wash_ = &op;
  steps(op);
  wash_ = nullptr;
  for (const QPointer<QPushButton>& b : disabled)
    if (b) b->setEnabled(true);
  // The stop state is read before the operation is ended, and the box comes after the end.
  const bool stopped = op.Stopped();
  op.End();
  // The box tells that the sequence has ended, not that each step succeeded: a step that failed
  // has already shown its own error.
  if (!stopped && finishedBox) ShowInfo(SvcText(kSvc_wzFinished));
}

void TSetupFlowTab::HaltFlowCircuit() {
  // Goes straight to the link without a long operation or a window, since the wait is limited to 3
  // seconds. StopButtonClick calls this when no wash holds the link.
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.HaltFlowCircuit(); }, {.seconds = 3}).Done())
    ShowError(SvcText(kSvc_FaileOrderCircleStr));
}

// ---- Simple command buttons ----------------------------------------------------

void TSetupFlowTab::Button3Click() {
  RunWash(QStringLiteral("The wash with power"), Button3->text(), [this](LongOperation& op) {
    ResetSamplerNeedle(instrument_, method_, op.StopSignal());
    // ResetSamplerNeedle may have come back because of the stop, and the wash must not be started
    // after it.
    if (op.Stopped()) return;
    // An exchange cut short by a stop is not Done either, so the stop is tested again before an
    // error is shown. The other washes use the same test.
    if (!op.Exchange([](LinkCommands& c) { return c.PowerOnWash(70); }, {.seconds = 70}).Done() && !op.Stopped())
      ShowError(SvcText(kSvc_FaileOrderOpenWashStr));
  }, false);
}

void TSetupFlowTab::Button2Click() {
  RunWash(QStringLiteral("The first washing"), Button2->text(), [](LongOperation& op) {
    // A failure here is shown but does not end the sequence; the wash below still runs unless a
    // stop was asked for.
    if (!op.Exchange([](LinkCommands& c) { return c.SetGasFlows(0, 0); }, {.seconds = 3}).Done() && !op.Stopped())
      ShowError(SvcText(kSvc_FaileCloseCarrierStr));
    if (op.Stopped()) return;
    if (!op.Exchange([](LinkCommands& c) { return c.FirstFlowTestWash(255); }, {.seconds = 255}).Done() &&
        !op.Stopped())
      ShowError(SvcText(kSvc_FaileFlowTestStr));
  });
}

void TSetupFlowTab::Button1Click() {
  RunWash(QStringLiteral("The waste drain"), Button1->text(), [this](LongOperation& op) {
    // The gas flows are set before the needle moves and the wash starts. The waits add up to 3 +
    // 30 + 5 = 38 seconds, with the needle's move on top.
    if (!op.Exchange([](LinkCommands& c) { return c.SetGasFlows(300, 600); }, {.seconds = 3}).Done() &&
        !op.Stopped())
      ShowError(SvcText(kSvc_FaileSetGasStr));
    if (op.Stopped()) return;
    ResetSamplerNeedle(instrument_, method_, op.StopSignal());
    if (op.Stopped()) return;
    if (!op.Exchange([](LinkCommands& c) { return c.MeasurementWash(30); }, {.seconds = 30}).Done() &&
        !op.Stopped())
      ShowError(SvcText(kSvc_FaileWashStr));
    // The waste drains on; a stop ends the wait.
    op.Pause(5000);
  });
}

void TSetupFlowTab::StopButtonClick() {
  // During a wash the link is the wash's: its wait ends now and the wash
  // halts the flow circuit.
  if (wash_) {
    // This click arrives while RunWash is still on the call stack, so it only asks for the stop
    // and returns, letting the steps unwind by themselves.
    wash_->Stop();
    return;
  }
  HaltFlowCircuit();
}

void TSetupFlowTab::Button7Click() {
  // Drives the opening, the closing and the safe state alike. The step text names the same four
  // valves and must follow any change here.
  static constexpr int kValves[] = {2, 4, 5, 8};
  // The valves stay open for a while; the window's Stop (or Esc) ends the
  // wait and closes them.
  LongOperation op(instrument_, &measurement_, QStringLiteral("The valve opening"));
  op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
  // One closing command per valve, handed over before the first valve is opened, so a stop halfway
  // through the opening already has the whole list.
  std::vector<LongOperation::SafeStep> closed;
  for (int valve : kValves)
    closed.push_back({QStringLiteral("valve %1 closed").arg(valve),
                      [valve](LinkCommands& c) { return c.SwitchValve(valve, 0); }});
  op.SetSafeState(std::move(closed));
  op.ShowStep(SvcText(kSvc_ValvesOpenStr));
  for (int valve : kValves) {
    if (!op.Exchange([valve](LinkCommands& c) { return c.SwitchValve(valve, 1); }, {.seconds = 3}).Done()) {
      if (!op.Stopped()) ShowError(SvcText(kSvc_FaileOrderOpenTimeStr));
      // Ends the opening but not the method. If valve 4 fails, valves 5 and 8 are not opened, yet
      // the pause and the closing below still follow for valve 2.
      break;
    }
  }
  op.Pause(kFlowValveOpenMs);
  for (int valve : kValves) {
    if (!op.Exchange([valve](LinkCommands& c) { return c.SwitchValve(valve, 0); }, {.seconds = 3}).Done()) {
      if (!op.Stopped()) ShowError(SvcText(kSvc_FaileOrderCloseStr));
      break;
    }
  }
}

void TSetupFlowTab::SetMVRzButtonClick() {
  // One exchange per valve, up to 11 x 3 = 33 seconds of waiting. A failure is shown with its
  // valve and the loop goes on, so one bad valve does not keep the others from being set.
  for (int n = 1; n <= 11; ++n) {
    const int state = OpenButtons[n - 1]->isChecked() ? 1 : 0;
    if (!instrument_.Link()
             .Exchange([n, state](LinkCommands& c) { return c.SwitchValve(n, state); }, {.seconds = 3})
             .Done())
      ShowError(QString::fromLatin1(kSvcValveOrdinals[n - 1]) + QString::fromLatin1(kSvcValveFailedSuffix));
  }
}

// ---- Washing volume --------------------------------------------------------------

void TSetupFlowTab::btnSXLClick() {
  const std::optional<long long> v = SvcInteger(edtSXL->text());
  if (!v) {
    SvcShowNotInteger(edtSXL->text());
    return;
  }
  // Checked on the wide value, before the cast: a huge number is refused here instead of being cut
  // down to one that looks valid.
  if (*v < 0 || *v > kFlowMaxWashVolume) {
    ShowError(SvcText(kSvc_OutOfRangeStr));
    return;
  }
  const int volume = static_cast<int>(*v);
  if (instrument_.Link().Exchange([volume](LinkCommands& c) { return c.SetWashVolume(volume); }, {.seconds = 3}).Done())
    ShowInfo(SvcText(kSvc_SetSuccessStr));
  else
    ShowError(SvcText(kSvc_SetFaileStr));
}

// ---- Motor speed, motor steps and the furnace zero point ------------------------

void TSetupFlowTab::FlowPathButtonClick() {
  // Keeps a second click from starting another send while this one is under way.
  FlowPathButton->setEnabled(false);
  {
    // The inner block ends the life of this object before the button is enabled again.
    WaitCursor hourglass;
    panels_.ShowBusy(SvcText(kSvc_SettingStr));
    // The result is not needed here, because ApplyMotorSpeed shows its own errors. It reports
    // failure by returning, so the busy text below is cleared in those cases too.
    ApplyMotorSpeed();
    panels_.ShowBusy(QString());
  }
  FlowPathButton->setEnabled(true);
}

bool TSetupFlowTab::ApplyMotorSpeed() {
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
    ShowMessageByCode(kFlowMsgCarrierLiquid);
    return false;
  }
  // 0 is clockwise and 1 anticlockwise, the same coding as in MicRzButtonClick.
  const int direction = ForewardRadioButton->isChecked() ? 0 : 1;
  const int s = static_cast<int>(*speed);
  // The instrument may not answer this command: only a frame that never
  // went out is a failure.
  const ExchangeResult r = instrument_.Link().Exchange(
      [motor, s, direction](LinkCommands& c) { return c.SetMotorSpeed(motor, s, direction); }, {.seconds = 3});
  if (SvcSendFailed(r)) {
    SvcErrorBox(kSvc_Command_error36);
    return false;
  }
  // An aborted exchange gives false without a box. A reply that merely stayed out gives true, as
  // the frame was sent.
  return r.error != LinkError::Aborted;
}

void TSetupFlowTab::MicRzButtonClick() {
  // Motor 0 is the general syringe pump, used when neither of the other buttons is checked. The
  // furnace takes its number from the shared constant, which is compared again below for the safe
  // state and the step count.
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
  // The upper bound is exclusive, unlike that of the washing volume: 599 passes and 600 does not.
  if (*steps <= 0 || *steps >= kFlowMaxSteps) {
    ShowError(SvcText(kSvc_ControlSpeedStr));
    return;
  }
  const int n = static_cast<int>(*steps);
  // Declared outside the block so that the result outlives the operation, which is gone before the
  // error box is shown or the steps are counted.
  bool done = false;
  {
    // A stop halts a syringe's pump; the furnace motor stays where it stood
    // and its steps are not counted.
    LongOperation op(instrument_, &measurement_, QStringLiteral("The motor step adjustment"));
    op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
    // The furnace entry carries a text and an empty command: there is nothing to send for it, only
    // something to report.
    if (motor == kServiceFurnaceMotor)
      op.SetSafeState({{QStringLiteral("the furnace height motor where the stop found it, its steps not counted"), {}}});
    else
      op.SetSafeState({LongOperation::FlowCircuitHalt()});
    op.ShowStep(SvcText(kSvc_MotorStepsStr));
    done = op.Exchange([motor, direction, n](LinkCommands& c) { return c.AdjustMotorSteps(motor, direction, n, 20); },
                       {.seconds = 20})
               .Done();
    // Leaves before the count at the end, so a stopped move does not change FurnaceZeroSteps.
    if (op.Stopped()) return;
  }
  if (!done) {
    ShowError(SvcText(kSvc_FaileSendStepStr));
    return;
  }
  // Only a confirmed move is counted. Anticlockwise 200 and then clockwise 50 gives 200 - 50 =
  // 150, which MicAppRzButtonClick later sends as one offset.
  if (motor == kServiceFurnaceMotor) FurnaceZeroSteps += direction == 1 ? n : -n;
}

void TSetupFlowTab::MicAppRzButtonClick() {
  const int32_t steps = FurnaceZeroSteps;
  // The frame takes magnitude and sign apart: 150 becomes 150 with sign 1, and -50 becomes 50 with
  // sign 0. The value is widened to 64 bits before it is negated, because the lowest 32-bit number
  // has no positive counterpart.
  const int magnitude = static_cast<int>(static_cast<uint16_t>(steps < 0 ? -int64_t(steps) : int64_t(steps)));
  // Zero counts as positive, so pressing OK without any move sends magnitude 0 with sign 1.
  const int sign = steps >= 0 ? 1 : 0;
  const bool sent =
      instrument_.Link()
          .Exchange([magnitude, sign](LinkCommands& c) { return c.SetFurnaceZeroOffset(magnitude, sign); },
                    {.seconds = 3})
          .Done();
  FurnaceZeroSteps = 0;
  if (!sent) ShowError(SvcText(kSvc_FaileOrderFurnaceZeroStr));
}

