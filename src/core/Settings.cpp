#include "core/Settings.h"

#include <QDebug>
#include <QDir>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/IntList.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodValueRanges.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"
#include "foundation/LogCategories.h"
#include "foundation/TreeFiles.h"
#include "platform/SerialPortNames.h"

namespace {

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
// What a 16-bit field carries: a value beyond takes the default (never its
// low 16 bits).
constexpr int kMax16 = std::numeric_limits<uint16_t>::max();

QString Key(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

QString ConcKey(int row, int channel) {
  return QStringLiteral("Conc_%1_%2").arg(row).arg(channel);
}

// The integer part of a real, truncated toward zero (kept inside 32 bits).
int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(std::trunc(v));
}

// Checks of reals beyond finiteness; a value they refuse takes the default.
// The valve constant enters every valve open time: the setup page takes no
// negative value, and neither does the file.
bool NotNegative(double v) { return v >= 0; }
// The filter coefficient weighs each new live point: 0 < k <= 1.
bool FilterCoefficient(double v) { return v > 0.0 && v <= 1.0; }

// Members the receive thread reads are atomics: stored and loaded as such.
template <class T, class V>
void Put(T& member, V value) {
  member = static_cast<T>(value);
}
template <class T, class V>
void Put(std::atomic<T>& member, V value) {
  member.store(static_cast<T>(value));
}
template <class T>
T Get(const T& member) {
  return member;
}
template <class T>
T Get(const std::atomic<T>& member) {
  return member.load();
}

// How a key takes part in reading and writing.
enum class Use {
  Both,              // read from the file and written back
  ReadOnly,          // read; the program never writes it
  WrittenAsDefault,  // read, but always written as its default
  NotRead,           // written; reading puts its default
};

// ---------------------------------------------------------------------------
// The two walks over the key lists below.  Each value form is a function of
// both with the same parameters: section, key, the member, the default and
// the form's range check.

// Reading: a missing key, or a value that does not convert, gives the
// default; a value outside its range gives the default with a note.
class SettingsReader {
 public:
  SettingsReader(const IniFile& ini, RangeNotes& notes, bool debugMode)
      : ini_(ini), notes_(notes), debugMode_(debugMode) {}

  void Text(const QString& section, const QString& key, QString& value, const QString& def) {
    value = ini_.ReadString(section, key, def);
  }
  // A port name the method and data files could not store gives the
  // default.
  void PortName(const QString& section, const QString& key, QString& value, const QString& def) {
    value = SerialPortNames::Normalize(ini_.ReadString(section, key, def));
    if (value.isEmpty()) value = def;
  }
  // A text of the report header, which the setter cuts to its field.
  void FieldText(const QString& section, const QString& key, REPORT_INFO& info, QString (REPORT_INFO::*)() const,
                 void (REPORT_INFO::*set)(const QString&), const QString& def) {
    (info.*set)(ini_.ReadString(section, key, def));
  }
  // NaN and infinities take the default; so does a value `accept` refuses,
  // without a note.
  template <class T>
  void Real(const QString& section, const QString& key, T& value, double def, bool (*accept)(double) = nullptr) {
    double v = ini_.ReadFloat(section, key, def);
    if (!std::isfinite(v)) {
      Note(key, QString::number(v), QString::number(def));
      v = def;
    }
    if (accept && !accept(v)) v = def;
    Put(value, v);
  }
  // Read in debug mode only; otherwise the member is `otherwise`.
  void RealInDebugMode(const QString& section, const QString& key, double& value, double def, double otherwise) {
    if (debugMode_)
      Real(section, key, value, def);
    else
      value = otherwise;
  }
  void Integer(const QString& section, const QString& key, int32_t& value, int def, Use use = Use::Both) {
    value = use == Use::NotRead ? def : ini_.ReadInteger(section, key, def);
  }
  // An integer that serves as an index or count, or fills a narrower field:
  // outside lo..hi it takes the default.
  template <class T>
  void Ranged(const QString& section, const QString& key, T& value, int def, int lo, int hi, Use use = Use::Both) {
    int v = def;
    if (use != Use::NotRead) {
      v = ini_.ReadInteger(section, key, def);
      if (v < lo || v > hi) {
        Note(key, QString::number(v), QString::number(def));
        v = def;
      }
    }
    Put(value, v);
  }
  void Flag(const QString& section, const QString& key, uint8_t& value, bool def, Use use = Use::Both) {
    const bool on = use == Use::NotRead ? def : ini_.ReadBool(section, key, def);
    value = on ? 1 : 0;
  }
  // A real the file keeps in whole numbers.
  void WholeNumber(const QString& section, const QString& key, float& value, int def) {
    value = static_cast<float>(ini_.ReadInteger(section, key, def));
  }
  // Lamp currents as a comma text.  Items that do not parse leave the
  // current values from there on; a current outside 0-100 mA (which the line
  // would cut to 8 bits) keeps its current value.
  void Currents(const QString& section, const QString& key, int32_t (&currents)[3], const QString& def) {
    int values[3] = {currents[0], currents[1], currents[2]};
    TextToIntList(ini_.ReadString(section, key, def), values);
    for (int c = 0; c < 3; ++c) {
      if (values[c] >= SettingsLimits::MinLampCurrent && values[c] <= SettingsLimits::MaxLampCurrent)
        currents[c] = values[c];
      else
        Note(QStringLiteral("%1[%2]").arg(key).arg(c), QString::number(values[c]), QString::number(currents[c]));
    }
  }
  // The standard rows: `countKey` of them (at most `maxCount`), each read by
  // `rowKeys` and appended to the list.  A count of 0 (or none) gives the
  // six standard rows; a negative count appends nothing.
  template <class RowKeys>
  void ConcRows(const QString& section, const QString& countKey, TConcList& list, int maxCount, RowKeys rowKeys) {
    int count = 0;
    Ranged(section, countKey, count, 0, std::numeric_limits<int>::min(), maxCount);
    if (count == 0) {
      for (int r = 0; r < 6; ++r) {
        CONC_PARAMS row;
        for (int c = 0; c < 3; ++c) row.Conc[c] = DefaultStdConcs[c][r];
        list.Add(row);
      }
      return;
    }
    for (int r = 0; r < count; ++r) {
      CONC_PARAMS row;
      rowKeys(r, row);
      list.Add(row);
    }
  }
  // Logical port names and their devices, every key of the section.
  void PortMapping(const QString& section) {
    QMap<QString, QString> entries;
    for (const QString& key : ini_.Keys(section)) entries.insert(key, ini_.ReadString(section, key, QString()));
    SerialPortNames::SetMapping(entries);  // ignores names that are not COM1..COM256
  }
  // A text the program only reads, without its surrounding blanks.
  void ReadOnlyText(const QString& section, const QString& key, QString& value) {
    value = ini_.ReadString(section, key, QString()).trimmed();
  }
  // A file name the program never writes into the settings: a relative
  // name lies at the program folder's place in the station (`written`: a
  // file the program writes, seeded from the tree's copy; else one the
  // administrator keeps there, such as the password file).
  void ReadOnlyFile(const QString& section, const QString& key, QString& value, bool written) {
    value = ini_.ReadString(section, key, QString()).trimmed();
    if (value.isEmpty()) return;
    if (!QDir::isAbsolutePath(value)) value = ProgramFolder() + value;
    value = written ? WritablePath(value) : StationPath(value);
  }

 private:
  void Note(const QString& key, const QString& value, const QString& used) { notes_.Note(key, value, used); }

  const IniFile& ini_;
  RangeNotes& notes_;
  bool debugMode_;
};

// Writing: every member in its value form; keys the program does not write
// are left as the file holds them.
class SettingsWriter {
 public:
  explicit SettingsWriter(IniFile& ini) : ini_(ini) {}

  void Text(const QString& section, const QString& key, const QString& value, const QString&) {
    ini_.WriteString(section, key, value);
  }
  void PortName(const QString& section, const QString& key, const QString& value, const QString&) {
    ini_.WriteString(section, key, value);
  }
  void FieldText(const QString& section, const QString& key, const REPORT_INFO& info,
                 QString (REPORT_INFO::*get)() const, void (REPORT_INFO::*)(const QString&), const QString&) {
    ini_.WriteString(section, key, (info.*get)());
  }
  template <class T>
  void Real(const QString& section, const QString& key, const T& value, double, bool (*)(double) = nullptr) {
    ini_.WriteFloat(section, key, Get(value));
  }
  void RealInDebugMode(const QString& section, const QString& key, const double& value, double, double) {
    ini_.WriteFloat(section, key, value);
  }
  void Integer(const QString& section, const QString& key, const int32_t& value, int def, Use use = Use::Both) {
    Whole(section, key, value, def, use);
  }
  template <class T>
  void Ranged(const QString& section, const QString& key, const T& value, int def, int, int, Use use = Use::Both) {
    Whole(section, key, Get(value), def, use);
  }
  void Flag(const QString& section, const QString& key, const uint8_t& value, bool def, Use use = Use::Both) {
    if (use == Use::ReadOnly) return;
    ini_.WriteBool(section, key, use == Use::WrittenAsDefault ? def : value != 0);
  }
  void WholeNumber(const QString& section, const QString& key, const float& value, int) {
    ini_.WriteInteger(section, key, TruncToInt(value));
  }
  void Currents(const QString& section, const QString& key, const int32_t (&currents)[3], const QString&) {
    ini_.WriteString(section, key, IntListToText(currents));
  }
  template <class RowKeys>
  void ConcRows(const QString& section, const QString& countKey, const TConcList& list, int, RowKeys rowKeys) {
    const int count = list.Count();
    ini_.WriteInteger(section, countKey, count);
    for (int r = 0; r < count; ++r) rowKeys(r, *list.GetItems(r));
  }
  void PortMapping(const QString& section) {
    const QMap<QString, QString> mapping = SerialPortNames::Mapping();
    // Entries that were removed go; keys that are no port names stay.
    for (const QString& key : ini_.Keys(section)) {
      if (SerialPortNames::PortNumber(key) > 0 && !mapping.contains(key)) ini_.DeleteKey(section, key);
    }
    QList<QString> names = mapping.keys();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
      return SerialPortNames::PortNumber(a) < SerialPortNames::PortNumber(b);
    });
    for (const QString& name : names) ini_.WriteString(section, name, mapping.value(name));
  }
  // Only read: the program never writes these keys.
  void ReadOnlyText(const QString&, const QString&, const QString&) {}
  void ReadOnlyFile(const QString&, const QString&, const QString&, bool) {}

 private:
  void Whole(const QString& section, const QString& key, int value, int def, Use use) {
    if (use == Use::ReadOnly) return;
    ini_.WriteInteger(section, key, use == Use::WrittenAsDefault ? def : value);
  }

  IniFile& ini_;
};

// ---------------------------------------------------------------------------
// The key lists, one per section, in the order of the file.  `w` is the
// reader or the writer; `method` is the Method (const for writing).

template <class W, class M>
void SystemKeys(W& w, M& method) {
  auto& s = method.SystemParams;
  w.Text(kSystem, "LastUser", s.LastUser, QString::fromLatin1(SystemUserName));
  w.PortName(kSystem, "Port", s.Port, QStringLiteral("COM1"));
  w.RealInDebugMode(kSystem, "IntTime", s.IntTime, 0.1, 1.0);
  for (int n = 0; n < 3; ++n) {
    w.Integer(kSystem, Key("Color_", n), s.Color[n], static_cast<int>(ChannelColors[n]));
    w.Real(kSystem, Key("Low_", n), s.Low[n], -1.0);
    w.Real(kSystem, Key("High_", n), s.High[n], 1.0);
    w.Integer(kSystem, Key("PlotBackColor_", n), s.PlotBackColor[n], kDefaultPlotBackColor);
  }
  w.Flag(kSystem, "AutoDraw", s.AutoDraw, true);
  w.Flag(kSystem, "ShowHorzGrid", s.ShowHorzGrid, true);
  w.Flag(kSystem, "ShowVertGrid", s.ShowVertGrid, true);
  w.Flag(kSystem, "ExportStd", s.ExportStd, true);
  for (int n = 0; n < 5; ++n) w.Flag(kSystem, Key("ExportItem_", n), s.ExportItem[n], true);
  w.Flag(kSystem, "ShowWizard", s.ShowWizard, false);
  w.Ranged(kSystem, "DRDisplayFormat", method.DRDisplayFormat, 0, 0, SettingsLimits::DecimalFormatCount - 1);
  w.Flag(kSystem, "UseAsc", s.UseAsc, false);
  w.Flag(kSystem, "WizardSave", s.WizardSave, true);
  w.Flag(kSystem, "WizardPrint", s.WizardPrint, true);
}

template <class W, class M>
void SampleAdditionKeys(W& w, M& method) {
  auto& p = method.SamplingParams;
  w.Real(kSampleAddition, "HClFirsAmt", p.HClFirsAmt, 1.0);
  w.Real(kSampleAddition, "HClSecondAmt", p.HClSecondAmt, 1.6);
  w.Real(kSampleAddition, "SampleAmt", p.SampleAmt, 1.0);
  w.Flag(kSampleAddition, "IsClena", p.IsClena, false);
  w.Real(kSampleAddition, "HClCleanAmt", p.HClCleanAmt, 1.0);
  w.Ranged(kSampleAddition, "GasAmt", p.GasAmt, 300, 0, kMax16);
  w.Ranged(kSampleAddition, "PBGasAmt", p.PBGasAmt, 600, 0, kMax16);
  w.Ranged(kSampleAddition, "Temperature", p.Temperature, 200, 0, kMax16);
}

template <class W, class M>
void MeasureParamKeys(W& w, M& method) {
  auto& m = method.MeasureParams;
  using SettingsLimits::MaxRepeat;
  w.Flag(kMeasureParam, "IsASC", m.IsASC, true);
  w.Ranged(kMeasureParam, "StdRepeat", m.StdRepeat, 1, 1, MaxRepeat);
  // The setup page takes up to 60 readings per sample; the run keeps the
  // first MaxRepeat of them.
  w.Ranged(kMeasureParam, "UnkRepeat", m.UnkRepeat, 1, 1, SettingsLimits::MaxUnkRepeat);
  w.Ranged(kMeasureParam, "StdZeroRepeat", m.StdZeroRepeat, 1, 1, MaxRepeat);
  w.Ranged(kMeasureParam, "StdBlankRepeat", m.StdBlankRepeat, 1, 1, MaxRepeat);
  w.Ranged(kMeasureParam, "UnkBlankRepeat", m.UnkBlankRepeat, 1, 1, MaxRepeat);
  w.Flag(kMeasureParam, "IsAutoRepeat", m.IsAutoRepeat, false);
  w.Ranged(kMeasureParam, "RealTimeMin", m.RealTimeMin, 30, 0, kMax16);
  // The ranges the setup page accepts.
  w.Ranged(kMeasureParam, "ManualDelayTime", m.ManualDelayTime, 6, 0, 20);
  w.Ranged(kMeasureParam, "PushTime", m.PushTime, 20, 0, kMax16);
  w.Ranged(kMeasureParam, "ReadTime", m.ReadTime, 15, MethodRanges::MinReadTime, MethodRanges::MaxReadTime);
  // Tenths of a second as the page takes them.
  w.Real(kMeasureParam, "DelayTime", m.DelayTime, 4.0);
  w.Ranged(kMeasureParam, "ReadType", m.ReadType, 0, 0, kMax16);
  w.Ranged(kMeasureParam, "MeaMethord", m.MeaMethord, 0, 0, kMax16);
  w.Ranged(kMeasureParam, "AutoSave", m.AutoSave, 5, 0, kMax16);
  w.Real(kMeasureParam, "BlankLimit", m.BlankLimit, 4.0);
  w.Integer(kMeasureParam, "SipperSpeed", method.SipperSpeed, 110);
  w.Ranged(kMeasureParam, "SampleNum", m.SampleNum, 10, 1, kMax16);
}

// Only read (see HoldScanToRanges); the trailing blank is part of both key
// names.
template <class W, class M>
void RealTimeParamKeys(W& w, M& method) {
  w.Integer(kRealTimeParam, "ScanTime ", method.ScanTime, 1800, Use::ReadOnly);
  w.Integer(kRealTimeParam, "ScanInterval ", method.ScanInterval, 30, Use::ReadOnly);
}

template <class W, class M>
void AscParamKeys(W& w, M& method) {
  auto& a = method.AscParams;
  // The blank standard's position always starts from 0; a method or data
  // file sets it.
  w.Ranged(kAscParam, "BlankStdPos", a.BlankStdPos, 0, 0, kMax16, Use::WrittenAsDefault);
  w.Ranged(kAscParam, "StdPos", a.StdPos, 2, 0, kMax16);
  w.Ranged(kAscParam, "AutoStdPos", a.AutoStdPos, 1, 0, kMax16);
  w.Ranged(kAscParam, "BlankUnkPos1", a.BlankUnkPos1, 7, 0, kMax16);
  w.Ranged(kAscParam, "BlankUnkPos2", a.BlankUnkPos2, 7, 0, kMax16);
  w.Ranged(kAscParam, "UnkPos", a.UnkPos, 10, 0, kMax16);
  w.Real(kAscParam, "DelayB", method.DelayB, 2.8, NotNegative);
}

template <class W, class M>
void StdInfoParamKeys(W& w, M& method) {
  auto& s = method.StockParams;
  w.Flag(kStdInfoParam, "IsAutoStd", s.IsAutoStd, false);
  for (int n = 0; n < 3; ++n) {
    w.Ranged(kStdInfoParam, Key("Unit_", n), s.Unit[n], 1, 0, SettingsLimits::ConcUnitCount - 1);
    w.Real(kStdInfoParam, Key("OrigConc_", n), s.OrigConc[n], 10.0);
  }
}

template <class W, class M>
void PrintKeys(W& w, M& method) {
  auto& p = method.PrintParams;
  for (int n = 0; n < 3; ++n) w.Flag(kPrint, Key("StdItem_", n), p.StdItem[n], true);
  for (int n = 0; n < 5; ++n) w.Flag(kPrint, Key("TableItem_", n), p.TableItem[n], true);
  w.Integer(kPrint, "ReportPageStyle", p.ReportPageStyle, 3);
  w.Ranged(kPrint, "ReportRangeStyle", p.ReportRangeStyle, 0, std::numeric_limits<int8_t>::min(),
           std::numeric_limits<int8_t>::max());
  w.Text(kPrint, "ReportRangeString", p.ReportRangeString, QString());
  w.Flag(kPrint, "Info_Print", p.Info_Print, true);
  w.Flag(kPrint, "Param_Print", p.Param_Print, true);
  w.Flag(kPrint, "Curve_Print", p.Curve_Print, true);
  w.Flag(kPrint, "StdBlank_Print", p.StdBlank_Print, false);
  w.Flag(kPrint, "Std_Print", p.Std_Print, true);
  w.Flag(kPrint, "UnkBlank_Print", p.UnkBlank_Print, false);
  w.Flag(kPrint, "Unk_Print", p.Unk_Print, true);
  w.Flag(kPrint, "AData_Print", p.AData_Print, true);
  w.Flag(kPrint, "BData_Print", p.BData_Print, true);
  w.Flag(kPrint, "CData_Print", p.CData_Print, true);
  w.Flag(kPrint, "Sel_Print", p.Sel_Print, false);
}

template <class W, class M>
void ReportInfoKeys(W& w, M& method) {
  auto& r = method.ReportInfo;
  using R = REPORT_INFO;
  w.FieldText(kReportInfo, "ReportNum", r, &R::GetReportNum, &R::SetReportNum, QString());
  w.FieldText(kReportInfo, "InstNum", r, &R::GetInstNum, &R::SetInstNum, QStringLiteral("36K2405-07-0009"));
  w.FieldText(kReportInfo, "SampNum", r, &R::GetSampNum, &R::SetSampNum, QStringLiteral("00-0000-00-0000"));
  w.WholeNumber(kReportInfo, "Temperature", r.Temperature, 25);
  w.WholeNumber(kReportInfo, "Humidity", r.Humidity, 60);
  w.FieldText(kReportInfo, "SampleType", r, &R::GetSampleType, &R::SetSampleType, QString());
  w.FieldText(kReportInfo, "SampleSource", r, &R::GetSampleSource, &R::SetSampleSource, QString());
  w.FieldText(kReportInfo, "SamplePretreatment", r, &R::GetSamplePretreatment, &R::SetSamplePretreatment,
              QString());
  w.FieldText(kReportInfo, "ConsignorSection", r, &R::GetConsignorSection, &R::SetConsignorSection, QString());
  w.FieldText(kReportInfo, "MeasureSection", r, &R::GetMeasureSection, &R::SetMeasureSection, QString());
  w.Flag(kReportInfo, "IsPrintOptInfo", r.IsPrintOptInfo, true);
}

template <class W, class M>
void DebugKeys(W& w, M& method) {
  w.Real(kDebug, "Expand", method.ExpandFactor, 1.0);
}

// The measurement's concentration rows.
template <class W, class L>
void ConcKeys(W& w, L& concList) {
  w.ConcRows(kConc, "Count", concList, SettingsLimits::MaxConcRows, [&w](int r, auto& row) {
    // Rack and rack type go into the standards and from there into method
    // and data files, whose readers refuse values outside these ranges.
    w.Ranged(kConc, Key("Area_", r), row.Area, 1, 0, SettingsLimits::MaxRackArea);
    w.Ranged(kConc, Key("Disk_", r), row.Disk, 1, 0, SettingsLimits::MaxRackType);
    w.Ranged(kConc, Key("Cup_", r), row.Cup, 1, 0, kMax16);
    for (int c = 0; c < 3; ++c) w.Real(kConc, ConcKey(r, c), row.Conc[c], 0.0);
  });
}

template <class W, class M>
void LayoutKeys(W& w, M& method) {
  for (int n = 0; n < static_cast<int>(std::size(method.StdLayouts)); ++n) {
    auto& l = method.StdLayouts[n];
    // The simple-mode flags are written but not read back.
    w.Flag(kStdLayout, Key("SimpleMode_", n), l.Flag, true, Use::NotRead);
    w.Integer(kStdLayout, Key("Left_", n), l.Left, kLayoutUnset);
    w.Integer(kStdLayout, Key("Top_", n), l.Top, kLayoutUnset);
  }
  for (int n = 0; n < static_cast<int>(std::size(method.SmpLayouts)); ++n) {
    auto& l = method.SmpLayouts[n];
    w.Integer(kSmpLayout, Key("Left_", n), l.Left, kLayoutUnset);
    w.Integer(kSmpLayout, Key("Top_", n), l.Top, kLayoutUnset);
    w.Integer(kSmpLayout, Key("Width_", n), l.Width, kLayoutUnset);
    w.Integer(kSmpLayout, Key("Height_", n), l.Height, kLayoutUnset);
  }
}

template <class W, class M>
void FilterTypeKeys(W& w, M& method) {
  auto& f = method.FilterParams;
  w.Ranged(kFilterType, "FilterType", f.FilterType, 2, 0, SettingsLimits::FilterTypeCount - 1);
  w.Real(kFilterType, "Filter", f.Filter, 0.01, FilterCoefficient);
}

template <class W, class M>
void InstrumentKeys(W& w, M& method) {
  auto& l = method.LampParams;
  w.Integer(kInstrument, "HV", l.HV, 280);
  w.Currents(kInstrument, "LCCurrent", l.MainCurrent, QStringLiteral("40,40,40"));
  w.Currents(kInstrument, "ALCCurrent", l.AuxCurrent, QStringLiteral("40,40,40"));
}

// The laboratory database: its file, or its server.  Only read: the
// program never writes these keys.
template <class W, class M>
void LabDatabaseKeys(W& w, M& method) {
  auto& d = method.LabDatabase;
  w.ReadOnlyFile(kLabDatabase, "File", d.fileName, true);
  w.ReadOnlyText(kLabDatabase, "Driver", d.server.driver);
  w.ReadOnlyText(kLabDatabase, "Host", d.server.host);
  w.Ranged(kLabDatabase, "Port", d.server.port, 0, 0, 65535, Use::ReadOnly);
  w.ReadOnlyText(kLabDatabase, "Database", d.server.database);
  w.ReadOnlyText(kLabDatabase, "User", d.server.user);
  w.ReadOnlyFile(kLabDatabase, "PasswordFile", d.server.passwordFile, false);
}

// The whole file, section by section.
template <class W, class M, class L>
void SettingsKeys(W& w, M& method, L& concList) {
  SystemKeys(w, method);
  SampleAdditionKeys(w, method);
  MeasureParamKeys(w, method);
  RealTimeParamKeys(w, method);
  AscParamKeys(w, method);
  StdInfoParamKeys(w, method);
  PrintKeys(w, method);
  ReportInfoKeys(w, method);
  DebugKeys(w, method);
  ConcKeys(w, concList);
  LayoutKeys(w, method);
  FilterTypeKeys(w, method);
  InstrumentKeys(w, method);
  w.PortMapping(kSerialPorts);
  LabDatabaseKeys(w, method);
}

// ---------------------------------------------------------------------------

// The real-time scan divides by the interval (in steps of 30 s) and by scan
// time / interval: values the settings dialog would refuse take the
// defaults, both together.
template <class M>
void HoldScanToRanges(M& method) {
  if (method.ScanInterval < 30 || method.ScanInterval % 30 != 0 || method.ScanTime < method.ScanInterval ||
      method.ScanTime > 3600) {
    method.ScanTime = 1800;
    method.ScanInterval = 30;
  }
}

template <class M>
QStringList Load(M& method, TConcList& concList, bool debugMode) {
  RangeNotes notes(QStringLiteral("Qelto.ini"));
  IniFile ini;
  QString error;
  if (!ini.Load(IniFileName(), &error))
    qWarning().noquote() << "Settings file" << IniFileName() << "cannot be read:" << error;
  SettingsReader reader(ini, notes, debugMode);
  SettingsKeys(reader, method, concList);
  HoldScanToRanges(method);
  // The method's values as the setup page would accept them.
  HoldMethodToRanges(method.LampParams, method.SamplingParams, method.MeasureParams, &method.SipperSpeed, notes);
  if (!notes.Lines().isEmpty())
    qCDebug(lcCore).noquote() << "settings" << IniFileName() << "read:" << notes.Lines().size()
                              << "values out of range took their defaults";
  return notes.Lines();
}

template <class M>
bool Save(const M& method, const TConcList& concList, QString* error) {
  const QString path = IniFileName();
  IniFile ini;
  // What the file holds beyond our keys is kept, so a file that exists but
  // cannot be read is not replaced.
  if (!ini.Load(path, error)) return false;
  SettingsWriter writer(ini);
  SettingsKeys(writer, method, concList);
  return ini.Save(path, error);
}

}  // namespace

QStringList LoadSettings(Method& method, Measurement& measurement, const Session& session) {
  QStringList notes = Load(method, measurement.ConcList, session.IsDebugMode());
  emit method.Loaded();
  return notes;
}

bool SaveSettings(const Method& method, const Measurement& measurement, QString* error) {
  return Save(method, measurement.ConcList, error);
}
