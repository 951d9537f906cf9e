/*
 * Turns the live sample lists into cells of the result table on request. data() sorts a request by
 * role, and CellText and ChannelColumn then resolve the position: the column gives the channel and
 * kind, the row a title, fitted standard or unknown. The text calls all get the same three list
 * switches, which have to describe the same rows that WantedRowCount counts. Colours and tool tips
 * go through ChannelColumn as well, so they follow a change of configuration together with the
 * texts.
 */
#include "report/ResultTableModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "report/ResultCellTexts.h"

namespace {

// The result table's switches: no carrier blanks, standards, no sample blanks.
constexpr bool kStdBlanks = false;
constexpr bool kStds = true;
constexpr bool kUnkBlanks = false;

// The lowest byte is red: 0x00FF0000 gives QColor(0, 0, 255), a pure blue.
QColor FromBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

ResultTableModel::ResultTableModel(Method& method, Measurement& measurement, QObject* parent)
    : SizedTableModel(1, 5, parent), method_(method), measurement_(measurement) {}

bool ResultTableModel::ChannelColumn(int column, int* channel, int* kind) const {
  // On false the two outputs stay untouched, so callers may read them only after true.
  if (column < 2) return false;
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  // Three columns belong to each channel: column 6 gives group 1 and kind 1, the concentration of
  // the second configured channel.
  const int group = (column - 2) / 3;
  // The column count is set separately from the configuration, so a column can exist without a
  // channel; its cells then stay blank.
  if (group >= static_cast<int>(channels.size())) return false;
  *channel = channels[static_cast<size_t>(group)];
  *kind = (column - 2) % 3;
  return true;
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ResultTableModel::WantedRowCount() const {
  return 1 + FittedStandardCount(measurement_) + measurement_.UnkList.Count();
}

bool ResultTableModel::SyncRowCount() { return ResizeRows(WantedRowCount()); }

void ResultTableModel::SetColumnCount(int count) {
  ResizeColumns(count);
}

QString ResultTableModel::CellText(int row, int column) const {
  if (column == 0) return ResultNoText(measurement_, row, kStdBlanks, kStds, kUnkBlanks);
  if (column == 1) return ResultNameText(measurement_, row, kStdBlanks, kStds, kUnkBlanks);
  int channel = 0, kind = 0;
  if (!ChannelColumn(column, &channel, &kind)) return QString();
  switch (kind) {
    case 0: return ResultIfText(method_, measurement_, channel, row, kStdBlanks, kStds, kUnkBlanks);
    case 1: return ResultConcText(method_, measurement_, channel, row, kStdBlanks, kStds, kUnkBlanks);
    default: return ResultUnitText(method_, measurement_, channel, row, kStdBlanks, kStds, kUnkBlanks);
  }
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, column);
    case Qt::BackgroundRole: {
      // A table of one data row is drawn all in button face.
      if (row == 0 || column == 0 || rows_ == 2) return QGuiApplication::palette().color(QPalette::Button);
      // Row 0 has already returned, so with 3 fitted standards rows 1 to 3 are standards and row 4
      // is the first unknown.
      return row <= FittedStandardCount(measurement_) ? kStandardColor : kUnknownColor;
    }
    case Qt::ForegroundRole: {
      if (row != 0) return QColor(Qt::black);
      int channel = 0, kind = 0;
      if (ChannelColumn(column, &channel, &kind)) return FromBgr(ResultTitleColor(method_, channel));
      return kTitleColor;
    }
    case Qt::ToolTipRole: {
      // The sample page shows the concentration of the measured solution;
      // this table that of the original sample.
      int channel = 0, kind = 0;
      // The row is not tested, so the tip appears over the title as well as over the values.
      if (ChannelColumn(column, &channel, &kind) && kind == 1) return QString::fromLatin1(kConcToolTip);
      return QVariant();
    }
    case Qt::FontRole:
      if (row == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return QVariant();
    default:
      return QVariant();
  }
}
