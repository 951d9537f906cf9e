#include "core/Settings.h"

#include <QDebug>
#include <QDir>
#include <QMap>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Globals.h"
#include "core/IntList.h"
#include "foundation/LogCategories.h"
#include "core/MethodValueRanges.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"
#include "platform/LabDatabaseClient.h"
#include "platform/SerialPortNames.h"

namespace {

// The notes of the current reading (run-log lines for values that took
// their defaults).
RangeNotes* g_notes = nullptr;
QStringList g_lastNotes;

void NoteFallback(const QString& key, const QString& value, const QString& used) {
  if (g_notes) g_notes->Note(key, value, used);
}

const QString kSystem = QStringLiteral("System");
const QString kSampleAddition = QStringLiteral("SampleAddition");
const QString kMeasureParam = QStringLiteral("MeasureParam");
const QString kRealTimeParam = QStringLiteral("RealTimeParam");
const QString kAscParam = QStringLiteral("ASCParam");
const QString kStdInfoParam = QStringLiteral("StdInfoParam");
const QString kPrint = QStringLiteral("Print");
const QString kReportInfo = QStringLiteral("KVReportInfo");
const QString kDebug = QStringLiteral("Debug");
const QString kConc = QStringLiteral("Conc");
const QString kStdLayout = QStringLiteral("StdLayout");
const QString kSmpLayout = QStringLiteral("SmpLayout");
const QString kFilterType = QStringLiteral("FilterType");
const QString kInstrument = QStringLiteral("Instrument");
const QString kSerialPorts = QStringLiteral("SerialPorts");
const QString kLabDatabase = QStringLiteral("LabDatabase");

constexpr int kDefaultPlotBackColor = 15780518;  // 0xF0CAA6
constexpr int kLayoutUnset = std::numeric_limits<int32_t>::max();

QString Key(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

QString ConcKey(int row, int channel) {
  return QStringLiteral("Conc_%1_%2").arg(row).arg(channel);
}

// An integer that serves as an index or count: outside lo..hi it takes the
// key's default.
int ReadRanged(const IniFile& ini, const QString& section, const QString& key, int def, int lo,
               int hi) {
  const int v = ini.ReadInteger(section, key, def);
  if (v >= lo && v <= hi) return v;
  NoteFallback(key, QString::number(v), QString::number(def));
  return def;
}

// A 16-bit field: what it cannot carry takes the default (never its low
// 16 bits).
uint16_t ReadU16(const IniFile& ini, const QString& section, const QString& key, int def) {
  return static_cast<uint16_t>(ReadRanged(ini, section, key, def, 0, std::numeric_limits<uint16_t>::max()));
}

// A real: NaN and infinities take the default.
double ReadReal(const IniFile& ini, const QString& section, const QString& key, double def) {
  const double v = ini.ReadFloat(section, key, def);
  if (std::isfinite(v)) return v;
  NoteFallback(key, QString::number(v), QString::number(def));
  return def;
}

uint8_t ReadFlag(const IniFile& ini, const QString& section, const QString& key, bool def) {
  return ini.ReadBool(section, key, def) ? 1 : 0;
}

// The integer part of a real, truncated toward zero (kept inside 32 bits).
int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(std::trunc(v));
}

// ---------------------------------------------------------------------------

void LoadSystem(const IniFile& ini) {
  SYSTEM_PARAMS& s = SystemParams;
  s.LastUser = ini.ReadString(kSystem, "LastUser", QString::fromLatin1(SystemUserName));
  // A port name the method and data files could not store falls back to
  // the default.
  s.Port = SerialPortNames::Normalize(ini.ReadString(kSystem, "Port", "COM1"));
  if (s.Port.isEmpty()) s.Port = QStringLiteral("COM1");
  s.IntTime = IsDebugMode() ? ReadReal(ini, kSystem, "IntTime", 0.1) : 1.0;
  for (int n = 0; n < 3; ++n) {
    s.Color[n] = ini.ReadInteger(kSystem, Key("Color_", n), static_cast<int>(ChannelColors[n]));
    s.Low[n] = ReadReal(ini, kSystem, Key("Low_", n), -1.0);
    s.High[n] = ReadReal(ini, kSystem, Key("High_", n), 1.0);
    s.PlotBackColor[n] = ini.ReadInteger(kSystem, Key("PlotBackColor_", n), kDefaultPlotBackColor);
  }
  s.AutoDraw = ReadFlag(ini, kSystem, "AutoDraw", true);
  s.ShowHorzGrid = ReadFlag(ini, kSystem, "ShowHorzGrid", true);
  s.ShowVertGrid = ReadFlag(ini, kSystem, "ShowVertGrid", true);
  s.ExportStd = ReadFlag(ini, kSystem, "ExportStd", true);
  for (int n = 0; n < 5; ++n) s.ExportItem[n] = ReadFlag(ini, kSystem, Key("ExportItem_", n), true);
  s.ShowWizard = ReadFlag(ini, kSystem, "ShowWizard", false);
  DRDisplayFormat =
      ReadRanged(ini, kSystem, "DRDisplayFormat", 0, 0, SettingsLimits::DecimalFormatCount - 1);
  s.UseAsc = ReadFlag(ini, kSystem, "UseAsc", false);
  s.WizardSave = ReadFlag(ini, kSystem, "WizardSave", true);
  s.WizardPrint = ReadFlag(ini, kSystem, "WizardPrint", true);
}

void LoadSampleAddition(const IniFile& ini) {
  SAMPLING_PARAMS& p = SamplingParams;
  p.HClFirsAmt = ReadReal(ini, kSampleAddition, "HClFirsAmt", 1.0);
  p.HClSecondAmt = ReadReal(ini, kSampleAddition, "HClSecondAmt", 1.6);
  p.SampleAmt = ReadReal(ini, kSampleAddition, "SampleAmt", 1.0);
  p.IsClena = ReadFlag(ini, kSampleAddition, "IsClena", false);
  p.HClCleanAmt = ReadReal(ini, kSampleAddition, "HClCleanAmt", 1.0);
  p.GasAmt = ReadU16(ini, kSampleAddition, "GasAmt", 300);
  p.PBGasAmt = ReadU16(ini, kSampleAddition, "PBGasAmt", 600);
  p.Temperature = ReadU16(ini, kSampleAddition, "Temperature", 200);
}

void LoadMeasureParam(const IniFile& ini) {
  MEASURE_PARAMS& m = MeasureParams;
  auto repeat = [&](const char* key) {
    return static_cast<uint16_t>(ReadRanged(ini, kMeasureParam, key, 1, 1, SettingsLimits::MaxRepeat));
  };
  m.IsASC = ReadFlag(ini, kMeasureParam, "IsASC", true);
  m.StdRepeat = repeat("StdRepeat");
  // The setup page takes up to 60 readings per sample; the run keeps the
  // first MaxRepeat of them.
  m.UnkRepeat = static_cast<uint16_t>(ReadRanged(ini, kMeasureParam, "UnkRepeat", 1, 1, SettingsLimits::MaxUnkRepeat));
  m.StdZeroRepeat = repeat("StdZeroRepeat");
  m.StdBlankRepeat = repeat("StdBlankRepeat");
  m.UnkBlankRepeat = repeat("UnkBlankRepeat");
  m.IsAutoRepeat = ReadFlag(ini, kMeasureParam, "IsAutoRepeat", false);
  m.RealTimeMin = ReadU16(ini, kMeasureParam, "RealTimeMin", 30);
  // The ranges the setup page accepts.
  m.ManualDelayTime = static_cast<uint16_t>(ReadRanged(ini, kMeasureParam, "ManualDelayTime", 6, 0, 20));
  m.PushTime = ReadU16(ini, kMeasureParam, "PushTime", 20);
  m.ReadTime = static_cast<uint16_t>(
      ReadRanged(ini, kMeasureParam, "ReadTime", 15, MethodRanges::MinReadTime, MethodRanges::MaxReadTime));
  // Tenths of a second as the page takes them.
  m.DelayTime = ReadReal(ini, kMeasureParam, "DelayTime", 4.0);
  m.ReadType = ReadU16(ini, kMeasureParam, "ReadType", 0);
  m.MeaMethord = ReadU16(ini, kMeasureParam, "MeaMethord", 0);
  m.AutoSave = ReadU16(ini, kMeasureParam, "AutoSave", 5);
  m.BlankLimit = ReadReal(ini, kMeasureParam, "BlankLimit", 4.0);
  SipperSpeed = ini.ReadInteger(kMeasureParam, "SipperSpeed", 110);
  m.SampleNum = static_cast<uint16_t>(ReadRanged(ini, kMeasureParam, "SampleNum", 10, 1, 65535));
}

void LoadRealTimeParam(const IniFile& ini) {
  // The trailing blank is part of both key names.
  ScanTime = ini.ReadInteger(kRealTimeParam, "ScanTime ", 1800);
  ScanInterval = ini.ReadInteger(kRealTimeParam, "ScanInterval ", 30);
  // The real-time scan divides by the interval (in steps of 30 s) and by
  // scan time / interval: values the settings dialog would refuse take the
  // defaults, both together.
  if (ScanInterval < 30 || ScanInterval % 30 != 0 || ScanTime < ScanInterval || ScanTime > 3600) {
    ScanTime = 1800;
    ScanInterval = 30;
  }
}

void LoadAscParam(const IniFile& ini) {
  ASC_PARAMS& a = AscParams;
  a.BlankStdPos = ReadU16(ini, kAscParam, "BlankStdPos", 0);
  a.StdPos = ReadU16(ini, kAscParam, "StdPos", 2);
  a.AutoStdPos = ReadU16(ini, kAscParam, "AutoStdPos", 1);
  a.BlankUnkPos1 = ReadU16(ini, kAscParam, "BlankUnkPos1", 7);
  a.BlankUnkPos2 = ReadU16(ini, kAscParam, "BlankUnkPos2", 7);
  a.UnkPos = ReadU16(ini, kAscParam, "UnkPos", 10);
  // The valve constant enters every valve open time: the setup page takes
  // no negative value, and neither does the file.
  DelayB = ReadReal(ini, kAscParam, "DelayB", 2.8);
  if (DelayB < 0) DelayB = 2.8;
}

void LoadStdInfoParam(const IniFile& ini) {
  STOCK_PARAMS& s = StockParams;
  s.IsAutoStd = ReadFlag(ini, kStdInfoParam, "IsAutoStd", false);
  for (int n = 0; n < 3; ++n) {
    s.Unit[n] = ReadRanged(ini, kStdInfoParam, Key("Unit_", n), 1, 0, SettingsLimits::ConcUnitCount - 1);
    s.OrigConc[n] = ReadReal(ini, kStdInfoParam, Key("OrigConc_", n), 10.0);
  }
}

void LoadPrint(const IniFile& ini) {
  PRINT_PARAMS& p = PrintParams;
  for (int n = 0; n < 3; ++n) p.StdItem[n] = ReadFlag(ini, kPrint, Key("StdItem_", n), true);
  for (int n = 0; n < 5; ++n) p.TableItem[n] = ReadFlag(ini, kPrint, Key("TableItem_", n), true);
  p.ReportPageStyle = ini.ReadInteger(kPrint, "ReportPageStyle", 3);
  p.ReportRangeStyle = static_cast<int8_t>(ReadRanged(ini, kPrint, "ReportRangeStyle", 0, -128, 127));
  p.ReportRangeString = ini.ReadString(kPrint, "ReportRangeString", QString());
  p.Info_Print = ReadFlag(ini, kPrint, "Info_Print", true);
  p.Param_Print = ReadFlag(ini, kPrint, "Param_Print", true);
  p.Curve_Print = ReadFlag(ini, kPrint, "Curve_Print", true);
  p.StdBlank_Print = ReadFlag(ini, kPrint, "StdBlank_Print", false);
  p.Std_Print = ReadFlag(ini, kPrint, "Std_Print", true);
  p.UnkBlank_Print = ReadFlag(ini, kPrint, "UnkBlank_Print", false);
  p.Unk_Print = ReadFlag(ini, kPrint, "Unk_Print", true);
  p.AData_Print = ReadFlag(ini, kPrint, "AData_Print", true);
  p.BData_Print = ReadFlag(ini, kPrint, "BData_Print", true);
  p.CData_Print = ReadFlag(ini, kPrint, "CData_Print", true);
  p.Sel_Print = ReadFlag(ini, kPrint, "Sel_Print", false);
}

void LoadReportInfo(const IniFile& ini) {
  REPORT_INFO& r = ReportInfo;
  // The setters cut each text to its field.
  r.SetReportNum(ini.ReadString(kReportInfo, "ReportNum", QString()));
  r.SetInstNum(ini.ReadString(kReportInfo, "InstNum", "36K2405-07-0009"));
  r.SetSampNum(ini.ReadString(kReportInfo, "SampNum", "00-0000-00-0000"));
  r.Temperature = static_cast<float>(ini.ReadInteger(kReportInfo, "Temperature", 25));
  r.Humidity = static_cast<float>(ini.ReadInteger(kReportInfo, "Humidity", 60));
  r.SetSampleType(ini.ReadString(kReportInfo, "SampleType", QString()));
  r.SetSampleSource(ini.ReadString(kReportInfo, "SampleSource", QString()));
  r.SetSamplePretreatment(ini.ReadString(kReportInfo, "SamplePretreatment", QString()));
  r.SetConsignorSection(ini.ReadString(kReportInfo, "ConsignorSection", QString()));
  r.SetMeasureSection(ini.ReadString(kReportInfo, "MeasureSection", QString()));
  r.IsPrintOptInfo = ReadFlag(ini, kReportInfo, "IsPrintOptInfo", true);
}

void LoadConc(const IniFile& ini) {
  const int count = ReadRanged(ini, kConc, "Count", 0, std::numeric_limits<int>::min(),
                               SettingsLimits::MaxConcRows);
  if (!ConcList) return;
  if (count == 0) {
    for (int r = 0; r < 6; ++r) {
      CONC_PARAMS row;
      for (int c = 0; c < 3; ++c) row.Conc[c] = DefaultStdConcs[c][r];
      ConcList->Add(row);
    }
    return;
  }
  for (int r = 0; r < count; ++r) {  // a negative count appends nothing
    CONC_PARAMS row;
    // Rack and rack type go into the standards and from there into method
    // and data files, whose readers refuse values outside these ranges.
    row.Area = static_cast<uint16_t>(
        ReadRanged(ini, kConc, Key("Area_", r), 1, 0, SettingsLimits::MaxRackArea));
    row.Disk = static_cast<uint16_t>(
        ReadRanged(ini, kConc, Key("Disk_", r), 1, 0, SettingsLimits::MaxRackType));
    row.Cup = ReadU16(ini, kConc, Key("Cup_", r), 1);
    for (int c = 0; c < 3; ++c) row.Conc[c] = ReadReal(ini, kConc, ConcKey(r, c), 0.0);
    ConcList->Add(row);
  }
}

void LoadLayouts(const IniFile& ini) {
  for (int n = 0; n < StdLayoutCount; ++n) {
    // The simple-mode flags are written but not read back.
    StdLayouts[n].Flag = 1;
    StdLayouts[n].Left = ini.ReadInteger(kStdLayout, Key("Left_", n), kLayoutUnset);
    StdLayouts[n].Top = ini.ReadInteger(kStdLayout, Key("Top_", n), kLayoutUnset);
  }
  for (int n = 0; n < SmpLayoutCount; ++n) {
    SmpLayouts[n].Left = ini.ReadInteger(kSmpLayout, Key("Left_", n), kLayoutUnset);
    SmpLayouts[n].Top = ini.ReadInteger(kSmpLayout, Key("Top_", n), kLayoutUnset);
    SmpLayouts[n].Width = ini.ReadInteger(kSmpLayout, Key("Width_", n), kLayoutUnset);
    SmpLayouts[n].Height = ini.ReadInteger(kSmpLayout, Key("Height_", n), kLayoutUnset);
  }
}

void LoadFilterAndInstrument(const IniFile& ini) {
  FilterParams.FilterType =
      ReadRanged(ini, kFilterType, "FilterType", 2, 0, SettingsLimits::FilterTypeCount - 1);
  // The coefficient weighs each new live point: 0 < k <= 1 (a NaN would
  // turn every live point into NaN).
  const double filter = ReadReal(ini, kFilterType, "Filter", 0.01);
  FilterParams.Filter = (filter > 0.0 && filter <= 1.0) ? filter : 0.01;

  LampParams.HV = ini.ReadInteger(kInstrument, "HV", 280);
  // Items that do not parse leave the current values from there on; a
  // current outside 0-100 mA (which the line would cut to 8 bits) keeps
  // its current value.
  const auto readCurrents = [&ini](const char* key, int32_t (&currents)[3]) {
    int values[3] = {currents[0], currents[1], currents[2]};
    TextToIntList(ini.ReadString(kInstrument, key, "40,40,40"), values);
    for (int c = 0; c < 3; ++c) {
      if (values[c] >= SettingsLimits::MinLampCurrent && values[c] <= SettingsLimits::MaxLampCurrent)
        currents[c] = values[c];
      else
        NoteFallback(QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(c), QString::number(values[c]),
                     QString::number(currents[c]));
    }
  };
  readCurrents("LCCurrent", LampParams.MainCurrent);
  readCurrents("ALCCurrent", LampParams.AuxCurrent);
}

void LoadSerialPorts(const IniFile& ini) {
  QMap<QString, QString> entries;
  for (const QString& key : ini.Keys(kSerialPorts))
    entries.insert(key, ini.ReadString(kSerialPorts, key, QString()));
  SerialPortNames::SetMapping(entries);  // ignores names that are not COM1..COM256
}

// The laboratory database file; a relative name lies in the program folder.
// Only read: the program never writes the key.
void LoadLabDatabase(const IniFile& ini) {
  const QString file = ini.ReadString(kLabDatabase, "File", QString()).trimmed();
  LabDatabase().SetFileName(file.isEmpty() || QDir::isAbsolutePath(file) ? file : ProgramFolder() + file);
}

// ---------------------------------------------------------------------------

void SaveSystem(IniFile& ini) {
  const SYSTEM_PARAMS& s = SystemParams;
  ini.WriteString(kSystem, "LastUser", s.LastUser);
  ini.WriteString(kSystem, "Port", s.Port);
  ini.WriteFloat(kSystem, "IntTime", s.IntTime);
  for (int n = 0; n < 3; ++n) {
    ini.WriteInteger(kSystem, Key("Color_", n), s.Color[n]);
    ini.WriteFloat(kSystem, Key("Low_", n), s.Low[n]);
    ini.WriteFloat(kSystem, Key("High_", n), s.High[n]);
    ini.WriteInteger(kSystem, Key("PlotBackColor_", n), s.PlotBackColor[n]);
  }
  ini.WriteBool(kSystem, "AutoDraw", s.AutoDraw);
  ini.WriteBool(kSystem, "ShowHorzGrid", s.ShowHorzGrid);
  ini.WriteBool(kSystem, "ShowVertGrid", s.ShowVertGrid);
  ini.WriteBool(kSystem, "ExportStd", s.ExportStd);
  for (int n = 0; n < 5; ++n) ini.WriteBool(kSystem, Key("ExportItem_", n), s.ExportItem[n]);
  ini.WriteBool(kSystem, "ShowWizard", s.ShowWizard);
  ini.WriteInteger(kSystem, "DRDisplayFormat", DRDisplayFormat);
  ini.WriteBool(kSystem, "UseAsc", s.UseAsc);
  ini.WriteBool(kSystem, "WizardSave", s.WizardSave);
  ini.WriteBool(kSystem, "WizardPrint", s.WizardPrint);
}

void SaveSampleAddition(IniFile& ini) {
  const SAMPLING_PARAMS& p = SamplingParams;
  ini.WriteFloat(kSampleAddition, "HClFirsAmt", p.HClFirsAmt);
  ini.WriteFloat(kSampleAddition, "HClSecondAmt", p.HClSecondAmt);
  ini.WriteFloat(kSampleAddition, "SampleAmt", p.SampleAmt);
  ini.WriteBool(kSampleAddition, "IsClena", p.IsClena);
  ini.WriteFloat(kSampleAddition, "HClCleanAmt", p.HClCleanAmt);
  ini.WriteInteger(kSampleAddition, "GasAmt", p.GasAmt);
  ini.WriteInteger(kSampleAddition, "PBGasAmt", p.PBGasAmt);
  ini.WriteInteger(kSampleAddition, "Temperature", p.Temperature);
}

void SaveMeasureParam(IniFile& ini) {
  const MEASURE_PARAMS& m = MeasureParams;
  ini.WriteBool(kMeasureParam, "IsASC", m.IsASC);
  ini.WriteInteger(kMeasureParam, "StdRepeat", m.StdRepeat);
  ini.WriteInteger(kMeasureParam, "UnkRepeat", m.UnkRepeat);
  ini.WriteInteger(kMeasureParam, "StdZeroRepeat", m.StdZeroRepeat);
  ini.WriteInteger(kMeasureParam, "StdBlankRepeat", m.StdBlankRepeat);
  ini.WriteInteger(kMeasureParam, "UnkBlankRepeat", m.UnkBlankRepeat);
  ini.WriteBool(kMeasureParam, "IsAutoRepeat", m.IsAutoRepeat);
  ini.WriteInteger(kMeasureParam, "RealTimeMin", m.RealTimeMin);
  ini.WriteInteger(kMeasureParam, "ManualDelayTime", m.ManualDelayTime);
  ini.WriteInteger(kMeasureParam, "PushTime", m.PushTime);
  ini.WriteInteger(kMeasureParam, "ReadTime", m.ReadTime);
  ini.WriteFloat(kMeasureParam, "DelayTime", m.DelayTime);
  ini.WriteInteger(kMeasureParam, "ReadType", m.ReadType);
  ini.WriteInteger(kMeasureParam, "MeaMethord", m.MeaMethord);
  ini.WriteInteger(kMeasureParam, "AutoSave", m.AutoSave);
  ini.WriteFloat(kMeasureParam, "BlankLimit", m.BlankLimit);
  ini.WriteInteger(kMeasureParam, "SipperSpeed", SipperSpeed);
  ini.WriteInteger(kMeasureParam, "SampleNum", m.SampleNum);
}

void SaveAscParam(IniFile& ini) {
  const ASC_PARAMS& a = AscParams;
  // The blank standard's position always starts from 0; a method or data
  // file sets it.
  ini.WriteInteger(kAscParam, "BlankStdPos", 0);
  ini.WriteInteger(kAscParam, "StdPos", a.StdPos);
  ini.WriteInteger(kAscParam, "AutoStdPos", a.AutoStdPos);
  ini.WriteInteger(kAscParam, "BlankUnkPos1", a.BlankUnkPos1);
  ini.WriteInteger(kAscParam, "BlankUnkPos2", a.BlankUnkPos2);
  ini.WriteInteger(kAscParam, "UnkPos", a.UnkPos);
  ini.WriteFloat(kAscParam, "DelayB", DelayB);
}

void SaveStdInfoParam(IniFile& ini) {
  const STOCK_PARAMS& s = StockParams;
  ini.WriteBool(kStdInfoParam, "IsAutoStd", s.IsAutoStd);
  for (int n = 0; n < 3; ++n) {
    ini.WriteInteger(kStdInfoParam, Key("Unit_", n), s.Unit[n]);
    ini.WriteFloat(kStdInfoParam, Key("OrigConc_", n), s.OrigConc[n]);
  }
}

void SavePrint(IniFile& ini) {
  const PRINT_PARAMS& p = PrintParams;
  for (int n = 0; n < 3; ++n) ini.WriteBool(kPrint, Key("StdItem_", n), p.StdItem[n]);
  for (int n = 0; n < 5; ++n) ini.WriteBool(kPrint, Key("TableItem_", n), p.TableItem[n]);
  ini.WriteInteger(kPrint, "ReportPageStyle", p.ReportPageStyle);
  ini.WriteInteger(kPrint, "ReportRangeStyle", p.ReportRangeStyle);
  ini.WriteString(kPrint, "ReportRangeString", p.ReportRangeString);
  ini.WriteBool(kPrint, "Info_Print", p.Info_Print);
  ini.WriteBool(kPrint, "Param_Print", p.Param_Print);
  ini.WriteBool(kPrint, "Curve_Print", p.Curve_Print);
  ini.WriteBool(kPrint, "StdBlank_Print", p.StdBlank_Print);
  ini.WriteBool(kPrint, "Std_Print", p.Std_Print);
  ini.WriteBool(kPrint, "UnkBlank_Print", p.UnkBlank_Print);
  ini.WriteBool(kPrint, "Unk_Print", p.Unk_Print);
  ini.WriteBool(kPrint, "AData_Print", p.AData_Print);
  ini.WriteBool(kPrint, "BData_Print", p.BData_Print);
  ini.WriteBool(kPrint, "CData_Print", p.CData_Print);
  ini.WriteBool(kPrint, "Sel_Print", p.Sel_Print);
}

void SaveReportInfo(IniFile& ini) {
  const REPORT_INFO& r = ReportInfo;
  ini.WriteString(kReportInfo, "ReportNum", r.GetReportNum());
  ini.WriteString(kReportInfo, "InstNum", r.GetInstNum());
  ini.WriteString(kReportInfo, "SampNum", r.GetSampNum());
  ini.WriteInteger(kReportInfo, "Temperature", TruncToInt(r.Temperature));
  ini.WriteInteger(kReportInfo, "Humidity", TruncToInt(r.Humidity));
  ini.WriteString(kReportInfo, "SampleType", r.GetSampleType());
  ini.WriteString(kReportInfo, "SampleSource", r.GetSampleSource());
  ini.WriteString(kReportInfo, "SamplePretreatment", r.GetSamplePretreatment());
  ini.WriteString(kReportInfo, "ConsignorSection", r.GetConsignorSection());
  ini.WriteString(kReportInfo, "MeasureSection", r.GetMeasureSection());
  ini.WriteBool(kReportInfo, "IsPrintOptInfo", r.IsPrintOptInfo);
}

void SaveConc(IniFile& ini) {
  const int count = ConcList ? ConcList->Count() : 0;
  ini.WriteInteger(kConc, "Count", count);
  for (int r = 0; r < count; ++r) {
    const CONC_PARAMS* row = ConcList->GetItems(r);
    ini.WriteInteger(kConc, Key("Area_", r), row->Area);
    ini.WriteInteger(kConc, Key("Disk_", r), row->Disk);
    ini.WriteInteger(kConc, Key("Cup_", r), row->Cup);
    for (int c = 0; c < 3; ++c) ini.WriteFloat(kConc, ConcKey(r, c), row->Conc[c]);
  }
}

void SaveLayouts(IniFile& ini) {
  for (int n = 0; n < StdLayoutCount; ++n) {
    ini.WriteBool(kStdLayout, Key("SimpleMode_", n), StdLayouts[n].Flag);
    ini.WriteInteger(kStdLayout, Key("Left_", n), StdLayouts[n].Left);
    ini.WriteInteger(kStdLayout, Key("Top_", n), StdLayouts[n].Top);
  }
  for (int n = 0; n < SmpLayoutCount; ++n) {
    ini.WriteInteger(kSmpLayout, Key("Left_", n), SmpLayouts[n].Left);
    ini.WriteInteger(kSmpLayout, Key("Top_", n), SmpLayouts[n].Top);
    ini.WriteInteger(kSmpLayout, Key("Width_", n), SmpLayouts[n].Width);
    ini.WriteInteger(kSmpLayout, Key("Height_", n), SmpLayouts[n].Height);
  }
}

void SaveFilterAndInstrument(IniFile& ini) {
  ini.WriteInteger(kFilterType, "FilterType", FilterParams.FilterType.load());
  ini.WriteFloat(kFilterType, "Filter", FilterParams.Filter.load());
  ini.WriteString(kInstrument, "HV", QString::number(LampParams.HV));
  ini.WriteString(kInstrument, "LCCurrent", IntListToText(LampParams.MainCurrent));
  ini.WriteString(kInstrument, "ALCCurrent", IntListToText(LampParams.AuxCurrent));
}

void SaveSerialPorts(IniFile& ini) {
  const QMap<QString, QString> mapping = SerialPortNames::Mapping();
  // Entries that were removed go; keys that are no port names stay.
  for (const QString& key : ini.Keys(kSerialPorts)) {
    if (SerialPortNames::PortNumber(key) > 0 && !mapping.contains(key))
      ini.DeleteKey(kSerialPorts, key);
  }
  QList<QString> names = mapping.keys();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return SerialPortNames::PortNumber(a) < SerialPortNames::PortNumber(b);
  });
  for (const QString& name : names) ini.WriteString(kSerialPorts, name, mapping.value(name));
}

}  // namespace

const QStringList& SettingsNotes() { return g_lastNotes; }

void LoadSettings() {
  RangeNotes notes(QStringLiteral("Qelto.ini"));
  g_notes = &notes;
  IniFile ini;
  QString error;
  if (!ini.Load(IniFileName(), &error))
    qWarning().noquote() << "Settings file" << IniFileName() << "cannot be read:" << error;
  LoadSystem(ini);
  LoadSampleAddition(ini);
  LoadMeasureParam(ini);
  LoadRealTimeParam(ini);
  LoadAscParam(ini);
  LoadStdInfoParam(ini);
  LoadPrint(ini);
  LoadReportInfo(ini);
  ExpandFactor = ReadReal(ini, kDebug, "Expand", 1.0);
  LoadConc(ini);
  LoadLayouts(ini);
  LoadFilterAndInstrument(ini);
  LoadSerialPorts(ini);
  LoadLabDatabase(ini);
  // The method's values as the setup page would accept them.
  HoldMethodToRanges(LampParams, SamplingParams, MeasureParams, &SipperSpeed, notes);
  g_notes = nullptr;
  g_lastNotes = notes.Lines();
  if (!g_lastNotes.isEmpty())
    qCDebug(lcCore).noquote() << "settings" << IniFileName() << "read:" << g_lastNotes.size()
                              << "values out of range took their defaults";
}

bool SaveSettings(QString* error) {
  const QString path = IniFileName();
  IniFile ini;
  // What the file holds beyond our keys is kept, so a file that exists but
  // cannot be read is not replaced.
  if (!ini.Load(path, error)) return false;
  SaveSystem(ini);
  SaveSampleAddition(ini);
  SaveMeasureParam(ini);
  // "RealTimeParam" is read only: it is never written.
  SaveAscParam(ini);
  SaveStdInfoParam(ini);
  SavePrint(ini);
  SaveReportInfo(ini);
  ini.WriteFloat(kDebug, "Expand", ExpandFactor);
  SaveConc(ini);
  SaveLayouts(ini);
  SaveFilterAndInstrument(ini);
  SaveSerialPorts(ini);
  return ini.Save(path, error);
}
