#pragma once
// The modified flags of the setup page: one per parameter group; 1 = the
// next Apply sends (or checks) the group.  The page keeps them; the tabs
// whose controls belong to a group set its flag.
#include <array>
#include <cstdint>

namespace SetupChanges {

inline constexpr int kChangedMarkCount = 20;

// Index into the flags (flag n of the table of parameter groups is index
// n - 1).
enum ModifiedFlag : int {
  GasFlag = 0,             // carrier and shield gas
  LampCurrentsFlag = 1,    // six lamp currents
  FurnaceVoltageFlag = 2,  // brightness, atomizer temperature, high voltage
  StdRepeatFlag = 3,
  UnkRepeatFlag = 4,
  StdZeroRepeatFlag = 5,
  ManualIntervalFlag = 6,
  DelayTimeFlag = 7,
  ReadTimeFlag = 8,
  ReadModeFlag = 9,
  MeasureModeFlag = 10,
  AutoSaveFlag = 11,       // set only by the page's constructor
  BlankLimitFlag = 12,
  VolumesFlag = 13,        // work mode and volumes
  UnusedFlag15 = 14,       // nothing sets or reads it
  SamplingModeFlag = 15,
  BlankIntervalFlag = 16,
  UnusedFlag18 = 17,       // nothing sets or reads it
  CleaningFlag = 18,       // set only by the page's constructor
  FurnaceHeightFlag = 19,
};

using Marks = std::array<uint8_t, kChangedMarkCount>;

}  // namespace SetupChanges
