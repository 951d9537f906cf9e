/*
 * Turns the sample list into the texts, colours and flags of a grid. A view asks data(), which
 * hands each role to a Cell function; these find the sample through SampleAtRow and the unit's
 * channel through ChannelOfColumn. Since cell contents are read afresh on each request, a change
 * to the list or the method shows only after Repaint, which also corrects the row count. The
 * current row is kept here and affects only the colours of the number column.
 */
#include "setup/SampleTableModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <vector>

#include "controls/ControlTypes.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "setup/RackTrays.h"

namespace {

// _UnkNo, _SampleName, _UnkModality, _UnkFraction, _Samplearea, _Sampletray,
// _TitleSampleCupPos, _Blankcorrection
constexpr const char* kSampleHeaders[SampleTableModel::kFixedColumns] = {
    "No.", "Name", "Type", "W/V(V/V)", "Rack No.", "Rack Type", "Pos.", "Blank correction"};
// _UnkFirstUnit, _UnkSecondUnit, _UnkThirdUnit
constexpr const char* kUnitHeaders[3] = {"A unit", "B unit", "C unit"};
// _UnkLiquid, _UnkSolid
constexpr const char* kKindNames[2] = {"Liquid", "Solid"};

int SampleCount(const Measurement& measurement) { return measurement.UnkList.Count(); }

QString RatioText(const Method& method, double value) {
  // A format index outside the table falls back to entry 0 instead of reading past the end.
  const int format = method.DRDisplayFormat >= 0 && method.DRDisplayFormat < static_cast<int>(DecimalFormats.size())
                         ? method.DRDisplayFormat
                         : 0;
  return FormatFloat(DecimalFormats[static_cast<size_t>(format)], value);
}

QString NumberText(const SAMPLE_PARAMS& s) {
  // Number texts count from 0; the table counts from 1.  A text that is no
  // number (older files) is shown as it is.
  const QString text = s.GetNo();
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  // Widened before adding 1, so 2147483647 becomes 2147483648 rather than overflowing; an ordinary
  // "0" shows as "1".
  return ok ? QString::number(static_cast<long long>(number) + 1) : text;
}

QString BlankText(const Measurement& measurement, const SAMPLE_PARAMS& s) {
  // The list may hold more blanks than a sample has flags, so the smaller count bounds the loop.
  const int blanks = std::min(measurement.UnkBlankList.Count(), static_cast<int>(SAMPLE_PARAMS::kBlankFlags));
  QString text;
  // Flags 1 and 3 set give "1,3,"; the trailing comma stays.
  for (int n = 1; n <= blanks; ++n)
    if (s.BlankFlag[n - 1]) text += QString::number(n) + QLatin1Char(',');
  return text;
}

}  // namespace

// WantedRows is static and takes the measurement as an argument because the base class is built
// before measurement_ is bound.
SampleTableModel::SampleTableModel(Method& method, Measurement& measurement, QObject* parent)
    : SizedTableModel(WantedRows(measurement), kFixedColumns, parent), method_(method), measurement_(measurement) {}

void SampleTableModel::SetColumnCount(int count) { ResizeColumns(count); }

void SampleTableModel::SetCurrentRow(int row) {
  if (row == currentRow_) return;
  const int old = currentRow_;
  currentRow_ = row;
  // Both the row that loses the highlight and the one that gains it are repainted. The range test
  // skips the initial -1 and rows that have since gone.
  for (int r : {old, row})
    if (r >= 0 && r < rows_) emit dataChanged(index(r, 0), index(r, 0));
}

SAMPLE_PARAMS* SampleTableModel::SampleAtRow(int row) const {
  if (row < 1) return nullptr;
  return measurement_.UnkList.GetItems(row - 1);
}

// Unit columns are packed without gaps, so a column's place is not its channel: with channels {0,
// 2}, column 9 is slot 1 and yields channel 2, while column 10 yields -1.
int SampleTableModel::ChannelOfColumn(int column) const {
  if (column < kFirstUnitColumn) return -1;
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  const size_t slot = static_cast<size_t>(column - kFirstUnitColumn);
  return slot < channels.size() ? channels[slot] : -1;
}

// The negative test must come first, as the later checks look only at the upper end. Any kind
// other than 1 uses the liquid names.
QString SampleTableModel::UnitName(int kind, int unit) {
  if (unit < 0) return {};
  if (kind == 1) return unit < static_cast<int>(SolidUnits.size()) ? QString::fromLatin1(SolidUnits[unit]) : QString();
  return unit < static_cast<int>(LiquidUnits.size()) ? QString::fromLatin1(LiquidUnits[unit]) : QString();
}

QString SampleTableModel::CellText(int row, int column) const {
  if (row == 0) {
    if (column >= 0 && column < kFixedColumns) return QString::fromLatin1(kSampleHeaders[column]);
    const int channel = ChannelOfColumn(column);
    return channel >= 0 ? QString::fromLatin1(kUnitHeaders[channel]) : QString();
  }
  const SAMPLE_PARAMS* s = SampleAtRow(row);
  // A row without a sample, such as row 1 of an empty list, shows blank cells.
  if (!s) return {};
  switch (column) {
    case 0: return NumberText(*s);
    case 1: return s->GetName();
    case 2: return QString::fromLatin1(kKindNames[s->Type == 1 ? 1 : 0]);
    case 3: return RatioText(method_, s->Amount) + QLatin1Char('/') + RatioText(method_, s->Volume);
    case 4: return RackText(s->Area);
    case 5: return TrayText(s->Disk);
    case 6: return QString::number(s->Cup);
    case 7: return BlankText(measurement_, *s);
    default: break;
  }
  const int channel = ChannelOfColumn(column);
  // The unit is stored per channel, so it is indexed by channel and not by column; the type picks
  // which name table applies.
  return channel >= 0 ? UnitName(s->Type == 1 ? 1 : 0, s->Unit[channel]) : QString();
}

QColor SampleTableModel::ButtonFace() { return QGuiApplication::palette().color(QPalette::Button); }

QColor SampleTableModel::CellBackground(int row, int column) const {
  // With one sample or none the whole grid is button face.
  const bool filled = rows_ > 2;
  if (row == 0) return ButtonFace();
  if (column == 0) return filled && row == currentRow_ ? Blue() : ButtonFace();
  return filled ? Cream() : ButtonFace();
}

// Header cells of unit columns take their channel's configured colour. The white number must go
// with the blue fill, so the condition matches the one in CellBackground.
QColor SampleTableModel::CellTextColor(int row, int column) const {
  if (row == 0) {
    if (column < kFixedColumns) return Blue();
    const int channel = ChannelOfColumn(column);
    return channel >= 0 ? ToQColor(method_.SystemParams.Color[channel]) : QColor(Qt::black);
  }
  if (column == 0 && rows_ > 2 && row == currentRow_) return QColor(Qt::white);
  return QColor(Qt::black);
}

// One header row plus at least one data row: 0 and 1 samples both give 2 rows, 3 samples give 4.
int SampleTableModel::WantedRows(const Measurement& measurement) { return std::max(SampleCount(measurement), 1) + 1; }

void SampleTableModel::Repaint() {
  // Resizing comes first so that the range reported below covers the new rows.
  ResizeRows(WantedRows(measurement_));
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

QVariant SampleTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return CellText(row, column);
    case Qt::BackgroundRole: return CellBackground(row, column);
    case Qt::ForegroundRole: return CellTextColor(row, column);
    case Qt::TextAlignmentRole: return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: {
      QFont font(QStringLiteral("Arial"));
      font.setBold(CellBold(row));
      return font;
    }
    // Roles not handled here get an invalid value, on which views and delegates use their
    // defaults.
    default: return {};
  }
}

Qt::ItemFlags SampleTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The header row and the number column are fixed: they take no selection.
  if (index.row() == 0 || index.column() == 0) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
