#include "core/ReadingEvaluation.h"

#include <algorithm>
#include <cmath>

#include "core/Calibration.h"
#include "core/Globals.h"
#include "core/LampStates.h"
#include "core/SamplePageHooks.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "core/ZeroStandard.h"

namespace {
bool Holds(const TSampleList* list, const SAMPLE_PARAMS* row) { return list && row && list->IndexOf(row) >= 0; }

double ReadingMean(const SAMPLE_PARAMS& s, int channel, int n) {
  double values[SAMPLE_PARAMS::kMaxReadings];
  n = std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
  for (int i = 0; i < n; ++i) values[i] = s.Reading[channel][i];
  return Mean(values, n);
}

int CaptureCount(const SAMPLE_PARAMS& s) { return s.DataList ? s.DataList->Count() : 0; }
}  // namespace

int ListTypeOf(const SAMPLE_PARAMS* row) {
  if (Holds(StdBlankList, row)) return ListCarrierBlank;
  if (Holds(StdList, row)) return ListStandard;
  if (Holds(UnkBlankList, row)) return ListSampleBlank;
  if (Holds(UnkList, row)) return ListSample;
  return -1;
}

bool ChannelInUse(int c) { return c >= 0 && c < 3 && ((LampChannelMask >> c) & 1) != 0; }

int NewestStableBlankPair() {
  const int count = StdBlankList ? StdBlankList->Count() : 0;
  for (int j = count - 1; j >= 1; --j) {
    const SAMPLE_PARAMS* a = StdBlankList->GetItems(j);
    const SAMPLE_PARAMS* b = StdBlankList->GetItems(j - 1);
    bool stable = true;
    for (int c = 0; c < 3 && stable; ++c)
      if (ChannelInUse(c) && std::fabs(double(a->IF[c]) - double(b->IF[c])) > MeasureParams.BlankLimit) stable = false;
    if (stable) return j;
  }
  return -1;
}

void SubtractCarrierBlank(int listType, double values[3], const TDoubleChannelDataList& blankReadings) {
  if (listType == ListCarrierBlank) return;
  const int j = NewestStableBlankPair();
  if (j < 0) return;
  const SAMPLE_PARAMS* a = StdBlankList->GetItems(j);
  const SAMPLE_PARAMS* b = StdBlankList->GetItems(j - 1);
  const int n = blankReadings.Count();
  const bool fromReadings = DoubleBeamMode.load() != 0 && n >= 2;
  for (int c = 0; c < 3; ++c) {
    const double blank = fromReadings
                             ? (double(blankReadings.GetItems(n - 1)->Get(c)) + blankReadings.GetItems(n - 2)->Get(c)) / 2
                             : (double(a->IF[c]) + double(b->IF[c])) / 2;
    values[c] -= blank;
  }
}

void ScaleLowSignals(int listType, double values[3]) {
  if (listType != ListStandard && listType != ListSample) return;
  const bool doubleBeam = DoubleBeamMode.load() != 0;
  if (doubleBeam && listType == ListSample) return;
  const double limit = doubleBeam ? 30.0 : 20.0;
  for (int c = 0; c < 3; ++c)
    if (values[c] < limit) values[c] *= 0.2;
}

void ComputeSampleResult(SAMPLE_PARAMS* row, int n, const uint8_t* channels) {
  if (!row) return;
  n = std::clamp(n, 0, SAMPLE_PARAMS::kMaxReadings);
  const int type = ListTypeOf(row);
  for (int c = 0; c < 3; ++c) {
    if (channels && !channels[c]) continue;
    row->IF[c] = static_cast<float>(RoundValue(ReadingMean(*row, c, n)));
  }
  row->Measured = 1;
  if (type == ListStandard) ApplyZeroStandardRule();
  if (type == ListSample) {
    if (channels) {
      // Only the replaced channels take the blanks and the curve again.
      const float keptIf[3] = {row->IF[0], row->IF[1], row->IF[2]};
      const float keptConc[3] = {row->Conc[0], row->Conc[1], row->Conc[2]};
      DeductSampleBlank(row);
      for (int c = 0; c < 3; ++c) {
        if (channels[c]) continue;
        row->IF[c] = keptIf[c];
        row->Conc[c] = keptConc[c];
      }
    } else {
      DeductSampleBlank(row);
    }
  }
  row->Measured = 1;
  NoteResultsChanged();
}

void RecalcSamplesWithAllBlanks() {
  if (!UnkList) return;
  const int blanks = UnkBlankList ? UnkBlankList->Count() : 0;
  const int lastBlankKey = blanks > 0 ? UnkBlankList->GetLast()->SeqNo : -1;
  bool changed = false;
  for (int i = 0; i < UnkList->Count(); ++i) {
    SAMPLE_PARAMS* s = UnkList->GetItems(i);
    if (!s->Measured || s->SeqNo < lastBlankKey) break;
    for (int c = 0; c < 3; ++c) {
      double blank = 0.0;
      for (int j = 0; j < blanks; ++j) blank += UnkBlankList->GetItems(j)->IF[c];
      if (blanks > 0) blank /= blanks;
      s->IF[c] = static_cast<float>(RoundValue(ReadingMean(*s, c, CaptureCount(*s))) - blank);
      s->Conc[c] = static_cast<float>(EvalCurve(c, s->IF[c]));
    }
    changed = true;
  }
  if (changed) NoteResultsChanged();
}
