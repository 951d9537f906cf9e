#pragma once
// The repeat readings of a row: how many the repeat list shows, removing
// one, recomputing the row from the ones left, and the search for the
// window of consecutive readings with the smallest spread.
#include <vector>

#include "core/SampleRecords.h"

class Method;

// The readings the repeat list shows: index 0, 1, ... up to the first index
// whose three readings (A, B, C) are all below 0.00001 in magnitude.
int ShownReadingCount(const SAMPLE_PARAMS& s);

// The number of readings the row has: its captures (at most 20).
int ReadingCountOf(const SAMPLE_PARAMS& s);

// SD and RSD of every channel over the first n readings; both 0 when n < 2.
void RecalcSpread(SAMPLE_PARAMS& s, int n);

// Signal (rounded mean), concentration (from the curve), SD and RSD of
// every channel from the row's readings.
void RecalcReadings(Method& method, SAMPLE_PARAMS& s);

// Removes reading r on every channel: the readings after it move down one
// place and the last of the former ones becomes 0; capture r is deleted.
// Returns the number of readings left.  An r outside 0..19 changes nothing.
int RemoveReading(SAMPLE_PARAMS& s, int r);

// The statistic of a window (StdDev or RSDPercent of core/Statistics.h).
using WindowStatistic = double (*)(const double* x, int n);

// The first index of the window of `w` consecutive values with the
// smallest statistic.  Every window is examined, starts 0 .. m - w (the one
// ending at the last value too); ties keep the earlier start.  With m < w
// there is no window and `start` is returned.
int FindMinWindow(const std::vector<double>& values, int w, WindowStatistic statistic, int start);
