#pragma once
// Reduction of a capture of live points to one signal per channel, the
// rounding of signals, and a small number formatter.
//
// A signal triple is three doubles, channels A, B, C.  Every reduction of an
// empty capture gives 0, 0, 0.
#include <QString>

#include "core/SampleRecords.h"

class Method;
class Session;

// Seconds between two live points: the weight of one point in the peak area.
inline constexpr double kLivePointSeconds = 0.02;

// Per channel the sum over all points of value * 0.02.
void ComputeAreaSignal(const TDoubleChannelDataList& capture, double out[3]);
// Per channel the largest value of the capture.
void ComputeHeightSignal(const TDoubleChannelDataList& capture, double out[3]);
// Per channel the sum of the values divided by the number of points.
void ComputeMeanSignal(const TDoubleChannelDataList& capture, double out[3]);

// The method's reduction (read mode 1 height, 0 area, anything else mean),
// times ExpandFactor in debug mode, each value through RoundValue.  Also
// called from the light-monitoring thread: it reads the settings only.
void ComputeChannelSignals(Method& method, Session& session, const TDoubleChannelDataList& capture, double out[3]);

// Truncates x to ten-thousandths (toward zero), then rounds that to
// hundredths, halves away from zero: 1.23499 -> 1.23, 1.23999 -> 1.24,
// 1.235 -> 1.24.  Works on a 64-bit count, so large area signals keep their
// value.  A value that is not finite, or too large for the count, is
// returned unchanged.
double RoundValue(double x);

// decimals != 0: the value printed with "%.<decimals>f"; decimals == 0: the
// value truncated toward zero and printed as an integer.
QString FormatNumber(double value, int decimals);
