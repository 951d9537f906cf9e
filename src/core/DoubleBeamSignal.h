#pragma once
// Double-beam evaluation of a reading: the signal from straight-line fits
// of the trace, and its corrections by the drift of the reference light, by
// pulling settled carrier blanks toward the stable blank and by pulling the
// repeat readings of a row toward its first reading.  Single-beam readings
// use none of it.
#include <atomic>
#include <cstdint>

#include "core/SampleRecords.h"

class Measurement;

// Settling state of the carrier blanks and the first reading of the current
// row (GUI thread only).
struct DoubleBeamState {
  bool BlankStable = false;   // cleared at the first standard's reference adjustment
  int StableBlankIndex = 0;   // carrier blank taken as the stable value
  double FirstReading[3] = {0, 0, 0};
  double FirstReference[3] = {0, 0, 0};
};

// One reading's signal per channel from its points (20 ms apart): a line
// fitted to the second half gives HalfSlope; below 0.7 the signal is the
// area under the line fitted to the whole reading, otherwise the sum of the
// points times 0.02.  Both through RoundValue.  No points: 0.
void DoubleBeamReadingSignal(Measurement& measurement, const TDoubleChannelDataList& points, double out[3]);

// What the corrections need to know of the reading besides its signals.
struct DoubleBeamReading {
  int ListType = 0;                       // run list type of the row
  double Reference[3] = {0, 0, 0};        // the row's reference signal
  double ReferenceLevel[3] = {0, 0, 0};   // reference level of the calibration (0: none yet)
  int PlannedReadings = 1;                // readings planned for the row
  bool FirstOfRow = true;                 // no reading of the row is in the repeat list yet
  bool Interference = false;              // the channel-interference window is shown
};

// Blank settling, then the drift correction or the pull toward the stable
// blank, then the pull of repeat readings, in place.  Carrier blanks are
// those of StdBlankList, the current one included.  Sets LastReference.
void CorrectDoubleBeamSignal(Measurement& measurement, const DoubleBeamReading& reading, double values[3]);

// The value of values[0..count-1] closest to `target`: the first value is
// taken and a later one replaces it only when strictly closer.
double ClosestChoice(double target, const double* values, int count);
