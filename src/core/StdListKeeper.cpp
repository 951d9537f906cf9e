#include "core/StdListKeeper.h"

#include <algorithm>

#include "core/Calibration.h"
#include "core/Globals.h"

namespace {

// Number and name of standards (resource texts _StdName and _StdIDFmt).
const char kStdName[] = "Std.";
const char kStdIDFmt[] = "STD - %d";

void FillStandard(SAMPLE_PARAMS& s, int index, const CONC_PARAMS& row) {
  s.SetNo(StandardNo(index));
  s.SetName(StandardName(index));
  for (int ch = 0; ch < 3; ++ch) {
    s.Conc[ch] = static_cast<float>(row.Conc[ch]);
    s.Unit[ch] = static_cast<uint16_t>(StockParams.Unit[ch] & 0xFFFF);
  }
  s.Area = row.Area;
  s.Disk = row.Disk;
  s.Cup = row.Cup;
}

TSampleList* ListByNumber(int list) {
  switch (list) {
    case 1: return StdList;
    case 2: return UnkBlankList;
    case 3: return UnkList;
    default: return nullptr;
  }
}

}  // namespace

QString StandardNo(int index) { return QLatin1String(kStdName) + QString::number(index); }

QString StandardName(int index) { return QString::asprintf(kStdIDFmt, index); }

void UpdateStdList() {
  if (!StdList || !StdDeleteList || !ConcList) return;
  StdDeleteList->Clear();
  int m = StdList->Count();
  for (int i = 0; i < ConcList->Count(); ++i) {
    const CONC_PARAMS& row = *ConcList->GetItems(i);
    if (i >= m) {
      SAMPLE_PARAMS s;
      FillStandard(s, i, row);
      StdList->Add(s);
    } else {
      SAMPLE_PARAMS& s = *StdList->GetItems(i);
      FillStandard(s, i, row);
      s.Type = 0;  // liquid
    }
    StdDeleteList->Add(SAMPLE_DOFIT(0));
  }
  while (m > ConcList->Count()) {
    if (StdList->GetItems(m - 1)->Measured) --CurrentSampleNo;
    StdList->Delete(m - 1);
    --m;
  }
}

void RebuildStdList() {
  if (!StdList || !StdDeleteList || !ConcList) return;
  StdList->Clear();
  StdDeleteList->Clear();
  for (int i = 0; i < ConcList->Count(); ++i) {
    SAMPLE_PARAMS s;
    FillStandard(s, i, *ConcList->GetItems(i));
    StdList->Add(s);
    StdDeleteList->Add(SAMPLE_DOFIT(0));
  }
}

int RenumberSamples(int list, int start) {
  TSampleList* samples = ListByNumber(list);
  if (!samples) return 0;
  for (int i = 0; i < samples->Count(); ++i) samples->GetItems(i)->SeqNo = start + i;
  return samples->Count();
}

void RenumberAllSamples() {
  // The carrier blanks keep their numbers.  A list that is empty leaves the
  // next one to start where it would have started.
  int next = StdBlankList ? StdBlankList->Count() : 0;
  RenumberSamples(1, next);
  if (StdList && StdList->Count() > 0) next = StdList->GetLast()->SeqNo + 1;
  RenumberSamples(2, next);
  if (UnkBlankList && UnkBlankList->Count() > 0) next = UnkBlankList->GetLast()->SeqNo + 1;
  RenumberSamples(3, next);
}

void DeductSampleBlank(SAMPLE_PARAMS* sample) {
  if (!sample) return;
  const int blanks =
      UnkBlankList ? std::min(UnkBlankList->Count(), static_cast<int>(SAMPLE_PARAMS::kBlankFlags)) : 0;
  for (int ch = 0; ch < 3; ++ch) {
    float sum = 0.0f;
    float k = 0.0f;
    for (int j = 0; j < blanks; ++j) {
      if (sample->BlankFlag[j] == 0) continue;
      sum += UnkBlankList->GetItems(j)->IF[ch];
      k += 1.0f;
    }
    sample->IF[ch] = sample->IF[ch] - (k > 0.0f ? sum / k : 0.0f);
    sample->Conc[ch] = static_cast<float>(EvalCurve(ch, sample->IF[ch]));
  }
}

SAMPLE_PARAMS* SampleByIndex(int index) {
  if (index < 0 || !StdList) return nullptr;
  if (index < StdList->Count()) return StdList->GetItems(index);
  return UnkList ? UnkList->GetItems(index - StdList->Count()) : nullptr;
}

SAMPLE_PARAMS* FindSampleByKey(int key) {
  for (TSampleList* list : {StdBlankList, StdList, UnkBlankList, UnkList}) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetItems(i)->SeqNo == key) return list->GetItems(i);
  }
  return nullptr;
}
