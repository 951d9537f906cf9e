#include "core/ZeroStandard.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"

namespace {
int CaptureCount(const SAMPLE_PARAMS& s) {
  const int n = s.DataList ? s.DataList->Count() : 0;
  return std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
}

double ReadingMean(const SAMPLE_PARAMS& s, int channel, int n) {
  double values[SAMPLE_PARAMS::kMaxReadings];
  n = std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
  for (int i = 0; i < n; ++i) values[i] = s.Reading[channel][i];
  return Mean(values, n);
}
}  // namespace

int ZeroStandardChannel(int channelConfig) {
  switch (channelConfig) {
    case 1:
    case 5:
      return 1;
    case 2:
      return 2;
    default:
      return 0;
  }
}

bool HasZeroStandard() {
  if (!StdList || StdList->Count() == 0) return false;
  const SAMPLE_PARAMS* zero = StdList->GetItems(0);
  return zero->Conc[ZeroStandardChannel(ChannelParams.ChannelConfig)] == 0.0f && CaptureCount(*zero) > 0;
}

bool ApplyZeroStandardRule(const uint8_t* channels) {
  if (!HasZeroStandard()) return false;
  SAMPLE_PARAMS* zero = StdList->GetItems(0);
  const int zeroCount = CaptureCount(*zero);
  for (int c = 0; c < 3; ++c) {
    if (channels && !channels[c]) continue;
    const double origin = ReadingMean(*zero, c, zeroCount);
    zero->IF[c] = 0.0f;
    for (int i = 1; i < StdList->Count(); ++i) {
      SAMPLE_PARAMS* s = StdList->GetItems(i);
      const int n = CaptureCount(*s);
      if (n == 0) continue;
      s->IF[c] = static_cast<float>(RoundValue(ReadingMean(*s, c, n)) - origin);
    }
  }
  return true;
}
