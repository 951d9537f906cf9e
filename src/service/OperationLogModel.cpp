/*
 * Shows the operation log as a table that grows page by page. Reset starts a new query and reads
 * its first page; when the view wants more, fetchMore continues after the position kept in last_,
 * until atEnd_ says there is nothing left. Date and time are turned into text as rows are
 * appended, so data only looks cells up.
 */
#include "service/OperationLogModel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

OperationLogModel::OperationLogModel(QObject* parent) : QAbstractTableModel(parent) {}

bool OperationLogModel::Reset(const QString& fileName, const OperationLogPeriod& period,
                              const OperationLogOrder& order) {
  // The first page is read inside the reset: the list shows it at once.
  beginResetModel();
  fileName_ = fileName;
  period_ = period;
  order_ = order;
  rows_.clear();
  last_ = {};
  atEnd_ = false;
  error_.clear();
  QList<OperationLogRow> page;
  const bool read = ReadPage(kFirstPageRows, &page);
  if (read) Append(page);
  // Runs after a failed read too, since each begin needs its end; the list is then empty.
  endResetModel();
  return read;
}

// Setting atEnd_ keeps the view from fetching into the emptied list. The file name, period and
// order stay, so Sort can read the log again.
void OperationLogModel::Clear() {
  beginResetModel();
  rows_.clear();
  last_ = {};
  atEnd_ = true;
  endResetModel();
}

bool OperationLogModel::ReadPage(int limit, QList<OperationLogRow>* page) {
  if (atEnd_) return true;
  OperationLogDatabase log(fileName_);
  // last_ is both the place to continue from and the place the new position is stored.
  if (!log.SelectPage(period_, order_, last_, limit, page, &last_)) {
    error_ = log.LastError();
    page->clear();
    // Stops canFetchMore from offering the failed query again; Reset makes reading possible once
    // more.
    atEnd_ = true;
    return false;
  }
  // A short page is the last. If the rows end exactly on a full page, one more read finds an empty
  // page.
  atEnd_ = page->size() < limit;
  return true;
}

namespace {

// "yyyy-MM-dd" and "hh:mm:ss AP" (12-hour clock) of `moment`, written by
// hand: a format string is parsed again for every call.
QString DateText(const QDateTime& moment) {
  if (!moment.isValid()) return QString();
  const QDate d = moment.date();
  return QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day());
}
QString TimeText(const QDateTime& moment) {
  if (!moment.isValid()) return QString();
  const QTime t = moment.time();
  // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
  const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  return QString::asprintf("%02d:%02d:%02d %s", hour, t.minute(), t.second(), t.hour() < 12 ? "AM" : "PM");
}

}  // namespace

void OperationLogModel::Append(const QList<OperationLogRow>& page) {
  rows_.reserve(rows_.size() + page.size());
  // The texts stand in column order, the same order as the sort keys in OrderOfColumn.
  for (const OperationLogRow& r : page) rows_.append(Row{{DateText(r.Moment), TimeText(r.Moment), r.User, r.Text}});
}

bool OperationLogModel::FetchPage(int limit) {
  QList<OperationLogRow> page;
  if (!ReadPage(limit, &page)) return false;
  if (page.isEmpty()) return true;
  // Both ends are inclusive: 100 rows and a page of 50 announce 100 to 149. An empty page would
  // give an end before the start, so it has returned already.
  beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + page.size() - 1));
  Append(page);
  endInsertRows();
  return true;
}

OperationLogOrder OperationLogModel::OrderOfColumn(int column, bool ascending) {
  // The date and time columns both sort by the full moment, so sorting by time does not mix the
  // days.
  static constexpr OperationLogOrder::Key kKeys[ColumnCount] = {OperationLogOrder::Moment, OperationLogOrder::Moment,
                                                                OperationLogOrder::User, OperationLogOrder::Text};
  return {column >= 0 && column < ColumnCount ? kKeys[column] : OperationLogOrder::Added, ascending};
}

bool OperationLogModel::Sort(int column, bool ascending) {
  if (column < 0 || column >= ColumnCount) return false;
  // Reads again from the log instead of rearranging rows_, which may hold only the first pages.
  return Reset(fileName_, period_, OrderOfColumn(column, ascending));
}

QString OperationLogModel::Text(int row, int column) const {
  if (row < 0 || row >= rows_.size() || column < 0 || column >= ColumnCount) return QString();
  return rows_[row].Texts[column];
}

// Rows have no children, so a valid parent has none to count.
int OperationLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int OperationLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant OperationLogModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return QVariant();
  return Text(index.row(), index.column());
}

QVariant OperationLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return QVariant();
  if (role == Qt::DisplayRole) return titles_[section];
  if (role == Qt::DecorationRole) return icons_[section];
  return QVariant();
}

// Titles and icons are kept per column in the model; other roles are refused without a change
// signal.
bool OperationLogModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return false;
  if (role == Qt::DisplayRole)
    titles_[section] = value.toString();
  else if (role == Qt::DecorationRole)
    icons_[section] = value;
  else
    return false;
  emit headerDataChanged(orientation, section, section);
  return true;
}

bool OperationLogModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void OperationLogModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid()) FetchPage(kPageRows);
}
