#pragma once
// The light paths of a double-beam reading: the reference light before the
// intake (the interference test's lamps on, the reference-light adjustment
// of the first standard, the capture of the reference points started), the
// reference points waited for and evaluated after the intake, and the
// sample light for the acquisition (the interference test's dark channels
// off).  A failed switch is shown and the reading goes on; reference points
// that did not come in time leave the reading spoiled.  GUI thread only; no
// widget.
#include <cstdint>

#include "core/SampleRecords.h"

class ProcedureSteps;

class LightPathSwitch {
 public:
  explicit LightPathSwitch(ProcedureSteps& steps) : steps_(steps) {}

  // Before the intake: the reference light, the first standard's
  // adjustment, the shaping restarted and the capture of the reference
  // points started.  False when the row ends here.
  bool ToReferenceLight(bool firstStandard);
  // After the intake: waits for `points` reference points, stops their
  // capture and stores their signals in the row's RefIF, then switches to
  // the sample light and restarts the shaping.  False when the row ends
  // here.
  bool MeasureReference(SAMPLE_PARAMS* row, int points);
  // Program milliseconds the reference-light points are waited for: the
  // reading time plus the time-outs of the intake.
  int64_t ReferenceWaitLimitMs() const;

 private:
  bool FirstStandardReferenceAdjustment();
  // Waits until the capture holds `points` points: on the ring's wake-up for
  // every stored point; false on Stop, the close, a lost link or the limit.
  bool WaitReferencePoints(int points);
  void ToSampleLight();

  ProcedureSteps& steps_;
};
