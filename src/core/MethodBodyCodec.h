#pragma once
// The method section shared by method files and data files: the values that
// make up an analyst's method, in their stored order.
//
//   CurveFitted u8, CurrentSampleNo i32, CurveType 3 x i32 (optional),
//   LAMP_PARAMS 48, CHANNEL_PARAMS 15, SAMPLING_PARAMS 41,
//   FilamentBrightness u16, reserved u16 (optional), MEASURE_PARAMS 45,
//   ASC_PARAMS 12, STOCK_PARAMS 37, then of SYSTEM_PARAMS: IntTime f64,
//   Color 3 x i32, AutoDraw u8, Low 3 x f64, High 3 x f64,
//   PlotBackColor 3 x i32, ShowHorzGrid u8, ShowVertGrid u8,
//   Port text[10] and LastUser text[30] (both absent in older files),
//   ExportStd u8, ExportItem 5 x u8, ShowWizard, WizardPrint, WizardSave,
//   UseAsc u8.
//
// The writer always writes every field (352 bytes).  Readers are told by the
// file's version which optional fields it holds; whether Port and LastUser
// are present is decided from the content: they are there when the ten
// bytes at the Port position begin with "COM" (core/RecordIO.h).  The blocks
// are written and read by core/RecordIO.h, which also checks their indexes.
#include <QString>
#include <cstdint>

#include "core/ParamRecords.h"

class ByteReader;
class ByteWriter;

struct MethodBody {
  uint8_t CurveFitted = 0;
  int32_t CurrentSampleNo = 0;
  int32_t CurveType[3] = {0, 0, 0};
  LAMP_PARAMS LampParams;
  CHANNEL_PARAMS ChannelParams;
  SAMPLING_PARAMS SamplingParams;
  uint16_t FilamentBrightness = 248;
  uint16_t Reserved = 3;
  MEASURE_PARAMS MeasureParams;
  ASC_PARAMS AscParams;
  STOCK_PARAMS StockParams;
  // Only the members that files hold are written and read.
  SYSTEM_PARAMS SystemParams;
};

class MethodBodyCodec {
 public:
  static constexpr int kSize = 352;          // every field present
  static constexpr int kCurveTypeSize = 12;
  static constexpr int kReservedSize = 2;

  struct Layout {
    bool hasCurveType = true;
    bool hasReserved = true;
  };

  // Appends the whole section.
  static void Write(ByteWriter& w, const MethodBody& body);

  // Reads the section from the reader's position.  `body` holds the values
  // kept for optional fields the file lacks (CurveType, Reserved); Port and
  // LastUser become "COM1" and "System" when absent.  Returns false when a
  // field runs past the end of the reader or holds a value out of its range;
  // `body` may then be partly overwritten, so callers read into a copy.
  static bool Read(ByteReader& r, const Layout& layout, MethodBody* body);
};
