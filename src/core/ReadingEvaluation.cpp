#include "core/ReadingEvaluation.h"

#include <algorithm>
#include <cmath>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "core/ZeroStandard.h"

namespace {
bool Holds(const TSampleList& list, const SAMPLE_PARAMS* row) { return row && list.IndexOf(row) >= 0; }

double ReadingMean(const SAMPLE_PARAMS& s, int channel, int n) {
  double values[SAMPLE_PARAMS::kMaxReadings];
  n = std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
  for (int i = 0; i < n; ++i) values[i] = s.Reading[channel][i];
  return Mean(values, n);
}

int CaptureCount(const SAMPLE_PARAMS& s) { return s.DataList ? s.DataList->Count() : 0; }
}  // namespace

int ListTypeOf(Measurement& measurement, const SAMPLE_PARAMS* row) {
  if (Holds(measurement.StdBlankList, row)) return ListCarrierBlank;
  if (Holds(measurement.StdList, row)) return ListStandard;
  if (Holds(measurement.UnkBlankList, row)) return ListSampleBlank;
  if (Holds(measurement.UnkList, row)) return ListSample;
  return -1;
}

bool ChannelInUse(Measurement& measurement, int c) {
  return c >= 0 && c < 3 && ((measurement.LampChannelMask >> c) & 1) != 0;
}

int NewestStableBlankPair(Method& method, Measurement& measurement) {
  const TSampleList& blanks = measurement.StdBlankList;
  const int count = blanks.Count();
  for (int j = count - 1; j >= 1; --j) {
    const SAMPLE_PARAMS* a = blanks.GetItems(j);
    const SAMPLE_PARAMS* b = blanks.GetItems(j - 1);
    bool stable = true;
    for (int c = 0; c < 3 && stable; ++c)
      if (ChannelInUse(measurement, c) && std::fabs(double(a->IF[c]) - double(b->IF[c])) > method.MeasureParams.BlankLimit)
        stable = false;
    if (stable) return j;
  }
  return -1;
}

void SubtractCarrierBlank(Method& method, Measurement& measurement, int listType, double values[3],
                          const TDoubleChannelDataList& blankReadings) {
  if (listType == ListCarrierBlank) return;
  const int j = NewestStableBlankPair(method, measurement);
  if (j < 0) return;
  const SAMPLE_PARAMS* a = measurement.StdBlankList.GetItems(j);
  const SAMPLE_PARAMS* b = measurement.StdBlankList.GetItems(j - 1);
  const int n = blankReadings.Count();
  const bool fromReadings = measurement.DoubleBeamMode.load() != 0 && n >= 2;
  for (int c = 0; c < 3; ++c) {
    const double blank = fromReadings
                             ? (double(blankReadings.GetItems(n - 1)->Get(c)) + blankReadings.GetItems(n - 2)->Get(c)) / 2
                             : (double(a->IF[c]) + double(b->IF[c])) / 2;
    values[c] -= blank;
  }
}

void ScaleLowSignals(Measurement& measurement, int listType, double values[3]) {
  if (listType != ListStandard && listType != ListSample) return;
  const bool doubleBeam = measurement.DoubleBeamMode.load() != 0;
  if (doubleBeam && listType == ListSample) return;
  const double limit = doubleBeam ? 30.0 : 20.0;
  for (int c = 0; c < 3; ++c)
    if (values[c] < limit) values[c] *= 0.2;
}

void ComputeSampleResult(Method& method, Measurement& measurement, SAMPLE_PARAMS* row, int n,
                         const uint8_t* channels) {
  if (!row) return;
  n = std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
  const int type = ListTypeOf(measurement, row);
  for (int c = 0; c < 3; ++c) {
    if (channels && !channels[c]) continue;
    row->IF[c] = static_cast<float>(RoundValue(ReadingMean(*row, c, n)));
  }
  row->Measured = 1;
  if (type == ListStandard) ApplyZeroStandardRule(method, measurement);
  if (type == ListSample) {
    if (channels) {
      // Only the replaced channels take the blanks and the curve again.
      const float keptIf[3] = {row->IF[0], row->IF[1], row->IF[2]};
      const float keptConc[3] = {row->Conc[0], row->Conc[1], row->Conc[2]};
      DeductSampleBlank(method, measurement, row);
      for (int c = 0; c < 3; ++c) {
        if (channels[c]) continue;
        row->IF[c] = keptIf[c];
        row->Conc[c] = keptConc[c];
      }
    } else {
      DeductSampleBlank(method, measurement, row);
    }
  }
  row->Measured = 1;
  emit measurement.ResultsChanged();
}

void RecalcSamplesWithAllBlanks(Method& method, Measurement& measurement) {
  TSampleList& blankList = measurement.UnkBlankList;
  const int blanks = blankList.Count();
  const int lastBlankKey = blanks > 0 ? blankList.GetLast()->SeqNo : -1;
  bool changed = false;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) {
    SAMPLE_PARAMS* s = measurement.UnkList.GetItems(i);
    if (!s->Measured || s->SeqNo < lastBlankKey) break;
    for (int c = 0; c < 3; ++c) {
      double blank = 0.0;
      for (int j = 0; j < blanks; ++j) blank += blankList.GetItems(j)->IF[c];
      if (blanks > 0) blank /= blanks;
      s->IF[c] = static_cast<float>(RoundValue(ReadingMean(*s, c, CaptureCount(*s))) - blank);
      s->Conc[c] = static_cast<float>(EvalCurve(method, c, s->IF[c]));
    }
    changed = true;
  }
  if (changed) emit measurement.ResultsChanged();
}
