#pragma once
// The base of the self-diagnosis procedures: their context and the waits
// and exchanges they share.  Every exchange goes to the context's
// Instrument's link and waits once: no re-send.  No widgets: the pages are reached through ISelfCheckView.
// GUI thread only.
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "link/TVtComm32.h"
#include "service/ISelfCheckView.h"
#include "service/SelfCheckContext.h"
#include "service/SelfCheckRecord.h"

class SelfCheckProcedure {
 protected:
  explicit SelfCheckProcedure(SelfCheckContext& context) : c_(context) {}

  bool Stopped() const { return c_.stopTests; }
  // Delay of `ms` in one-second slices; false (at once) when Stop was
  // pressed.
  bool StoppableDelay(int64_t ms);
  // `steps` one-second steps with `bar` at step * `stepValue`; Esc ends them
  // early, and so does Stop when `stoppable`.
  void ProgressSteps(SelfCheckBar bar, int steps, int stepValue, bool stoppable);
  // The lamp currents at 40 mA and the high voltage at 280 V (furnace set
  // point 200): true when both were answered; nothing when Stop was pressed
  // after either command.
  std::optional<bool> SetMeasuringLampsAndVoltage();
  // Moves the furnace to `height` mm (set, then adjust); true when every
  // command was answered.  With `stopAtFailure` the move is not asked for
  // once the height could not be set.
  bool MoveFurnace(float height, bool stopAtFailure);

  SelfCheckContext& c_;
  SelfCheckRecord& record() { return c_.record; }
  SELF_TEST_RESULTS& results() { return c_.record.Results; }
  ISelfCheckView& view() { return c_.view; }
};
