/*
 * Answers a view's requests for the sample grid by working out each text, colour and flag from the
 * measurement's lists when asked. RecordAtRow is the hub: it turns a table row into a record and a
 * list number, and ShownText and Background build on both. The row count alone can lag behind the
 * lists, so SyncRowCount has to run after they change. Edited text is not kept here but handed to
 * the OnSetEditText callback.
 */
#include "measure/SampleGridModel.h"

#include <QApplication>
#include <QPalette>

#include "controls/ControlTypes.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/SampleCellText.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"

namespace {

int CountOf(const TSampleList* list) { return list ? list->Count() : 0; }

}  // namespace

SampleGridModel::SampleGridModel(Method& method, Measurement& measurement, QObject* parent)
    : SizedTableModel(1, 5, parent), method_(method), measurement_(measurement) {}

void SampleGridModel::SetTab(int tab) {
  tab_ = tab;
  // The tab changes texts but not the shape of the grid, so a data signal over the full range is
  // enough. The guard avoids building invalid indexes for an empty grid.
  if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int SampleGridModel::WantedRowCount() const {
  // The leading 1 is the title row; lists of 2, 3, 1 and 4 records give 11 rows.
  return 1 + measurement_.StdBlankList.Count() + measurement_.StdList.Count() + measurement_.UnkBlankList.Count() +
         measurement_.UnkList.Count();
}

bool SampleGridModel::SyncRowCount() { return ResizeRows(WantedRowCount()); }

void SampleGridModel::SetColumnCount(int count) {
  if (count < 1 || count == columns_) return;
  ResizeColumns(count);
}

// Walks the lists in display order, taking each list's length off the index until it falls inside
// one. With lengths 2, 3, 1 and 4, row 5 starts as index 4, becomes 2 after the first list and
// lands on the third standard, type 1. The array order must match the type numbers used in
// ShownText and Background.
SAMPLE_PARAMS* SampleGridModel::RecordAtRow(int row, int* type) const {
  if (type) *type = -1;
  int i = row - 1;
  if (i < 0) return nullptr;
  TSampleList* lists[] = {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList,
                          &measurement_.UnkList};
  for (int t = 0; t < 4; ++t) {
    const int n = CountOf(lists[t]);
    if (i < n) {
      if (type) *type = t;
      return lists[t]->GetItems(i);
    }
    i -= n;
  }
  return nullptr;
}

int SampleGridModel::MarkedRow() const {
  const int key = measurement_.CurrentSampleNo;
  if (key == 0) return -1;
  // With CurrentSampleNo 3 the mark is on row 4 if a record has that key, otherwise on row 3.
  return FindSampleByKey(measurement_, key) ? key + 1 : key;
}

QString SampleGridModel::TitleText(int tab, int column) const { return SampleColumnTitle(method_, tab, column); }

QString SampleGridModel::ShownText(int row, int column) const {
  if (row == 0) return TitleText(tab_, column);
  int type = -1;
  const SAMPLE_PARAMS* s = RecordAtRow(row, &type);
  if (!s) return QString();
  // Samples (type 3) are left out, so they show their stored rack and rack type even at position
  // 0.
  if ((column == 1 || column == 2) && type >= 0 && type <= 2 && s->Cup == 0) return QStringLiteral("--");
  return SampleCellText(method_, measurement_, tab_, s, column);
}

QColor SampleGridModel::Background(int row, int column) const {
  Q_UNUSED(column);
  const QPalette palette = QApplication::palette();
  if (row == 0) return palette.color(QPalette::Button);
  int type = -1;
  const SAMPLE_PARAMS* s = RecordAtRow(row, &type);
  // A row past the lists leaves type at -1 and gets the base colour, as both kinds of blank do.
  switch (type) {
    case 1: return IsExcludedStandard(measurement_, s) ? palette.color(QPalette::Disabled, QPalette::WindowText) : kStandardColor;
    case 3: return kSampleColor;
    default: return palette.color(QPalette::Base);
  }
}

QVariant SampleGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int row = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return ShownText(row, column);
    // The callback lets an editor open with a text other than the displayed one.
    case Qt::EditRole: return OnGetEditText ? OnGetEditText(column, row) : ShownText(row, column);
    case Qt::BackgroundRole: return Background(row, column);
    case Qt::ForegroundRole:
      if (row == 0 && column >= SampleFirstChannelColumn)
        return ToQColor(method_.SystemParams.Color[SampleColumnChannel(method_, column)]);
      return QVariant();
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case MarkerRole: return row > 0 && row == MarkedRow();
    case TitleRole: return row == 0;
    default: return QVariant();
  }
}

Qt::ItemFlags SampleGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Title row and first column stay read-only even while editing is on.
  if (editing_ && tab_ == 4 && index.row() > 0 && index.column() > 0) f |= Qt::ItemIsEditable;
  return f;
}

bool SampleGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // The callback takes the column before the row, the reverse of QModelIndex order. The signal
  // afterwards makes the view read the cell again.
  if (OnSetEditText) OnSetEditText(index.column(), index.row(), value.toString());
  emit dataChanged(index, index);
  return true;
}
