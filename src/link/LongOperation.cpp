/*
 * Puts the sends and waits of one operation under a single stop flag. Exchange, SendOnly and Pause
 * test the flag before they act, so the operation's code may run on after a stop and simply falls
 * through. Stop itself only records who asked, signals the wait under way and wakes the GUI
 * thread. The writing that a stop calls for is left to End, which the destructor calls too, while
 * the link is still held.
 */
#include "link/LongOperation.h"

#include <algorithm>

#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "foundation/ILongOperationView.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/RunLog.h"
#include "link/Instrument.h"

namespace {

// The longest slice of a pause: a stop is seen within it.
constexpr int64_t kPauseSliceMs = 100;

}  // namespace

LongOperation::SafeStep LongOperation::FlowCircuitHalt() {
  return {QStringLiteral("the flow circuit halted (pumps off, valves closed)"),
          [](LinkCommands& c) { return c.HaltFlowCircuit(); }};
}

LongOperation::LongOperation(Instrument& instrument, Measurement* measurement, QString name)
    : instrument_(instrument),
      measurement_(measurement),
      name_(std::move(name)),
      linkHeld_(instrument.Operations(), [this] { Stop(StopBy::Close); }) {
  if (measurement_) {
    // The old value is kept rather than assumed to be 0, so an operation begun while the polls are
    // already paused leaves them paused when it ends.
    keepAliveBefore_ = measurement_->KeepAlivePaused.load();
    measurement_->KeepAlivePaused = 1;
  }
  qCDebug(lcLink).noquote() << "long operation begins:" << name_;
}

LongOperation::~LongOperation() {
  // The order matters: End still shows its result in the view, and the polls come back only after
  // the safe state has been sent.
  End();
  view_.reset();
  if (measurement_) measurement_->KeepAlivePaused = keepAliveBefore_;
}

void LongOperation::SetView(std::unique_ptr<ILongOperationView> view) { view_ = std::move(view); }

void LongOperation::ShowStep(const QString& text) {
  if (view_ && !Stopped()) view_->ShowStep(text);
}

void LongOperation::ShowProgress(double fraction) {
  if (view_ && !Stopped()) view_->ShowProgress(fraction);
}

ExchangeResult LongOperation::Exchange(const TVtComm32::Sender& send, ExchangeTries how) {
  if (Stopped()) return {LinkError::Aborted};
  // Replaces any stop the caller put into `how`.
  how.stop = &stop_;
  return instrument_.Link().Exchange(send, how);
}

ExchangeResult LongOperation::SendOnly(const TVtComm32::Sender& send) {
  if (Stopped()) return {LinkError::Aborted};
  return instrument_.Link().SendOnly(send);
}

bool LongOperation::Pause(int64_t ms) {
  const int64_t until = Clock::TickCount() + std::max<int64_t>(0, ms);
  // Stop and time are looked at again before each slice: 250 ms is waited as 100, 100 and 50. Zero
  // or a negative time returns at once, still false after a stop.
  for (;;) {
    if (Stopped()) return false;
    const int64_t left = until - Clock::TickCount();
    if (left <= 0) return true;
    Clock::Delay(std::min(left, kPauseSliceMs));
  }
}

bool LongOperation::PauseWithProgress(int seconds) {
  for (int second = 0; second < seconds; ++second) {
    // Shows the part already over: 4 seconds give 0, 0.25, 0.5 and 0.75, then 1.0 after the last
    // wait.
    ShowProgress(double(second) / double(seconds));
    if (!Pause(1000)) return false;
  }
  ShowProgress(1.0);
  return true;
}

void LongOperation::Stop(StopBy by) {
  if (Stopped() || ended_ || by == StopBy::None) return;
  stoppedBy_ = by;
  stop_.Request();
  qCDebug(lcLink).noquote() << "long operation stopped:" << name_
                            << (by == StopBy::Close ? "(the program closes)" : "(Stop)");
  if (view_) view_->ShowStopping(QStringLiteral("%1: stopping...").arg(name_));
  // A wait of the GUI thread looks at the stop when its event pass returns.
  Clock::WakeGuiThread();
}

QString LongOperation::End() {
  if (ended_) return QString();
  // Set before the safe state is sent, so a Stop that comes during those exchanges is ignored and
  // a second End does nothing.
  ended_ = true;
  QString said;
  if (Stopped()) {
    QStringList left;
    // A step that fails is noted as not confirmed and the next ones are still sent.
    for (const SafeStep& step : safeState_) {
      if (!step.send) {
        left << step.what;
        continue;
      }
      // The safe state is sent whole: no stop cuts it.
      const bool done = instrument_.Link().Exchange(step.send, {.seconds = step.seconds}).Done();
      left << (done ? step.what : step.what + QStringLiteral(" (not confirmed)"));
    }
    said = QStringLiteral("%1 stopped.").arg(name_);
    if (!left.isEmpty()) said += QStringLiteral(" The instrument was left with: ") + left.join(QStringLiteral("; ")) +
                                 QLatin1Char('.');
    RunLog("%s", said.toUtf8().constData());
    qCDebug(lcLink).noquote() << said;
  }
  if (view_) view_->ShowEnded(said);
  if (Stopped() && stoppedBy_ == StopBy::Analyst && tellAfterStop_) ShowInfo(said);
  return said;
}
