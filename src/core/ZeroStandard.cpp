#include "core/ZeroStandard.h"

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"

int FirstChannelOfConfig(int config) {
  switch (config) {
    case 1: case 5: return 1;
    case 2: return 2;
    default: return 0;
  }
}

bool HasZeroStandard(Method& method, Measurement& measurement) {
  if (measurement.StdList.Count() == 0) return false;
  return measurement.StdList.GetItems(0)->Conc[FirstChannelOfConfig(method.ChannelParams.ChannelConfig)] == 0.0f;
}

namespace {

int Captures(const SAMPLE_PARAMS& s) {
  const int n = s.DataList ? s.DataList->Count() : 0;
  return n < SAMPLE_PARAMS::kMaxReadings ? n : SAMPLE_PARAMS::kMaxReadings;
}

}  // namespace

double CaptureMeanReading(const SAMPLE_PARAMS& s, int ch) {
  double x[SAMPLE_PARAMS::kMaxReadings];
  const int n = Captures(s);
  for (int i = 0; i < n; ++i) x[i] = s.Reading[ch][i];
  return Mean(x, n);
}

void ApplyZeroStandardRule(Method& method, Measurement& measurement) {
  TSampleList& stdList = measurement.StdList;
  for (int i = 0; i < stdList.Count(); ++i) {
    SAMPLE_PARAMS* s = stdList.GetItems(i);
    if (!s->Measured) continue;
    for (int ch = 0; ch < 3; ++ch) s->IF[ch] = static_cast<float>(RoundValue(CaptureMeanReading(*s, ch)));
  }
  if (!HasZeroStandard(method, measurement)) return;
  SAMPLE_PARAMS* zero = stdList.GetItems(0);
  if (Captures(*zero) == 0) return;
  double offset[3];
  for (int ch = 0; ch < 3; ++ch) offset[ch] = CaptureMeanReading(*zero, ch);
  for (int ch = 0; ch < 3; ++ch) zero->IF[ch] = 0.0f;
  for (int i = 1; i < stdList.Count(); ++i) {
    SAMPLE_PARAMS* s = stdList.GetItems(i);
    if (!s->Measured) continue;
    for (int ch = 0; ch < 3; ++ch) s->IF[ch] = static_cast<float>(s->IF[ch] - offset[ch]);
  }
}
