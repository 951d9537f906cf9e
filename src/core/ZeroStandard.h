#pragma once
// The zero standard: when the first standard of StdList has the
// concentration 0 on the first channel of the channel configuration, it is
// the origin of the calibration.  Its signal is held at 0 on every channel
// and the mean of its readings (as many as it holds captures) is taken off
// every other standard's signal on the same channel.
#include "core/SampleRecords.h"

class Measurement;
class Method;

// The first channel of channel configuration `config`: A for 0, 3, 4 and 6,
// B for 1 and 5, C for 2; A for any other value.
int FirstChannelOfConfig(int config);

// True when StdList has a first standard whose concentration on the first
// channel of the current configuration is exactly 0.
bool HasZeroStandard(Method& method, Measurement& measurement);

// The mean of the first `n` readings of `s` on channel `ch`, n being the
// number of captures `s` holds; 0 without captures.
double CaptureMeanReading(const SAMPLE_PARAMS& s, int ch);

// Derives the signal of every measured standard from its remaining readings
// as the run does: the rounded mean of its readings; with a zero standard
// that holds captures, the zero standard gets 0 and every other measured
// standard loses the mean of the zero standard's readings.  A zero standard
// without captures gives no correction.  Concentrations are not touched.
void ApplyZeroStandardRule(Method& method, Measurement& measurement);
