#pragma once
// The zero standard: when the first standard has concentration 0 on the
// first channel of the channel configuration, it is the origin of the
// calibration.  Its signal is 0 and every other standard's signal is the
// rounded mean of its own readings less the mean of the zero standard's
// readings.
#include <cstdint>

// Channel whose concentration decides the zero standard: configurations 1
// (B) and 5 (B+C) channel B, configuration 2 (C) channel C, any other A.
int ZeroStandardChannel(int channelConfig);

// True when StdList has a first standard whose concentration on the
// deciding channel is exactly 0 and which holds at least one capture.  A
// first standard of concentration 0 without captures has no readings to
// take the origin from: no correction is made then.
bool HasZeroStandard();

// Applies the rule on the channels whose flag is set in `channels` (all
// three when null): the zero standard's signal becomes 0, every other
// standard with captures gets RoundValue(mean of its readings over its
// captures) - mean of the zero standard's readings over its captures.
// Derived from the readings each time, so it may run any number of times.
// Without a zero standard nothing changes.  Returns whether it applied.
bool ApplyZeroStandardRule(const uint8_t* channels = nullptr);
