#pragma once
// The liquid and light cycle of a reading after the intake: the stirring
// (generation 3: the injector valve), the push, the delay, the collection
// of the reading's live points, the end of the push, the stirring off and
// the wash.  The link stays the procedure's from the push until the end of
// the push was waited for (`hold`), so no other exchange takes the push's
// reply.  GUI thread only; no widget.
#include <cstdint>
#include <optional>

#include "core/SampleRecords.h"
#include "link/TVtComm32.h"

class ProcedureSteps;

class ReadingAcquisition {
 public:
  using LinkHold = std::optional<TVtComm32::ExchangeHold>;

  explicit ReadingAcquisition(ProcedureSteps& steps) : steps_(steps) {}

  // Each step returns false when the row ends here.
  bool StartStirring();
  // The push (`hold` takes the link), the reading flag set, then the delay.
  bool PushAndDelay(LinkHold& hold);
  // `n` live points from the end of the delay into `points`; a lost link or
  // no points end the run with a box.
  bool Collect(TDoubleChannelDataList& points, int n);
  // Waits for the end of the push and gives the link back; when it did not
  // come, a reading that was stored is taken back.
  bool EndPush(LinkHold& hold, const SAMPLE_PARAMS* row);
  bool StopStirring();
  bool Wash();

  // Waits the whole seconds of DelayTime; true shows the reading (LiveAcquisition::ShowReading).  False when
  // the run was stopped meanwhile.  The acquisition begins at the end of the
  // delay (delayEnd_) however late this thread gets past it: the shaping
  // restarts with the first point from then on, and the acquisition takes
  // the points from then on.  The delay counts from `pushedAt` (the tick
  // just before the push was written) when given, else from now.
  bool WaitDelayTime(int64_t pushedAt = -1);
  // Program milliseconds an acquisition waits for a point before it takes
  // the link for lost: the reading time plus a margin.
  int64_t SilenceLimitMs() const;

 private:
  ProcedureSteps& steps_;
  // Program tick at which the last delay ended.
  int64_t delayEnd_ = -1;
};
