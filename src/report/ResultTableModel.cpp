#include "report/ResultTableModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include "core/Globals.h"
#include "core/WindowRoutines.h"
#include "report/ResultCellTexts.h"

namespace {

// The result table's switches: no carrier blanks, standards, no sample blanks.
constexpr bool kStdBlanks = false;
constexpr bool kStds = true;
constexpr bool kUnkBlanks = false;

bool ListsExist() { return StdList && UnkList; }

QColor FromBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The channel of a column 2.. of the current configuration and the column's
// kind (0 IF, 1 Conc., 2 Unit); false when the configuration has no such
// column.
bool ChannelColumn(int column, int* channel, int* kind) {
  if (column < 2) return false;
  const std::vector<int> channels = ChannelsOfConfig(ChannelParams.ChannelConfig);
  const int group = (column - 2) / 3;
  if (group >= static_cast<int>(channels.size())) return false;
  *channel = channels[static_cast<size_t>(group)];
  *kind = (column - 2) % 3;
  return true;
}

}  // namespace

ResultTableModel::ResultTableModel(QObject* parent) : SizedTableModel(1, 5, parent) {}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int ResultTableModel::WantedRowCount() {
  if (!ListsExist()) return -1;
  return 1 + FittedStandardCount() + UnkList->Count();
}

bool ResultTableModel::SyncRowCount() { return ResizeRows(WantedRowCount()); }

void ResultTableModel::SetColumnCount(int count) {
  ResizeColumns(count);
}

QString ResultTableModel::CellText(int row, int column) {
  if (column == 0) return ResultNoText(row, kStdBlanks, kStds, kUnkBlanks);
  if (column == 1) return ResultNameText(row, kStdBlanks, kStds, kUnkBlanks);
  int channel = 0, kind = 0;
  if (!ChannelColumn(column, &channel, &kind)) return QString();
  switch (kind) {
    case 0: return ResultIfText(channel, row, kStdBlanks, kStds, kUnkBlanks);
    case 1: return ResultConcText(channel, row, kStdBlanks, kStds, kUnkBlanks);
    default: return ResultUnitText(channel, row, kStdBlanks, kStds, kUnkBlanks);
  }
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ListsExist()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, column);
    case Qt::BackgroundRole: {
      // A table of one data row is drawn all in button face.
      if (row == 0 || column == 0 || rows_ == 2) return QGuiApplication::palette().color(QPalette::Button);
      return row <= FittedStandardCount() ? kStandardColor : kUnknownColor;
    }
    case Qt::ForegroundRole: {
      if (row != 0) return QColor(Qt::black);
      int channel = 0, kind = 0;
      if (ChannelColumn(column, &channel, &kind)) return FromBgr(ResultTitleColor(channel));
      return kTitleColor;
    }
    case Qt::ToolTipRole: {
      // The sample page shows the concentration of the measured solution;
      // this table that of the original sample.
      int channel = 0, kind = 0;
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
