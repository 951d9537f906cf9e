#include "core/StdListKeeper.h"

#include <algorithm>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"

namespace {

// Number and name of standards (resource texts _StdName and _StdIDFmt).
const char kStdName[] = "Std.";
const char kStdIDFmt[] = "STD - %d";

}  // namespace

TSampleList* ListByNumber(Measurement& measurement, int list) {
  switch (list) {
    case 1: return &measurement.StdList;
    case 2: return &measurement.UnkBlankList;
    case 3: return &measurement.UnkList;
    default: return nullptr;
  }
}

QString StandardNo(int index) { return QLatin1String(kStdName) + QString::number(index); }

QString StandardName(int index) { return QString::asprintf(kStdIDFmt, index); }

void FillStandard(const Method& method, SAMPLE_PARAMS& s, int index, const CONC_PARAMS& row) {
  s.SetNo(StandardNo(index));
  s.SetName(StandardName(index));
  for (int ch = 0; ch < 3; ++ch) {
    s.Conc[ch] = static_cast<float>(row.Conc[ch]);
    s.Unit[ch] = static_cast<uint16_t>(method.StockParams.Unit[ch] & 0xFFFF);
  }
  s.Area = row.Area;
  s.Disk = row.Disk;
  s.Cup = row.Cup;
}

void UpdateStdList(Method& method, Measurement& measurement) {
  TSampleList& stdList = measurement.StdList;
  TConcList& concList = measurement.ConcList;
  // Unmeasured surplus standards go; measured ones keep their readings with
  // their own concentrations.
  while (stdList.Count() > concList.Count() && !stdList.GetLast()->Measured) stdList.Delete(stdList.Count() - 1);
  KeepStandardsInStep(method, measurement);
  bool measuredChanged = false;
  for (int i = 0; i < measurement.StdDeleteList.Count(); ++i) {
    const SAMPLE_PARAMS* s = stdList.GetItems(i);
    if (s && s->Measured && measurement.StdDeleteList.GetItems(i)->Value != 0) measuredChanged = true;
  }
  measurement.StdDeleteList.Clear();
  for (int i = 0; i < concList.Count(); ++i) {
    const CONC_PARAMS& row = *concList.GetItems(i);
    SAMPLE_PARAMS& s = *stdList.GetItems(i);
    for (int ch = 0; ch < 3; ++ch)
      if (s.Measured && s.Conc[ch] != static_cast<float>(row.Conc[ch])) measuredChanged = true;
    FillStandard(method, s, i, row);
    s.Type = 0;  // liquid
    measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
  }
  if (measuredChanged) RefitFromStandards(method, measurement);
}

void KeepStandardsInStep(Method& method, Measurement& measurement) {
  TSampleList& stdList = measurement.StdList;
  TConcList& concList = measurement.ConcList;
  for (int i = stdList.Count(); i < concList.Count(); ++i) {
    SAMPLE_PARAMS s;
    FillStandard(method, s, i, *concList.GetItems(i));
    stdList.Add(s);
  }
  for (int i = concList.Count(); i < stdList.Count(); ++i) {
    const SAMPLE_PARAMS* s = stdList.GetItems(i);
    CONC_PARAMS row;
    row.Area = s->Area;
    row.Disk = s->Disk;
    row.Cup = s->Cup;
    for (int c = 0; c < 3; ++c) row.Conc[c] = static_cast<double>(s->Conc[c]);
    concList.Add(row);
  }
  while (measurement.StdDeleteList.Count() < stdList.Count()) measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
  while (measurement.StdDeleteList.Count() > stdList.Count())
    measurement.StdDeleteList.Delete(measurement.StdDeleteList.Count() - 1);
}

void RefitFromStandards(Method& method, Measurement& measurement) {
  const SAMPLE_PARAMS* last = measurement.StdList.GetLast();
  if (last && last->Measured) {
    FitCalibration(method, measurement);
    for (TSampleList* list : {&measurement.UnkBlankList, &measurement.UnkList}) {
      for (int i = 0; i < list->Count(); ++i) {
        SAMPLE_PARAMS* s = list->GetItems(i);
        for (int c = 0; c < 3; ++c) s->Conc[c] = static_cast<float>(EvalCurve(method, c, s->IF[c]));
      }
    }
  }
  emit measurement.ResultsChanged();
}

void RebuildStdList(Method& method, Measurement& measurement) {
  measurement.StdList.Clear();
  measurement.StdDeleteList.Clear();
  for (int i = 0; i < measurement.ConcList.Count(); ++i) {
    SAMPLE_PARAMS s;
    FillStandard(method, s, i, *measurement.ConcList.GetItems(i));
    measurement.StdList.Add(s);
    measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
  }
}

int RenumberSamples(Measurement& measurement, int list, int start) {
  TSampleList* samples = ListByNumber(measurement, list);
  if (!samples) return 0;
  for (int i = 0; i < samples->Count(); ++i) samples->GetItems(i)->SeqNo = start + i;
  return samples->Count();
}

void RenumberAllSamples(Measurement& measurement) {
  // The carrier blanks keep their numbers.  A list that is empty leaves the
  // next one to start where it would have started.
  int next = measurement.StdBlankList.Count();
  RenumberSamples(measurement, 1, next);
  if (measurement.StdList.Count() > 0) next = measurement.StdList.GetLast()->SeqNo + 1;
  RenumberSamples(measurement, 2, next);
  if (measurement.UnkBlankList.Count() > 0) next = measurement.UnkBlankList.GetLast()->SeqNo + 1;
  RenumberSamples(measurement, 3, next);
}

void DeductSampleBlank(Method& method, Measurement& measurement, SAMPLE_PARAMS* sample) {
  if (!sample) return;
  const int blanks = std::min(measurement.UnkBlankList.Count(), static_cast<int>(SAMPLE_PARAMS::kBlankFlags));
  for (int ch = 0; ch < 3; ++ch) {
    float sum = 0.0f;
    float k = 0.0f;
    for (int j = 0; j < blanks; ++j) {
      if (sample->BlankFlag[j] == 0) continue;
      sum += measurement.UnkBlankList.GetItems(j)->IF[ch];
      k += 1.0f;
    }
    sample->IF[ch] = sample->IF[ch] - (k > 0.0f ? sum / k : 0.0f);
    sample->Conc[ch] = static_cast<float>(EvalCurve(method, ch, sample->IF[ch]));
  }
}

SAMPLE_PARAMS* SampleByIndex(Measurement& measurement, int index) {
  if (index < 0) return nullptr;
  if (index < measurement.StdList.Count()) return measurement.StdList.GetItems(index);
  return measurement.UnkList.GetItems(index - measurement.StdList.Count());
}

SAMPLE_PARAMS* FindSampleByKey(Measurement& measurement, int key) {
  for (TSampleList* list :
       {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList}) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetItems(i)->SeqNo == key) return list->GetItems(i);
  }
  return nullptr;
}
