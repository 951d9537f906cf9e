/*
 * Turns a MethodBody into its stored bytes and back, field by field in one fixed order, so Write
 * and Read must be changed together. Read stops at the first group or block that fails, leaving
 * the fields before it already overwritten.
 */
#include "core/MethodBodyCodec.h"

#include "core/ByteStream.h"
#include "core/RecordIO.h"

// Stops the build when a block's size no longer matches the format. The 1 is CurveFitted, the 4
// CurrentSampleNo and the lone 2 FilamentBrightness; everything before the system settings comes
// to 219 bytes, which leaves 133 for them.
static_assert(MethodBodyCodec::kSize == 1 + 4 + MethodBodyCodec::kCurveTypeSize + LampParamsSize +
                                            ChannelParamsSize + SamplingParamsSize + 2 +
                                            MethodBodyCodec::kReservedSize + MeasureParamsSize +
                                            AscParamsSize + StockParamsSize + SystemSettingsSize);

void MethodBodyCodec::Write(ByteWriter& w, const MethodBody& b) {
  w.U8(b.CurveFitted);
  w.I32(b.CurrentSampleNo);
  for (int c = 0; c < 3; ++c) w.I32(b.CurveType[c]);
  WriteRecord(w, b.LampParams);
  WriteRecord(w, b.ChannelParams);
  WriteRecord(w, b.SamplingParams);
  w.U16(b.FilamentBrightness);
  w.U16(b.Reserved);
  WriteRecord(w, b.MeasureParams);
  WriteRecord(w, b.AscParams);
  WriteRecord(w, b.StockParams);
  // Readers recognise the port and user fields by the "COM" at the start of
  // the port: the system block is always written with a logical port name.
  WriteSystemSettings(w, b.SystemParams);
}

bool MethodBodyCodec::Read(ByteReader& r, const Layout& layout, MethodBody* b) {
  b->CurveFitted = r.U8();
  b->CurrentSampleNo = r.I32();
  // Without curve types no bytes may be consumed here: the lamp block then starts at offset 5 of
  // the section instead of 17.
  if (layout.hasCurveType)
    for (int c = 0; c < 3; ++c) b->CurveType[c] = r.I32();
  if (!r.Ok()) return false;
  if (!ReadRecord(r, b->LampParams)) return false;
  if (!ReadRecord(r, b->ChannelParams)) return false;
  if (!ReadRecord(r, b->SamplingParams)) return false;
  b->FilamentBrightness = r.U16();
  if (layout.hasReserved) b->Reserved = r.U16();
  if (!r.Ok()) return false;
  if (!ReadRecord(r, b->MeasureParams)) return false;
  if (!ReadRecord(r, b->AscParams)) return false;
  if (!ReadRecord(r, b->StockParams)) return false;
  return ReadSystemSettings(r, b->SystemParams);
}
