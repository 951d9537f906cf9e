#include "core/MethodState.h"

#include <atomic>

#include "core/Measurement.h"
#include "core/Method.h"


void StoreChannelParams(Method& method, const CHANNEL_PARAMS& from) {
  CHANNEL_PARAMS& channel = method.ChannelParams;
  std::atomic_ref<uint16_t>(channel.ChannelConfig).store(from.ChannelConfig);
  for (int c = 0; c < 3; ++c)
    std::atomic_ref<uint16_t>(channel.Element[c]).store(from.Element[c]);
  channel.SelectionWord = from.SelectionWord;
  for (int i = 0; i < 3; ++i) channel.SelectionBytes[i] = from.SelectionBytes[i];
  channel.SelectionWord2 = from.SelectionWord2;
}

CHANNEL_PARAMS LoadChannelParams(Method& method) {
  CHANNEL_PARAMS c = method.ChannelParams;
  c.ChannelConfig = std::atomic_ref<uint16_t>(method.ChannelParams.ChannelConfig).load();
  for (int i = 0; i < 3; ++i)
    c.Element[i] = std::atomic_ref<uint16_t>(method.ChannelParams.Element[i]).load();
  return c;
}

void RebuildConcList(Measurement& measurement) {
  measurement.ConcList.Clear();
  for (int i = 0; i < measurement.StdList.Count(); ++i) {
    const SAMPLE_PARAMS* s = measurement.StdList.GetItems(i);
    CONC_PARAMS row;
    row.Area = s->Area;
    row.Disk = s->Disk;
    row.Cup = s->Cup;
    for (int c = 0; c < 3; ++c) row.Conc[c] = static_cast<double>(s->Conc[c]);
    measurement.ConcList.Add(row);
  }
}

MethodBody CurrentMethodBody(Method& method, Measurement& measurement) {
  MethodBody b;
  b.CurveFitted = method.CurveFitted;
  b.CurrentSampleNo = measurement.CurrentSampleNo;
  for (int c = 0; c < 3; ++c) b.CurveType[c] = method.CurveType[c];
  b.LampParams = method.LampParams;
  b.ChannelParams = LoadChannelParams(method);
  b.SamplingParams = method.SamplingParams;
  b.FilamentBrightness = method.FilamentBrightness;
  b.Reserved = method.MethodReservedValue;
  b.MeasureParams = method.MeasureParams;
  b.AscParams = method.AscParams;
  b.StockParams = method.StockParams;
  b.SystemParams = method.SystemParams;
  return b;
}
