#include "core/RecordIO.h"

#include "platform/SerialPortNames.h"

#include <cmath>
#include <cstring>

namespace {

// Element indexes of a sample are stored as floats.
bool IsValidElementValue(float value) { return std::isfinite(value) && value >= 0.0f && value <= 11.0f; }

void WriteRawField(ByteWriter& w, const char* field, int width) { w.Bytes(field, width); }

void ReadRawField(ByteReader& in, char* field, int width) {
  const QByteArray bytes = in.Bytes(width);
  std::memcpy(field, bytes.constData(), static_cast<size_t>(width));
}

template <typename T>
void WriteFloats(ByteWriter& w, const T (&values)[3]) {
  for (const T& v : values) {
    if constexpr (sizeof(T) == 4) w.F32(v); else w.F64(v);
  }
}

void ReadFloats(ByteReader& in, float (&values)[3]) {
  for (float& v : values) v = in.F32();
}
void ReadFloats(ByteReader& in, double (&values)[3]) {
  for (double& v : values) v = in.F64();
}

}  // namespace

bool IsValidChannelConfig(int config) { return (config >= 0 && config <= 6) || config == 255; }
bool IsValidElementIndex(int element) { return element >= 0 && element <= 11; }

// ---- SAMPLE_PARAMS ----

void WriteRecord(ByteWriter& w, const SAMPLE_PARAMS& r) {
  WriteRawField(w, r.No, SAMPLE_PARAMS::kTextWidth);
  WriteRawField(w, r.Name, SAMPLE_PARAMS::kTextWidth);
  WriteFloats(w, r.IF);
  WriteFloats(w, r.RefIF);
  WriteFloats(w, r.Conc);
  WriteFloats(w, r.Element);
  WriteFloats(w, r.SD);
  WriteFloats(w, r.RSD);
  WriteFloats(w, r.Factor);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < SAMPLE_PARAMS::kMaxReadings; ++i) w.F32(r.Reading[c][i]);
  w.U32(0);  // DataList: no meaning in a file
  w.U8(r.Measured);
  w.I32(r.SeqNo);
  w.U16(r.Area);
  w.U16(r.Disk);
  w.U16(r.Cup);
  w.U8(r.AutoDilute);
  w.U16(r.DiluteMultiple);
  w.F32(r.Amount);
  w.F32(r.Volume);
  for (uint16_t unit : r.Unit) w.U16(unit);
  w.U16(r.Type);
  for (uint8_t flag : r.BlankFlag) w.U8(flag);
}

bool ReadRecord(ByteReader& in, SAMPLE_PARAMS& r) {
  SAMPLE_PARAMS t;  // comes with a new empty DataList
  ReadRawField(in, t.No, SAMPLE_PARAMS::kTextWidth);
  ReadRawField(in, t.Name, SAMPLE_PARAMS::kTextWidth);
  ReadFloats(in, t.IF);
  ReadFloats(in, t.RefIF);
  ReadFloats(in, t.Conc);
  ReadFloats(in, t.Element);
  ReadFloats(in, t.SD);
  ReadFloats(in, t.RSD);
  ReadFloats(in, t.Factor);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < SAMPLE_PARAMS::kMaxReadings; ++i) t.Reading[c][i] = in.F32();
  in.Skip(4);  // DataList
  t.Measured = in.U8();
  t.SeqNo = in.I32();
  t.Area = in.U16();
  t.Disk = in.U16();
  t.Cup = in.U16();
  t.AutoDilute = in.U8();
  t.DiluteMultiple = in.U16();
  t.Amount = in.F32();
  t.Volume = in.F32();
  for (uint16_t& unit : t.Unit) unit = in.U16();
  t.Type = in.U16();
  for (uint8_t& flag : t.BlankFlag) flag = in.U8();
  if (!in.Ok()) return false;

  // Indexes into the unit, type, rack and element tables.
  if (t.Type > 1) return false;
  const uint16_t maxUnit = t.Type == 1 ? 4 : 3;
  for (int c = 0; c < 3; ++c) {
    if (t.Unit[c] > maxUnit) return false;
    if (!IsValidElementValue(t.Element[c])) return false;
  }
  if (t.Area > 3 || t.Disk > 4) return false;
  r = t;
  return true;
}

// ---- DOUBLE_CHANNEL_DATA_STRUCT ----

void WriteRecord(ByteWriter& w, const DOUBLE_CHANNEL_DATA_STRUCT& r) {
  for (int c = 0; c < 3; ++c) w.F32(r.Get(c));
}

bool ReadRecord(ByteReader& in, DOUBLE_CHANNEL_DATA_STRUCT& r) {
  DOUBLE_CHANNEL_DATA_STRUCT t;
  for (int c = 0; c < 3; ++c) t.Set(c, in.F32());
  if (!in.Ok()) return false;
  r = t;
  return true;
}

// ---- SAMPLE_DOFIT ----

void WriteRecord(ByteWriter& w, const SAMPLE_DOFIT& r) { w.U8(r.Value); }

bool ReadRecord(ByteReader& in, SAMPLE_DOFIT& r) {
  const uint8_t v = in.U8();
  if (!in.Ok() || v > 1) return false;
  r.Value = v;
  return true;
}

// ---- CONC_PARAMS ----

void WriteRecord(ByteWriter& w, const CONC_PARAMS& r) {
  w.U16(r.Area);
  w.U16(r.Disk);
  w.U16(r.Cup);
  WriteFloats(w, r.Conc);
}

bool ReadRecord(ByteReader& in, CONC_PARAMS& r) {
  CONC_PARAMS t;
  t.Area = in.U16();
  t.Disk = in.U16();
  t.Cup = in.U16();
  ReadFloats(in, t.Conc);
  if (!in.Ok() || t.Area > 3 || t.Disk > 4) return false;
  r = t;
  return true;
}

// ---- LAMP_PARAMS ----

void WriteRecord(ByteWriter& w, const LAMP_PARAMS& r) {
  for (int32_t v : r.Spare) w.I32(v);
  for (int32_t v : r.MainCurrent) w.I32(v);
  for (int32_t v : r.AuxCurrent) w.I32(v);
  w.I32(r.HV);
}

bool ReadRecord(ByteReader& in, LAMP_PARAMS& r) {
  LAMP_PARAMS t;
  for (int32_t& v : t.Spare) v = in.I32();
  for (int32_t& v : t.MainCurrent) v = in.I32();
  for (int32_t& v : t.AuxCurrent) v = in.I32();
  t.HV = in.I32();
  if (!in.Ok()) return false;
  r = t;
  return true;
}

// ---- CHANNEL_PARAMS ----

void WriteRecord(ByteWriter& w, const CHANNEL_PARAMS& r) {
  w.U16(r.ChannelConfig);
  w.U16(r.SelectionWord);
  for (uint16_t e : r.Element) w.U16(e);
  for (uint8_t b : r.SelectionBytes) w.U8(b);
  w.U16(r.SelectionWord2);
}

bool ReadRecord(ByteReader& in, CHANNEL_PARAMS& r) {
  CHANNEL_PARAMS t;
  t.ChannelConfig = in.U16();
  t.SelectionWord = in.U16();
  for (uint16_t& e : t.Element) e = in.U16();
  for (uint8_t& b : t.SelectionBytes) b = in.U8();
  t.SelectionWord2 = in.U16();
  if (!in.Ok() || !IsValidChannelConfig(t.ChannelConfig)) return false;
  for (uint16_t e : t.Element)
    if (!IsValidElementIndex(e)) return false;
  r = t;
  return true;
}

// ---- SAMPLING_PARAMS ----

void WriteRecord(ByteWriter& w, const SAMPLING_PARAMS& r) {
  w.U16(r.WorkMode);
  w.F64(r.HClFirsAmt);
  w.F64(r.HClSecondAmt);
  w.F64(r.SampleAmt);
  w.U8(r.IsClena);
  w.F64(r.HClCleanAmt);
  w.U16(r.GasAmt);
  w.U16(r.PBGasAmt);
  w.U16(r.Temperature);
}

bool ReadRecord(ByteReader& in, SAMPLING_PARAMS& r) {
  SAMPLING_PARAMS t;
  t.WorkMode = in.U16();
  t.HClFirsAmt = in.F64();
  t.HClSecondAmt = in.F64();
  t.SampleAmt = in.F64();
  t.IsClena = in.U8();
  t.HClCleanAmt = in.F64();
  t.GasAmt = in.U16();
  t.PBGasAmt = in.U16();
  t.Temperature = in.U16();
  if (!in.Ok() || t.WorkMode > 2) return false;
  r = t;
  return true;
}

// ---- MEASURE_PARAMS ----

void WriteRecord(ByteWriter& w, const MEASURE_PARAMS& r) {
  w.U8(r.IsASC);
  w.U16(r.StdZeroRepeat);
  w.U16(r.StdRepeat);
  w.U16(r.UnkRepeat);
  w.U8(r.IsAutoRepeat);
  w.U16(r.StdBlankRepeat);
  w.U16(r.UnkBlankRepeat);
  w.U16(r.RealTimeMin);
  w.U16(r.ManualDelayTime);
  w.U16(r.PushTime);
  w.U16(r.ReadTime);
  w.F64(r.DelayTime);
  w.U16(r.ReadType);
  w.U16(r.MeaMethord);
  w.U16(r.AutoSave);
  w.F64(r.BlankLimit);
  w.U8(r.ReMeasureBlank);
  w.U16(r.SampleNum);
}

bool ReadRecord(ByteReader& in, MEASURE_PARAMS& r) {
  MEASURE_PARAMS t;
  t.IsASC = in.U8();
  t.StdZeroRepeat = in.U16();
  t.StdRepeat = in.U16();
  t.UnkRepeat = in.U16();
  t.IsAutoRepeat = in.U8();
  t.StdBlankRepeat = in.U16();
  t.UnkBlankRepeat = in.U16();
  t.RealTimeMin = in.U16();
  t.ManualDelayTime = in.U16();
  t.PushTime = in.U16();
  t.ReadTime = in.U16();
  t.DelayTime = in.F64();
  t.ReadType = in.U16();
  t.MeaMethord = in.U16();
  t.AutoSave = in.U16();
  t.BlankLimit = in.F64();
  t.ReMeasureBlank = in.U8();
  t.SampleNum = in.U16();
  if (!in.Ok()) return false;
  // Each reading of a row has one of its 20 slots.
  for (uint16_t repeat : {t.StdZeroRepeat, t.StdRepeat, t.UnkRepeat, t.StdBlankRepeat, t.UnkBlankRepeat})
    if (repeat > MaxRepeatCount) return false;
  r = t;
  return true;
}

// ---- ASC_PARAMS ----

void WriteRecord(ByteWriter& w, const ASC_PARAMS& r) {
  w.U16(r.BlankStdPos);
  w.U16(r.StdPos);
  w.U16(r.AutoStdPos);
  w.U16(r.BlankUnkPos1);
  w.U16(r.BlankUnkPos2);
  w.U16(r.UnkPos);
}

bool ReadRecord(ByteReader& in, ASC_PARAMS& r) {
  ASC_PARAMS t;
  t.BlankStdPos = in.U16();
  t.StdPos = in.U16();
  t.AutoStdPos = in.U16();
  t.BlankUnkPos1 = in.U16();
  t.BlankUnkPos2 = in.U16();
  t.UnkPos = in.U16();
  if (!in.Ok()) return false;
  r = t;
  return true;
}

// ---- STOCK_PARAMS ----

void WriteRecord(ByteWriter& w, const STOCK_PARAMS& r) {
  w.U8(r.IsAutoStd);
  for (int32_t u : r.Unit) w.I32(u);
  WriteFloats(w, r.OrigConc);
}

bool ReadRecord(ByteReader& in, STOCK_PARAMS& r) {
  STOCK_PARAMS t;
  t.IsAutoStd = in.U8();
  for (int32_t& u : t.Unit) u = in.I32();
  ReadFloats(in, t.OrigConc);
  if (!in.Ok()) return false;
  for (int32_t u : t.Unit)
    if (u < 0 || u > 3) return false;
  r = t;
  return true;
}

// ---- SYSTEM_PARAMS (stored part) ----

void WriteSystemSettings(ByteWriter& w, const SYSTEM_PARAMS& r) {
  w.F64(r.IntTime);
  for (int32_t c : r.Color) w.I32(c);
  w.U8(r.AutoDraw);
  WriteFloats(w, r.Low);
  WriteFloats(w, r.High);
  for (int32_t c : r.PlotBackColor) w.I32(c);
  w.U8(r.ShowHorzGrid);
  w.U8(r.ShowVertGrid);
  // The reader finds this field by its "COM" prefix: never write a name it
  // would refuse.
  const QString port = SerialPortNames::Normalize(r.Port);
  w.Text(port.isEmpty() ? QStringLiteral("COM1") : port, SystemSettingsPortWidth);
  w.Text(r.LastUser, SystemSettingsUserWidth);
  w.U8(r.ExportStd);
  for (uint8_t e : r.ExportItem) w.U8(e);
  w.U8(r.ShowWizard);
  w.U8(r.WizardPrint);
  w.U8(r.WizardSave);
  w.U8(r.UseAsc);
}

bool ReadSystemSettings(ByteReader& in, SYSTEM_PARAMS& r) {
  SYSTEM_PARAMS t = r;
  t.IntTime = in.F64();
  for (int32_t& c : t.Color) c = in.I32();
  t.AutoDraw = in.U8();
  ReadFloats(in, t.Low);
  ReadFloats(in, t.High);
  for (int32_t& c : t.PlotBackColor) c = in.I32();
  t.ShowHorzGrid = in.U8();
  t.ShowVertGrid = in.U8();
  if (!in.Ok()) return false;
  const int portPos = in.Pos();
  const QString port = in.Text(SystemSettingsPortWidth);
  if (in.Ok() && port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
    t.Port = SerialPortNames::Normalize(port);
    if (t.Port.isEmpty()) t.Port = QStringLiteral("COM1");
    t.LastUser = in.Text(SystemSettingsUserWidth);
  } else {
    if (!in.Ok()) return false;
    in.Seek(portPos);
    t.Port = QStringLiteral("COM1");
    t.LastUser = QStringLiteral("System");
  }
  t.ExportStd = in.U8();
  for (uint8_t& e : t.ExportItem) e = in.U8();
  t.ShowWizard = in.U8();
  t.WizardPrint = in.U8();
  t.WizardSave = in.U8();
  t.UseAsc = in.U8();
  if (!in.Ok()) return false;
  r = t;
  return true;
}
