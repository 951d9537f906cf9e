/*
 * Carries out the exchanges, waits and furnace moves that the module tests share, and decides when
 * a failed command may count as a verdict. Such a failure waits in the context's pending list: the
 * next exchange without a link error confirms it, while a link found down discards it and marks
 * its test. Loops and multi-step helpers ask Stopped between steps, which also checks the link.
 */
#include "service/SelfCheckProcedure.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/AbortKey.h"
#include "foundation/Clock.h"
#include "core/Measurement.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

// The loss latches: once seen, Connected is not asked again, so a link that comes back does not
// revive the tests, and the pending failures are settled a single time.
bool SelfCheckProcedure::LinkLost() {
  if (!c_.linkLost && !c_.instrument.Connected()) {
    c_.linkLost = true;
    results().LinkLost = true;
    // What failed since the instrument last answered was the lost link.
    for (const SelfCheckContext::PendingFailure& p : c_.pendingFailures)
      if (results().Run[p.test] == SelfTestRun::Completed) results().Run[p.test] = SelfTestRun::LinkLost;
    c_.pendingFailures.clear();
  }
  return c_.linkLost;
}

bool SelfCheckProcedure::Stopped() { return c_.stop.Requested() || LinkLost(); }

ExchangeResult SelfCheckProcedure::Ask(const TVtComm32::Sender& send, int seconds) {
  const ExchangeResult r = c_.instrument.Link().Exchange(send, {.seconds = seconds, .stop = &c_.stop});
  if (r.error == LinkError::None) {
    // The list holds pointers to the callers' measured flags, so the results must stay in place
    // until the list is emptied here or in LinkLost.
    for (const SelfCheckContext::PendingFailure& p : c_.pendingFailures) *p.measured = true;
    c_.pendingFailures.clear();
  }
  LinkLost();
  return r;
}

ExchangeResult SelfCheckProcedure::SafeState(const TVtComm32::Sender& send, int seconds) {
  return c_.instrument.Link().Exchange(send, {.seconds = seconds});
}

void SelfCheckProcedure::FailureVerdict(bool& measured) {
  if (Stopped()) return;
  c_.pendingFailures.push_back({c_.test, &measured});
}

bool SelfCheckProcedure::StoppableDelay(int64_t ms) {
  // A delay of 2500 ms runs as 1000, 1000 and 500, so a stop is noticed after the current slice at
  // the latest.
  for (int64_t left = ms; left > 0 && !Stopped(); left -= 1000) Clock::Delay(std::min<int64_t>(left, 1000));
  return !Stopped();
}

void SelfCheckProcedure::ProgressSteps(SelfCheckBar bar, int steps, int stepValue, bool stoppable) {
  ClearAbortKey();
  for (int step = 0; step < steps && !(stoppable && Stopped()); ++step) {
    c_.view.SetProgress(bar, step * stepValue);
    QCoreApplication::processEvents();
    Clock::Delay(1000);
    if (CheckAbortKey(c_.measurement, VK_ESCAPE) || (stoppable && Stopped())) break;
  }
}

std::optional<bool> SelfCheckProcedure::SetMeasuringLampsAndVoltage() {
  // A failed lamp command does not skip the voltage command; false means at least one failed,
  // while nullopt means the test is ending and no verdict may be given.
  const bool lamps = Ask([](LinkCommands& c) { return c.SetLampCurrents(40, 40, 40, 40, 40, 40); }, 5).Done();
  if (Stopped()) return std::nullopt;
  const bool voltage = Ask([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); }, 3).Done();
  if (Stopped()) return std::nullopt;
  return lamps && voltage;
}

bool SelfCheckProcedure::MoveFurnace(float height, bool stopAtFailure) {
  const QString mm = QString::number(double(height), 'f', 1);
  const bool set = Ask([height](LinkCommands& c) { return c.SetFurnaceHeight(height); }, 3).Done();
  if (Stopped()) return false;
  // Without stopAtFailure the move is still sent after a failed set, but the result stays false.
  if (!set && stopAtFailure) return false;
  // The move takes its time; a stop cuts its wait and the furnace is not
  // moved again.
  const bool moved = Ask([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, 200).Done();
  // A lost link leaves no note here, nor does a move that was answered before the stop.
  if (c_.stop.Requested() && !moved)
    NoteLeft(height == 8.0f ? QStringLiteral("the furnace was on its way to 8.0 mm")
                            : QStringLiteral("the furnace was on its way to %1 mm and was not moved back to 8.0 mm").arg(mm));
  return set && moved;
}

void SelfCheckProcedure::NoteLeft(const QString& text) {
  QString& note = results().StopNote;
  if (!note.isEmpty()) note += QStringLiteral("; ");
  note += text;
}

FreshReadings SelfCheckProcedure::Readings() const { return FreshReadings(c_.instrument, &c_.measurement.Live()); }

void SelfCheckProcedure::ShowUnread(SelfCheckPane pane) {
  if (Stopped()) return;
  view().SetText(pane, SelfCheck::NoNewReadingText());
  view().ShowPane(pane);
}
