#include "core/MethodState.h"

#include <atomic>

#include "core/Globals.h"

uint16_t MethodReservedValue = 3;

void StoreChannelParams(const CHANNEL_PARAMS& from) {
  std::atomic_ref<uint16_t>(ChannelParams.ChannelConfig).store(from.ChannelConfig);
  for (int c = 0; c < 3; ++c)
    std::atomic_ref<uint16_t>(ChannelParams.Element[c]).store(from.Element[c]);
  ChannelParams.SelectionWord = from.SelectionWord;
  for (int i = 0; i < 3; ++i) ChannelParams.SelectionBytes[i] = from.SelectionBytes[i];
  ChannelParams.SelectionWord2 = from.SelectionWord2;
}

CHANNEL_PARAMS LoadChannelParams() {
  CHANNEL_PARAMS c = ChannelParams;
  c.ChannelConfig = std::atomic_ref<uint16_t>(ChannelParams.ChannelConfig).load();
  for (int i = 0; i < 3; ++i)
    c.Element[i] = std::atomic_ref<uint16_t>(ChannelParams.Element[i]).load();
  return c;
}

void RebuildConcList() {
  if (ConcList == nullptr) return;
  ConcList->Clear();
  if (StdList == nullptr) return;
  for (int i = 0; i < StdList->Count(); ++i) {
    const SAMPLE_PARAMS* s = StdList->GetItems(i);
    CONC_PARAMS row;
    row.Area = s->Area;
    row.Disk = s->Disk;
    row.Cup = s->Cup;
    for (int c = 0; c < 3; ++c) row.Conc[c] = static_cast<double>(s->Conc[c]);
    ConcList->Add(row);
  }
}

MethodBody CurrentMethodBody() {
  MethodBody b;
  b.CurveFitted = CurveFitted;
  b.CurrentSampleNo = CurrentSampleNo;
  for (int c = 0; c < 3; ++c) b.CurveType[c] = CurveType[c];
  b.LampParams = LampParams;
  b.ChannelParams = LoadChannelParams();
  b.SamplingParams = SamplingParams;
  b.FilamentBrightness = FilamentBrightness;
  b.Reserved = MethodReservedValue;
  b.MeasureParams = MeasureParams;
  b.AscParams = AscParams;
  b.StockParams = StockParams;
  b.SystemParams = SystemParams;
  return b;
}
