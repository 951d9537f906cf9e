/*
 * Presents the stock solution and the standards of a measurement as table cells and writes typed
 * concentrations back. Nothing is cached: data() passes each role to a helper that reads the
 * method and the measurement at that moment, so a change made elsewhere shows after Repaint. An
 * edit enters through setData, is checked and stored by StoreEditText, and ends in Repaint. Most
 * display rules branch on AutoDilute, which also decides whether an edit touches one channel or
 * all three. Cells accept typing only while EditingEnabled is set, and StoreEditText clears it on
 * every path.
 */
#include "setup/StdGridModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

#include "controls/ControlTypes.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "setup/RackTrays.h"

namespace {

constexpr int kMsgInvalidData = 0;  // _error00

// _StdNo, _SampleZoneStr, _SamplePlateStr, _CupZoneStr
constexpr const char* kHeaderTexts[4] = {"No.", "Rack No.", "Rack type", "Position"};
constexpr char kOrigConc[] = "Stock Solution";  // _OrigConc

int ConcCount(const Measurement& measurement) { return measurement.ConcList.Count(); }

// Takes a non-const measurement because the result is writable. The const methods can still call
// it, since constness does not reach through a reference member. Callers treat null as "no such
// standard".
CONC_PARAMS* Standard(Measurement& measurement, int index) { return measurement.ConcList.GetItems(index); }

QString UnitText(const Method& method, int channel) {
  const int unit = method.StockParams.Unit[channel];
  // The check must come before the cast: a negative unit would become a huge index. The header
  // cell then shows empty parentheses.
  if (unit < 0 || unit >= static_cast<int>(ConcUnits.size())) return {};
  return QString::fromLatin1(ConcUnits[static_cast<size_t>(unit)]);
}

QString Conc(double value) { return FormatFloat(ConcFormat, value); }

}  // namespace

// The base is built before the members, so the row count comes from the parameter and not from
// measurement_. The 7 columns are the 4 fixed ones plus 3 channels, until SetColumnCount changes
// that.
StdGridModel::StdGridModel(Method& method, Measurement& measurement, QObject* parent)
    : SizedTableModel(WantedRows(measurement), 7, parent), method_(method), measurement_(measurement) {}

void StdGridModel::SetAutoDiluteSource(std::function<bool()> source) { autoDilute_ = std::move(source); }

// Without a source, the flag stored in the method decides.
bool StdGridModel::AutoDilute() const { return autoDilute_ ? autoDilute_() : method_.StockParams.IsAutoStd != 0; }

void StdGridModel::SetColumnCount(int count) { ResizeColumns(count); }

void StdGridModel::SetCurrentRow(int row) {
  if (row == currentRow_) return;
  const int old = currentRow_;
  currentRow_ = row;
  // Only column 0 depends on the current row, so two cells are repainted at most. The range check
  // drops -1 and a row that has gone since the list shrank.
  for (int r : {old, row})
    if (r >= 0 && r < rows_) emit dataChanged(index(r, 0), index(r, 0));
}

int StdGridModel::ChannelOfColumn(int column) const {
  if (column < kFirstChannelColumn) return -1;
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  const size_t slot = static_cast<size_t>(column - kFirstChannelColumn);
  // The slot counts from column 4: with two channels configured, columns 4 and 5 give channels[0]
  // and channels[1], and column 6 gives -1.
  return slot < channels.size() ? channels[slot] : -1;
}

QString StdGridModel::CellText(int row, int column) const {
  const bool autoDilute = AutoDilute();
  const int channel = ChannelOfColumn(column);
  if (row == 0) {
    if (column >= 0 && column < kFirstChannelColumn) return QString::fromLatin1(kHeaderTexts[column]);
    if (channel < 0) return {};
    return ElementSymbolText(method_.ChannelParams.Element[channel]) + QLatin1Char('(') + UnitText(method_, channel) +
           QLatin1Char(')');
  }
  // Standards are numbered from 0, so row 2 shows "0" and row 5 shows "3".
  if (column == 0) return row == kStockRow ? QString::fromLatin1(kOrigConc) : QString::number(row - 2);

  // The stock row has no standard and leaves this null. Each case below must therefore deal with
  // the stock row before it reads through the pointer.
  const CONC_PARAMS* standard = row >= kFirstStandardRow ? Standard(measurement_, row - kFirstStandardRow) : nullptr;
  if (row >= kFirstStandardRow && !standard) return {};
  const bool zeroWithoutVial = row == kFirstStandardRow && standard->Cup == 0;
  // Auto dilution: the stock row and standard 0 show the stock vial, the
  // other standards come from it and show no vial of their own.
  const bool stockPlace = autoDilute && (row == kStockRow || row == kFirstStandardRow);
  switch (column) {
    case 1:
      if (zeroWithoutVial) return QStringLiteral("--");
      if (stockPlace) return RackText(StockRack);
      if (autoDilute || row == kStockRow) return {};
      return RackText(standard->Area);
    case 2:
      if (zeroWithoutVial) return QStringLiteral("--");
      if (stockPlace) return TrayText(StockTray);
      if (autoDilute || row == kStockRow) return {};
      return TrayText(standard->Disk);
    case 3:
      if (row == kStockRow) return autoDilute ? QString::number(StockPos) : QString();
      if (autoDilute && row > kFirstStandardRow) return {};
      return QString::number(standard->Cup);
    default:
      break;
  }
  if (channel < 0) return {};
  if (row == kStockRow) return autoDilute ? Conc(method_.StockParams.OrigConc[channel]) : QString();
  return Conc(standard->Conc[channel]);
}

QColor StdGridModel::ButtonFace() { return QGuiApplication::palette().color(QPalette::Button); }

QColor StdGridModel::CellBackground(int row, int column) const {
  if (row == 0) return ButtonFace();
  // Goes with the white text that CellTextColor gives the same cell.
  if (column == 0) return row == currentRow_ ? Blue() : ButtonFace();
  if (AutoDilute()) {
    if (row == kStockRow || column >= kFirstChannelColumn) return MoneyGreen();
    return ButtonFace();
  }
  return row == kStockRow ? ButtonFace() : MoneyGreen();
}

QColor StdGridModel::CellTextColor(int row, int column) const {
  if (row == 0) {
    if (column < kFirstChannelColumn) return Blue();
    const int channel = ChannelOfColumn(column);
    if (channel >= 0) return ToQColor(method_.SystemParams.Color[channel]);
    return QColor(Qt::black);
  }
  if (column == 0 && row == currentRow_) return QColor(Qt::white);
  return QColor(Qt::black);
}

bool StdGridModel::CellBold(int row) const { return row == 0; }

// Gives plain numbers for rack and tray where CellText gives their display texts, and does not
// blank cells under auto dilution. Note that the column comes first here, the reverse of CellText.
QString StdGridModel::EditText(int column, int row) const {
  const int channel = ChannelOfColumn(column);
  if (row == kStockRow) {
    switch (column) {
      case 1: return QString::number(StockRack);
      case 2: return QString::number(StockTray);
      case 3: return QString::number(StockPos);
      default: return channel >= 0 ? Conc(method_.StockParams.OrigConc[channel]) : QString();
    }
  }
  const CONC_PARAMS* standard = row >= kFirstStandardRow ? Standard(measurement_, row - kFirstStandardRow) : nullptr;
  if (!standard) return {};
  switch (column) {
    case 1: return QString::number(standard->Area);
    case 2: return QString::number(standard->Disk);
    case 3: return QString::number(standard->Cup);
    default: return channel >= 0 ? Conc(standard->Conc[channel]) : QString();
  }
}

void StdGridModel::StoreEditText(int column, int row, const QString& text) {
  // Rack, tray type and position are never changed by typing.
  const int channel = ChannelOfColumn(column);
  // An emptied editor counts as a cancelled edit: the old value stays and no message appears.
  if (text.isEmpty() || row <= 0 || column < kFirstChannelColumn || channel < 0) {
    EditingEnabled = false;
    return;
  }
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    ShowMessageByCode(kMsgInvalidData);
    EditingEnabled = false;
    return;
  }
  if (row == kStockRow) {
    method_.StockParams.OrigConc[channel] = value;
  } else if (CONC_PARAMS* standard = measurement_.ConcList.GetItems(row - kFirstStandardRow)) {
    if (!AutoDilute()) {
      standard->Conc[channel] = value;
    } else {
      // Every channel of the standard is the same dilution of its stock.
      const double stock = method_.StockParams.OrigConc[channel];
      // A dilution cannot be stronger than its stock, so a larger entry is cut to the stock value.
      // A negative entry leaves the old value in place.
      if (value > stock)
        standard->Conc[channel] = stock;
      else if (value >= 0)
        standard->Conc[channel] = value;
      // Guards the division below; the other channels keep their values.
      if (stock == 0) {
        ShowMessageByCode(kMsgInvalidData);
      } else {
        // With stocks of 100, 200 and 50, typing 25 in the first channel gives a share of 0.25 and
        // sets the others to 50 and 12.5. The share uses the stored value, so an entry of 150
        // counts as 100.
        const double share = standard->Conc[channel] / stock;
        for (int other = 0; other < 3; ++other)
          if (other != channel) standard->Conc[other] = method_.StockParams.OrigConc[other] * share;
      }
    }
  }
  Repaint();
  EditingEnabled = false;
}

int StdGridModel::WantedRows(const Measurement& measurement) { return ConcCount(measurement) + 2; }

void StdGridModel::Repaint() {
  // Resizing comes first so that the last index below lies within the new row count.
  ResizeRows(WantedRows(measurement_));
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

QVariant StdGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return CellText(row, column);
    case Qt::EditRole: return EditText(column, row);
    case Qt::BackgroundRole: return CellBackground(row, column);
    case Qt::ForegroundRole: return CellTextColor(row, column);
    case Qt::TextAlignmentRole: return static_cast<int>(Qt::AlignCenter);
    case Qt::FontRole: {
      QFont font;
      font.setBold(CellBold(row));
      return font;
    }
    default: return {};
  }
}

bool StdGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  StoreEditText(index.column(), index.row(), value.toString());
  return true;
}

Qt::ItemFlags StdGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // The header row and the number column are fixed: they take no selection.
  if (index.row() == 0 || index.column() == 0) return Qt::ItemIsEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (EditingEnabled && index.column() >= kFirstChannelColumn) result |= Qt::ItemIsEditable;
  return result;
}
