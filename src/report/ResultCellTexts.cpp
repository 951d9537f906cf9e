#include "report/ResultCellTexts.h"

#include <cmath>
#include <limits>

#include "core/Calibration.h"
#include "core/FormatFloat.h"
#include "core/Globals.h"
#include "foundation/Constants.h"
#include "report/ReportTexts.h"

namespace {

enum class RowKind { None, Title, StdBlank, Std, UnkBlank, Unknown };

struct ResultRow {
  RowKind kind = RowKind::None;
  const SAMPLE_PARAMS* record = nullptr;
  int unknownIndex = -1;  // index into UnkList for RowKind::Unknown
};

int CountOf(const TSampleList* list) { return list ? list->Count() : 0; }

bool StandardInFit(int index) {
  const SAMPLE_DOFIT* flag = StdDeleteList ? StdDeleteList->GetItems(index) : nullptr;
  return flag && flag->Value == 0;
}

// The standard shown in position `k` of the standards block, or null.
const SAMPLE_PARAMS* ShownStandard(int k, bool all) {
  if (!StdList || k < 0) return nullptr;
  if (all) return StdList->GetItems(k);
  for (int i = 0, shown = 0; i < StdList->Count(); ++i) {
    if (!StandardInFit(i)) continue;
    if (shown++ == k) return StdList->GetItems(i);
  }
  return nullptr;
}

int ShownStandardCount(bool all) { return all ? CountOf(StdList) : FittedStandardCount(); }

// The record of the pair row `k` (0 or 1): second-to-last, then last.
const SAMPLE_PARAMS* PairRecord(const TSampleList* list, int k) {
  const int n = CountOf(list);
  if (n < 2) return nullptr;
  return list->GetItems(n - 2 + k);
}

ResultRow FindRow(int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  ResultRow result;
  if (row < 0) return result;
  if (row == 0) {
    result.kind = RowKind::Title;
    return result;
  }
  int r = row - 1;  // index inside the data rows
  if (withStdBlanks) {
    if (r < 2) {
      result.record = PairRecord(StdBlankList, r);
      if (result.record) result.kind = RowKind::StdBlank;
      return result;
    }
    r -= 2;
  }
  if (withStds) {
    const int n = ShownStandardCount(withStdBlanks);
    if (r < n) {
      result.record = ShownStandard(r, withStdBlanks);
      if (result.record) result.kind = RowKind::Std;
      return result;
    }
    r -= n;
  }
  if (withUnkBlanks) {
    if (r < 2) {
      result.record = PairRecord(UnkBlankList, r);
      if (result.record) result.kind = RowKind::UnkBlank;
      return result;
    }
    r -= 2;
  }
  if (UnkList && r < UnkList->Count()) {
    result.record = UnkList->GetItems(r);
    if (result.record) {
      result.kind = RowKind::Unknown;
      result.unknownIndex = r;
    }
  }
  return result;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < 3; }

template <size_t N>
QString NameAt(const std::array<const char*, N>& names, int index) {
  return index >= 0 && index < static_cast<int>(N) ? QString::fromUtf8(names[static_cast<size_t>(index)]) : QString();
}

// "As IF": the channel's element symbol, a blank and the column word.
QString ChannelTitle(int channel, const char* word) {
  const int element = ChannelParams.Element[channel];
  if (element < 0 || element > 10) return QString();
  return NameAt(ElementSymbols, element) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// Shared by the IF, SD and RSD columns: the stored value with `pattern`.
QString StoredValueText(int channel, int row, bool b, bool s, bool u, const char* title,
                        float (SAMPLE_PARAMS::*values)[3], const char* pattern) {
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(row, b, s, u);
  if (found.kind == RowKind::Title) return ChannelTitle(channel, title);
  if (!found.record) return QString();
  return FormatFloat(pattern, (found.record->*values)[channel]);
}

}  // namespace

int FittedStandardCount() {
  int n = 0;
  for (int i = 0; i < CountOf(StdList); ++i)
    if (StandardInFit(i)) ++n;
  return n;
}

int ResultRowCount(bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  return 1 + (withStdBlanks ? 2 : 0) + (withStds ? ShownStandardCount(withStdBlanks) : 0) +
         (withUnkBlanks ? 2 : 0) + CountOf(UnkList);
}

int32_t ResultTitleColor(int channel) {
  return SystemParams.Color[ValidChannel(channel) ? channel : 0];
}

QString ResultNoText(int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  const ResultRow found = FindRow(row, withStdBlanks, withStds, withUnkBlanks);
  if (found.kind == RowKind::Title) return QString::fromUtf8(_UnkNo);
  return found.record ? found.record->GetNo() : QString();
}

QString ResultNameText(int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  const ResultRow found = FindRow(row, withStdBlanks, withStds, withUnkBlanks);
  if (found.kind == RowKind::Title) return QString::fromUtf8(_SampleName);
  return found.record ? found.record->GetName() : QString();
}

QString ResultIfText(int channel, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  return StoredValueText(channel, row, withStdBlanks, withStds, withUnkBlanks, _FluorStr, &SAMPLE_PARAMS::IF,
                         SignalFormat);
}

QString ResultSdText(int channel, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  return StoredValueText(channel, row, withStdBlanks, withStds, withUnkBlanks, "SD", &SAMPLE_PARAMS::SD, SDFormat);
}

QString ResultRsdText(int channel, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  return StoredValueText(channel, row, withStdBlanks, withStds, withUnkBlanks, "RSD", &SAMPLE_PARAMS::RSD,
                         RSDFormat);
}

QString ResultConcText(int channel, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(row, withStdBlanks, withStds, withUnkBlanks);
  switch (found.kind) {
    case RowKind::Title: return ChannelTitle(channel, _ConcStr);
    case RowKind::Std: return FormatFloat(ConcFormat, found.record->Conc[channel]);
    case RowKind::Unknown: return UnknownConcText(found.unknownIndex, channel);
    default: return QString();
  }
}

QString ResultUnitText(int channel, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(row, withStdBlanks, withStds, withUnkBlanks);
  switch (found.kind) {
    case RowKind::Title: return ChannelTitle(channel, _UnitStr);
    case RowKind::Std: return NameAt(ConcUnits, found.record->Unit[channel]);
    case RowKind::Unknown:
      if (found.record->Type == 0) return NameAt(LiquidUnits, found.record->Unit[channel]);
      if (found.record->Type == 1) return NameAt(SolidUnits, found.record->Unit[channel]);
      return QString();
    default: return QString();
  }
}

double SampleConcFactor(int index, int channel) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const SAMPLE_PARAMS* sample = UnkList && ValidChannel(channel) ? UnkList->GetItems(index) : nullptr;
  if (!sample) return kNone;
  const double amount = sample->Amount;
  const double volume = sample->Volume;
  // An amount or volume of 0 would give an infinite or a zero factor, which
  // is no concentration at all.
  if (amount == 0.0 || volume == 0.0 || !std::isfinite(amount) || !std::isfinite(volume)) return kNone;
  const double unitFactor = UnitFactor(sample->Type, StockParams.Unit[channel], sample->Unit[channel]);
  const double ratio = amount / volume;
  const double factor = static_cast<double>(sample->DiluteMultiple) / unitFactor / ratio;
  return std::isfinite(factor) ? factor : kNone;
}

QString UnknownConcText(int index, int channel) {
  const double factor = SampleConcFactor(index, channel);
  if (!std::isfinite(factor)) return QString();
  const SAMPLE_PARAMS* sample = UnkList->GetItems(index);
  const double conc = sample->Conc[channel];
  if (sample->Measured != 1 || !(conc >= 0.0)) return FormatFloat(ConcFormat, 0.0);
  const double value = conc * factor;
  return std::isfinite(value) ? FormatFloat(ConcFormat, value) : QString();
}
