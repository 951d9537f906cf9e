#include "shell/CloseSequence.h"

#include <QFileInfo>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "foundation/LogCategories.h"
#include "link/Instrument.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "measure/TSampleForm.h"
#include "foundation/RunLog.h"
#include "widgets/TLongOperationForm.h"

namespace {

constexpr int kExitQuestion = 27;
constexpr char _WhetherWashStr[] = "Wash before exit?";
constexpr char _WashingStr[] = "Cleaning In the process of...";
constexpr char _OneWashProcessStr[] = "1st Washing process....";
constexpr char _SecondWashProcessStr[] = "2nd Washing process....";
constexpr char _CloseMachineStr[] = "Wash with power off...";
constexpr char _FaileCloseStr[] = "Stop temperature control fail!";
constexpr char _FaileWashStr[] = "Cleaning in the measurement process fail!";
constexpr char _FaileCloseCarrierStr[] = "Switch off the carrier gas fail!";
constexpr char _FaileFlowTestStr[] = "1st washing process after Flow test fail!";
constexpr char _FaileSetGasStr[] = "Failed to set the carrier gas\uFF01";
constexpr char _SecondFlaileFlowTestStr[] = "2nd washing process after Flow test fail ";
constexpr char _FaileOrderCloseWashStr[] = "Failed to send washing with power off!";
constexpr char _FaileOrderSetStr[] = "9, valve setting command sending failed";
constexpr char kCleaningLog[] = "关机清洗 %s";

constexpr char kEndLine[] = "*************************End***************************";
constexpr char kTemporaryExtension[] = "tmp";

// Clears a flag when the scope ends, whichever way it ends.
class InProgressMark {
 public:
  explicit InProgressMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~InProgressMark() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

CloseSequence::CloseSequence(Instrument& instrument, Measurement& measurement, Session& session, ICloseHost* host)
    : instrument_(instrument), host_(host ? host : &defaultHost_), measurement_(measurement), session_(session) {}

TVtComm32& CloseSequence::Link() const { return instrument_.Link(); }

template <typename Send>
bool CloseSequence::Step(LongOperation& operation, Send send, int seconds, const char* failText) {
  const ExchangeResult result = operation.Exchange(send, {.seconds = seconds});
  // A stop is no failure of the step.
  if (!result.Done() && !operation.Stopped() && failText && *failText) RunLog(kCleaningLog, failText);
  return result.Done();
}

bool CloseSequence::RewriteNeeded() {
  if (host_->SampleResultsSaved() || !host_->SampleRewriteAllowed()) return false;
  const QString name = host_->SampleDataFileName();
  if (name.isEmpty()) return false;
  return QFileInfo(name).suffix().compare(QLatin1String(kTemporaryExtension), Qt::CaseInsensitive) != 0;
}

QString CloseSequence::NoWashWarningText() {
  return QStringLiteral("Without the washing (No) the gas, the high voltage and the lamps stay on.");
}

QString CloseSequence::WashQuestionText() {
  return QString::fromUtf8(_WhetherWashStr) + QLatin1Char('\n') + NoWashWarningText();
}

bool CloseSequence::AskQuestions() {
  // Unsaved results (new, restored or not rewritten) are never dropped
  // without asking.
  return ShowMessageByCode(kExitQuestion) == IDOK && host_->ConfirmDropResults();
}

bool CloseSequence::AskToClose() {
  if (inProgress_) return false;
  if (confirmed_ || questionsAnswered_) return true;
  InProgressMark mark(inProgress_);
  // As at every close attempt, the results of a named data file are
  // written first.
  if (RewriteNeeded()) host_->WriteSampleDataFile();
  questionsAnswered_ = AskQuestions();
  if (questionsAnswered_)
    session_.ExitRequested = true;
  else
    qCDebug(lcShell) << "close cancelled: the instrument operation goes on";
  return questionsAnswered_;
}

bool CloseSequence::CloseQuery() {
  // The cleaning below keeps the event loop running; a second close request
  // meanwhile must not abort its waits or run the sequence again.
  if (inProgress_) return false;
  // Once the exit was confirmed, later requests (queued while it ran) find
  // the close decided.
  if (confirmed_) return true;
  InProgressMark mark(inProgress_);

  session_.ExitRequested = true;
  // A poll the keep-alive thread had begun ends before the stop command:
  // the stop is the last thing the instrument hears.
  host_->QuietKeepAlive();
  {
    // While the close runs the watchdog asks nothing; a wait that runs
    // (this close came from inside it) ends as aborted, never as confirmed.
    TVtComm32& link = Link();
    link.SetClosing(true);
    link.Abort();
    link.StopAll();
  }
  measurement_.StopMeasuring();
  host_->RequestSampleStop();

  // Results of a named data file are kept up to date at every close
  // attempt; a failed rewrite leaves them unsaved, for the question below.
  if (RewriteNeeded()) host_->WriteSampleDataFile();

  bool canClose = questionsAnswered_ || AskQuestions();
  if (canClose && host_->SampleResultsSaved()) host_->ForgetEmergencyCopy();
  if (canClose) {
    host_->StopKeepAlive();
    if (instrument_.Status().InstrumentGeneration.load() != 3) {
      // The question itself says what No leaves running.
      const int wash = PresentMessage(WashQuestionText(), QString::fromUtf8(_Prompt), MB_YESNO | MB_ICONQUESTION);
      if (wash == IDYES) {
        host_->DisableTestTimer();
        if (instrument_.Connected()) PowerOffCleaning();
      }
    }
  }

  if (!canClose) {
    session_.ExitRequested = false;
    // The program goes on: the watchdog watches the link again.
    Link().SetClosing(false);
  }
  qCDebug(lcShell) << (canClose ? "close confirmed: the instrument link is given up" : "close cancelled");
  RunLog(kEndLine);
  confirmed_ = canClose;
  return canClose;
}

void CloseSequence::PowerOffCleaning() {
  // About nine minutes as one long operation: Stop, Esc or the window's
  // close end the step under way at once and skip the rest; the flow
  // circuit is halted and the gases switched off, and the program ends.
  LongOperation operation(instrument_, &measurement_, QStringLiteral("The wash before exit"));
  operation.SetTellAfterStop(false);
  operation.SetSafeState({LongOperation::FlowCircuitHalt(),
                          {QStringLiteral("the gases off"), [](LinkCommands& c) { return c.SetGasFlows(0, 0); }}});
  const ExchangeStop* stop = operation.StopSignal();
  const auto needle = [this, &operation, stop] {
    if (!operation.Stopped()) host_->ResetSamplerNeedle(stop);
  };

  Step(operation, [](LinkCommands& c) { return c.IgniteOff(); }, 3, nullptr);
  Step(operation, [](LinkCommands& c) { return c.HeaterOff(); }, 3, nullptr);

  auto window = std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); });
  notice_ = window.get();
  operation.SetView(std::move(window));
  operation.ShowStep(QString::fromUtf8(_WashingStr));

  Step(operation, [](LinkCommands& c) { return c.HeaterOff(); }, 3, _FaileCloseStr);
  needle();
  Step(operation, [](LinkCommands& c) { return c.MeasurementWash(30); }, 30, _FaileWashStr);
  operation.Pause(5000);
  Step(operation, [](LinkCommands& c) { return c.SetGasFlows(0, 0); }, 3, _FaileCloseCarrierStr);
  operation.ShowStep(QString::fromUtf8(_OneWashProcessStr));
  Step(operation, [](LinkCommands& c) { return c.FirstFlowTestWash(255); }, 255, _FaileFlowTestStr);
  Step(operation, [](LinkCommands& c) { return c.SetGasFlows(300, 600); }, 3, _FaileSetGasStr);
  operation.ShowStep(QString::fromUtf8(_SecondWashProcessStr));
  needle();
  Step(operation, [](LinkCommands& c) { return c.SecondFlowTestWash(120); }, 120, _SecondFlaileFlowTestStr);
  operation.Pause(5000);
  operation.ShowStep(QString::fromUtf8(_CloseMachineStr));
  needle();
  Step(operation, [](LinkCommands& c) { return c.PowerOffWash(80); }, 80, _FaileOrderCloseWashStr);
  Step(operation, [](LinkCommands& c) { return c.SwitchValve(9, 0); }, 3, _FaileOrderSetStr);
  Step(operation, [](LinkCommands& c) { return c.SetGasFlows(600, 600); }, 3, _FaileSetGasStr);
  operation.Pause(30000);
  Step(operation, [](LinkCommands& c) { return c.SetGasFlows(0, 0); }, 3, _FaileCloseCarrierStr);

  operation.End();
  notice_ = nullptr;
}
