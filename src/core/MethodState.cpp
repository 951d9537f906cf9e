/*
 * Gathers the live state into a MethodBody and rebuilds the concentration rows from the standards.
 * Neither function changes the settings or samples it reads.
 */
#include "core/MethodState.h"

#include "core/Measurement.h"
#include "core/Method.h"


// Row i belongs to standard i because the old rows are cleared first and the new ones added in
// StdList order. Pointers to earlier rows are invalid afterwards.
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
  // The one value taken from the measurement; the rest of the body comes from the method.
  b.CurrentSampleNo = measurement.CurrentSampleNo;
  for (int c = 0; c < 3; ++c) b.CurveType[c] = method.CurveType[c];
  b.LampParams = method.LampParams;
  b.ChannelParams = method.ChannelParams;
  b.SamplingParams = method.SamplingParams;
  b.FilamentBrightness = method.FilamentBrightness;
  b.Reserved = method.MethodReservedValue;
  b.MeasureParams = method.MeasureParams;
  b.AscParams = method.AscParams;
  b.StockParams = method.StockParams;
  b.SystemParams = method.SystemParams;
  return b;
}
