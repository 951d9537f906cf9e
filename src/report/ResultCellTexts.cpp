/*
 * Turns a table row into the text of one cell. The column builders pass their row and the three
 * block switches to FindRow, which walks the blocks in table order and returns a kind and a
 * record; the builder then picks its text by that kind. Concentrations of unknowns take a further
 * step, in which SampleConcFactor supplies a multiplier and UnknownConcText applies it.
 * ResultRowCount adds up the same blocks as FindRow, so a change to one must be made in the other,
 * and callers must pass the same switches to both.
 */
#include "report/ResultCellTexts.h"

#include <cmath>
#include <limits>

#include "core/Calibration.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "report/ReportTexts.h"

namespace {

enum class RowKind { None, Title, StdBlank, Std, UnkBlank, Unknown };

// For the kinds StdBlank, Std, UnkBlank and Unknown the record is non-null; for None and Title it
// is null. Callers rely on this when they dereference it after a switch on the kind.
struct ResultRow {
  RowKind kind = RowKind::None;
  const SAMPLE_PARAMS* record = nullptr;
  int unknownIndex = -1;  // index into UnkList for RowKind::Unknown
};

// Flags are matched to standards by index, so StdDeleteList has to run parallel to StdList.
bool StandardInFit(Measurement& measurement, int index) {
  const SAMPLE_DOFIT* flag = measurement.StdDeleteList.GetItems(index);
  return flag && flag->Value == 0;
}

// The standard shown in position `k` of the standards block, or null.
const SAMPLE_PARAMS* ShownStandard(Measurement& measurement, int k, bool all) {
  if (k < 0) return nullptr;
  if (all) return measurement.StdList.GetItems(k);
  // Counts fitted standards only. With flags 0, 1, 0 and k = 1, the first standard raises shown to
  // 1, the second is skipped and the third is returned.
  for (int i = 0, shown = 0; i < measurement.StdList.Count(); ++i) {
    if (!StandardInFit(measurement, i)) continue;
    if (shown++ == k) return measurement.StdList.GetItems(i);
  }
  return nullptr;
}

// Must agree with ShownStandard for the same `all`, because FindRow uses this count to decide
// where the standards block ends.
int ShownStandardCount(Measurement& measurement, bool all) {
  return all ? measurement.StdList.Count() : FittedStandardCount(measurement);
}

// The record of the pair row `k` (0 or 1): second-to-last, then last.
const SAMPLE_PARAMS* PairRecord(const TSampleList& list, int k) {
  const int n = list.Count();
  if (n < 2) return nullptr;
  // With five records, k = 0 gives index 3 and k = 1 gives index 4.
  return list.GetItems(n - 2 + k);
}

// Each block that is switched on either claims the row or subtracts its length from r and passes
// it on. Example with only withStds on and three fitted standards: row 5 gives r = 4, which is
// past the block, so r becomes 1 and the row is the unknown with index 1.
ResultRow FindRow(Measurement& measurement, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  ResultRow result;
  if (row < 0) return result;
  if (row == 0) {
    result.kind = RowKind::Title;
    return result;
  }
  int r = row - 1;  // index inside the data rows
  if (withStdBlanks) {
    if (r < 2) {
      // The pair takes up two rows even when PairRecord finds nothing. The kind then stays None
      // and the cell comes out empty, while the blocks below keep their positions.
      result.record = PairRecord(measurement.StdBlankList, r);
      if (result.record) result.kind = RowKind::StdBlank;
      return result;
    }
    r -= 2;
  }
  if (withStds) {
    // The blank switch also decides whether all standards are shown or just the fitted ones, so it
    // is passed as `all` both here and to ShownStandard.
    const int n = ShownStandardCount(measurement, withStdBlanks);
    if (r < n) {
      result.record = ShownStandard(measurement, r, withStdBlanks);
      if (result.record) result.kind = RowKind::Std;
      return result;
    }
    r -= n;
  }
  if (withUnkBlanks) {
    if (r < 2) {
      result.record = PairRecord(measurement.UnkBlankList, r);
      if (result.record) result.kind = RowKind::UnkBlank;
      return result;
    }
    r -= 2;
  }
  if (r < measurement.UnkList.Count()) {
    result.record = measurement.UnkList.GetItems(r);
    if (result.record) {
      result.kind = RowKind::Unknown;
      result.unknownIndex = r;
    }
  }
  return result;
}

// An unknown nobody measured has no value to show: its value cells stay
// empty, never a number a sum would count.
bool UnmeasuredUnknown(const ResultRow& row) {
  // Standards and blanks are never held back here, whatever their Measured value.
  return row.kind == RowKind::Unknown && row.record && row.record->Measured != 1;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < 3; }

template <size_t N>
QString NameAt(const std::array<const char*, N>& names, int index) {
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  return index >= 0 && index < static_cast<int>(N) ? QString::fromUtf8(names[static_cast<size_t>(index)]) : QString();
}

// "As IF": the channel's element symbol, a blank and the column word.
QString ChannelTitle(Method& method, int channel, const char* word) {
  const int element = method.ChannelParams.Element[channel];
  if (element < 0 || element > 10) return QString();
  return NameAt(ElementSymbols, element) + QLatin1Char(' ') + QString::fromUtf8(word);
}

// Shared by the IF, SD and RSD columns: the stored value with `pattern`.
QString StoredValueText(Method& method, Measurement& measurement, int channel, int row, bool b, bool s, bool u,
                        const char* title, float (SAMPLE_PARAMS::*values)[3], const char* pattern) {
  // Has to come first: the channel indexes arrays of three in both the method and the record.
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(measurement, row, b, s, u);
  // The title row carries no record, so it must be answered before the null test below.
  if (found.kind == RowKind::Title) return ChannelTitle(method, channel, title);
  if (!found.record || UnmeasuredUnknown(found)) return QString();
  // The member pointer selects which of the record's three-element arrays is read, which lets one
  // function serve three columns.
  return FormatFloat(pattern, (found.record->*values)[channel]);
}

}  // namespace

int FittedStandardCount(Measurement& measurement) {
  int n = 0;
  for (int i = 0; i < measurement.StdList.Count(); ++i)
    if (StandardInFit(measurement, i)) ++n;
  return n;
}

int ResultRowCount(Measurement& measurement, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  // With five standards, three of them fitted, and four unknowns, withStds alone gives 1 + 3 + 4 =
  // 8 rows; all three switches give 1 + 2 + 5 + 2 + 4 = 14.
  return 1 + (withStdBlanks ? 2 : 0) + (withStds ? ShownStandardCount(measurement, withStdBlanks) : 0) +
         (withUnkBlanks ? 2 : 0) + measurement.UnkList.Count();
}

int32_t ResultTitleColor(Method& method, int channel) {
  return method.SystemParams.Color[ValidChannel(channel) ? channel : 0];
}

QString ResultNoText(Measurement& measurement, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  const ResultRow found = FindRow(measurement, row, withStdBlanks, withStds, withUnkBlanks);
  if (found.kind == RowKind::Title) return QString::fromUtf8(_UnkNo);
  // Number and name are shown for an unmeasured unknown too; only its value cells are blanked.
  return found.record ? found.record->GetNo() : QString();
}

QString ResultNameText(Measurement& measurement, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks) {
  const ResultRow found = FindRow(measurement, row, withStdBlanks, withStds, withUnkBlanks);
  if (found.kind == RowKind::Title) return QString::fromUtf8(_SampleName);
  return found.record ? found.record->GetName() : QString();
}

QString ResultIfText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                     bool withUnkBlanks) {
  return StoredValueText(method, measurement, channel, row, withStdBlanks, withStds, withUnkBlanks, _FluorStr,
                         &SAMPLE_PARAMS::IF, SignalFormat);
}

QString ResultSdText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                     bool withUnkBlanks) {
  return StoredValueText(method, measurement, channel, row, withStdBlanks, withStds, withUnkBlanks, "SD",
                         &SAMPLE_PARAMS::SD, SDFormat);
}

QString ResultRsdText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                      bool withUnkBlanks) {
  return StoredValueText(method, measurement, channel, row, withStdBlanks, withStds, withUnkBlanks, "RSD",
                         &SAMPLE_PARAMS::RSD, RSDFormat);
}

QString ResultConcText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks,
                       bool withStds, bool withUnkBlanks) {
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(measurement, row, withStdBlanks, withStds, withUnkBlanks);
  switch (found.kind) {
    case RowKind::Title: return ChannelTitle(method, channel, _ConcStr);
    // The stored concentration is shown as it is, without the factor that applies to unknowns.
    case RowKind::Std: return FormatFloat(ConcFormat, found.record->Conc[channel]);
    case RowKind::Unknown: return UnknownConcText(method, measurement, found.unknownIndex, channel);
    default: return QString();
  }
}

QString ResultUnitText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks,
                       bool withStds, bool withUnkBlanks) {
  if (!ValidChannel(channel)) return QString();
  const ResultRow found = FindRow(measurement, row, withStdBlanks, withStds, withUnkBlanks);
  switch (found.kind) {
    case RowKind::Title: return ChannelTitle(method, channel, _UnitStr);
    case RowKind::Std: return NameAt(ConcUnits, found.record->Unit[channel]);
    case RowKind::Unknown:
      // Type selects the list in which the same Unit index is looked up, so the index has no
      // meaning without it.
      if (found.record->Type == 0) return NameAt(LiquidUnits, found.record->Unit[channel]);
      if (found.record->Type == 1) return NameAt(SolidUnits, found.record->Unit[channel]);
      return QString();
    default: return QString();
  }
}

double SampleConcFactor(Method& method, Measurement& measurement, int index, int channel) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const SAMPLE_PARAMS* sample = ValidChannel(channel) ? measurement.UnkList.GetItems(index) : nullptr;
  if (!sample) return kNone;
  const double amount = sample->Amount;
  const double volume = sample->Volume;
  // An amount or volume of 0 would give an infinite or a zero factor, which
  // is no concentration at all.
  if (amount == 0.0 || volume == 0.0 || !std::isfinite(amount) || !std::isfinite(volume)) return kNone;
  const double unitFactor = UnitFactor(sample->Type, method.StockParams.Unit[channel], sample->Unit[channel]);
  const double ratio = amount / volume;
  // Dividing by amount / volume multiplies by volume / amount. With amount 0.5, volume 50,
  // dilution 2 and unit factor 1, the ratio is 0.01 and the factor 200.
  const double factor = static_cast<double>(sample->DiluteMultiple) / unitFactor / ratio;
  // Also catches a unit factor of 0 or NaN, so callers need just one isfinite test.
  return std::isfinite(factor) ? factor : kNone;
}

QString UnknownConcText(Method& method, Measurement& measurement, int index, int channel) {
  const double factor = SampleConcFactor(method, measurement, index, channel);
  if (!std::isfinite(factor)) return QString();
  // A finite factor proves that the record exists and the channel is valid, so neither is tested
  // again.
  const SAMPLE_PARAMS* sample = measurement.UnkList.GetItems(index);
  if (sample->Measured != 1) return QString();
  const double conc = sample->Conc[channel];
  // The negated comparison is true for NaN as well, which `conc < 0.0` would miss. This comes
  // after the factor test, so a negative value without a usable factor gives "" and not zero.
  if (!(conc >= 0.0)) return FormatFloat(ConcFormat, 0.0);
  const double value = conc * factor;
  // An infinite concentration or an overflowing product ends up as an empty cell.
  return std::isfinite(value) ? FormatFloat(ConcFormat, value) : QString();
}
