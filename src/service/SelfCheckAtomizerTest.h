#pragma once
// Module test 2, atomizer: the temperature with the heating off and on,
// the 100 and 200 degree holds (half an hour each) and the furnace-height
// motor.  Whatever ends it, the heater is switched off.
#include <cstdint>
#include <optional>

#include "service/SelfCheckProcedure.h"

class SelfCheckAtomizerTest : SelfCheckProcedure {
 public:
  explicit SelfCheckAtomizerTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();
  // The verdict of a 100 or 200 degree hold: the mean of entries 28..30
  // (integer division) lies within 5 degrees of the set point.
  static bool HoldReached(const int32_t* temperatures, int setPoint);

 private:
  // The heating checks: 60 one-second steps, Esc ends them early.
  void HeatWait();
  // A temperature read back after now (none: none came, or the test ends).
  std::optional<uint16_t> StartTemperature();
  // A temperature hold curve of 60 samples 30 s apart (fewer when Stop or
  // a lost link ends it; `count` says how many); `measured` once the
  // verdict `ok` was taken.  False when a command failed or Stop came before
  // the heater was on.  Each sample comes from a read-back newer than the
  // one before (the first newer than the set point's command); when one
  // does not come the curve ends there, `unread` when before the verdict.
  bool HoldCurve(int setPoint, int32_t* temperatures, int* count, SelfCheckSeries series, bool* ok, bool* measured,
                 bool* unread);
};
