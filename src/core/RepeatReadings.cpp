#include "core/RepeatReadings.h"

#include <cmath>

#include "core/Calibration.h"
#include "core/Method.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"

namespace {
constexpr int kSlots = SAMPLE_PARAMS::kMaxReadings;

void ChannelReadings(const SAMPLE_PARAMS& s, int ch, int n, double* x) {
  for (int i = 0; i < n; ++i) x[i] = s.Reading[ch][i];
}
}  // namespace

int ShownReadingCount(const SAMPLE_PARAMS& s) {
  for (int i = 0; i < kSlots; ++i) {
    bool allZero = true;
    for (int ch = 0; ch < 3; ++ch)
      if (std::fabs(static_cast<double>(s.Reading[ch][i])) >= 0.00001) allZero = false;
    if (allZero) return i;
  }
  return kSlots;
}

int ReadingCountOf(const SAMPLE_PARAMS& s) {
  const int n = s.DataList ? s.DataList->Count() : 0;
  return n < kSlots ? n : kSlots;
}

void RecalcSpread(SAMPLE_PARAMS& s, int n) {
  if (n > kSlots) n = kSlots;
  for (int ch = 0; ch < 3; ++ch) {
    if (n < 2) {
      s.SD[ch] = 0.0f;
      s.RSD[ch] = 0.0f;
      continue;
    }
    double x[kSlots];
    ChannelReadings(s, ch, n, x);
    s.SD[ch] = static_cast<float>(StdDev(x, n));
    s.RSD[ch] = static_cast<float>(RSDPercent(x, n));
  }
}

void RecalcReadings(Method& method, SAMPLE_PARAMS& s) {
  const int n = ReadingCountOf(s);
  for (int ch = 0; ch < 3; ++ch) {
    double x[kSlots];
    ChannelReadings(s, ch, n, x);
    s.IF[ch] = static_cast<float>(RoundValue(Mean(x, n)));
    s.Conc[ch] = static_cast<float>(EvalCurve(method, ch, s.IF[ch]));
  }
  RecalcSpread(s, n);
}

int RemoveReading(SAMPLE_PARAMS& s, int r) {
  const int n = ReadingCountOf(s);
  if (r < 0 || r >= kSlots) return n;
  // The readings shown may outnumber the captures (older files): the shift
  // covers at least the removed slot.
  const int used = n > r + 1 ? n : r + 1;
  for (int ch = 0; ch < 3; ++ch) {
    for (int i = r; i + 1 < used; ++i) s.Reading[ch][i] = s.Reading[ch][i + 1];
    s.Reading[ch][used - 1] = 0.0f;
  }
  if (s.DataList && r < s.DataList->Count()) s.DataList->Delete(r);
  return ReadingCountOf(s);
}

int FindMinWindow(const std::vector<double>& values, int w, WindowStatistic statistic, int start) {
  const int m = static_cast<int>(values.size());
  double best = 0.0;
  for (int i = 0; i <= m - w; ++i) {
    const double v = statistic(values.data() + i, w);
    if (i == 0 || v < best) {
      best = v;
      start = i;
    }
  }
  return start;
}
