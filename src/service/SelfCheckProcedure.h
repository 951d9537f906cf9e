#pragma once
// The base of the self-diagnosis procedures: their context and the waits
// and exchanges they share.  Every exchange goes to the context's
// Instrument's link and waits once: no re-send.  A test's own exchanges
// (Ask) are cut by Stop; the safe state it sends after a stop (SafeState)
// is not.  No widgets: the pages are reached through ISelfCheckView.
// GUI thread only.
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "foundation/Clock.h"
#include "link/FreshReadings.h"
#include "link/TVtComm32.h"
#include "service/ISelfCheckView.h"
#include "service/SelfCheckContext.h"
#include "service/SelfCheckRecord.h"

class SelfCheckProcedure {
 protected:
  explicit SelfCheckProcedure(SelfCheckContext& context) : c_(context) {}

  // The running test is to end: Stop was pressed or the link was lost.
  bool Stopped();
  // The link was found down during the module tests (checked now).
  bool LinkLost();
  // One exchange of the test, cut at once by Stop.  A reply (any status)
  // shows the instrument was there: it confirms the failure verdicts taken
  // before it.
  ExchangeResult Ask(const TVtComm32::Sender& send, int seconds);
  // One exchange of the safe state after a stop: Stop does not cut it.
  ExchangeResult SafeState(const TVtComm32::Sender& send, int seconds);
  // The verdict of an item whose command failed: it stands ("Abnormal")
  // once the instrument answers again; when the link is lost meanwhile the
  // item counts as not read.  Nothing after a stop or with the link down.
  void FailureVerdict(bool& measured);
  // Delay of `ms` in one-second slices; false (at once) when the test is
  // to end.
  bool StoppableDelay(int64_t ms);
  // `steps` one-second steps with `bar` at step * `stepValue`; Esc ends them
  // early, and so does the end of the test when `stoppable`.
  void ProgressSteps(SelfCheckBar bar, int steps, int stepValue, bool stoppable);
  // The lamp currents at 40 mA and the high voltage at 280 V (furnace set
  // point 200): true when both were answered; nothing when the test is to
  // end after either command.
  std::optional<bool> SetMeasuringLampsAndVoltage();
  // Moves the furnace to `height` mm (set, then adjust); true when every
  // command was answered.  With `stopAtFailure` the move is not asked for
  // once the height could not be set.  A stop notes where the furnace was
  // left.
  bool MoveFurnace(float height, bool stopAtFailure);
  // Notes, for the report, where a stop left something it did not put back.
  void NoteLeft(const QString& text);

  // The instrument's values, each taken only when it came after a moment
  // the check noted (before its own command): a check never judges a value
  // older than its question.
  FreshReadings Readings() const;
  // The reading `get` gives (from FreshReadings, newer than the check's
  // moment), waited for up to kFreshWaitMs of program time in short slices
  // when none has come yet: the instrument sends its read-backs about once
  // a second.  None when none came or the test is to end.
  static constexpr int64_t kFreshWaitMs = 2500;
  template <class Get>
  auto AwaitFresh(const Get& get) -> decltype(get()) {
    for (int64_t waited = 0;; waited += kFreshSliceMs) {
      if (Stopped()) return std::nullopt;
      if (auto value = get()) return value;
      if (waited >= kFreshWaitMs) return std::nullopt;
      Clock::Delay(kFreshSliceMs);
    }
  }
  // An item answered but not read again since its command: says so on its
  // pane (nothing when the test is to end: the lost link or the stop then
  // says why).
  void ShowUnread(SelfCheckPane pane);

  static constexpr int64_t kFreshSliceMs = 250;
  SelfCheckContext& c_;
  SelfCheckRecord& record() { return c_.record; }
  SELF_TEST_RESULTS& results() { return c_.record.Results; }
  ISelfCheckView& view() { return c_.view; }
};
