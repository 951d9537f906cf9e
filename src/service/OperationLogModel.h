#pragma once
// The rows of one period of the operation log for the viewer's list:
// date, time ("hh:mm:ss AP"), user and text.
//
// The rows come from the log file a page at a time, in the order the
// database sorts them: Reset reads the first page, and the list asks for
// the next (canFetchMore/fetchMore) as it scrolls towards the end, so a log
// of years shows its first screen at once, whichever order it is listed
// in.  GUI thread only.
#include <QAbstractTableModel>
#include <QString>
#include <QVector>

#include "platform/OperationLogDatabase.h"

class OperationLogModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum : int { ColumnCount = 4 };
  // Rows read at a time: the first page fills a screen, the later ones a
  // few screens.
  static constexpr int kFirstPageRows = 200;
  static constexpr int kPageRows = 2000;

  explicit OperationLogModel(QObject* parent = nullptr);

  // Lists `period` of the log in `fileName` in `order` from its first row;
  // false (the list empty, LastError set) when the log could not be read.
  bool Reset(const QString& fileName, const OperationLogPeriod& period, const OperationLogOrder& order = {});
  // Empties the list.
  void Clear();
  // Lists the period again from its first row, ordered by `column`: the
  // date and the time both order by the moment, the user and the text by
  // their text ignoring case.  False when the log could not be read.
  bool Sort(int column, bool ascending);
  // The order of `column` (0 date, 1 time, 2 user, 3 text).
  static OperationLogOrder OrderOfColumn(int column, bool ascending);
  // Every row of the period has been read.
  bool AtEnd() const { return atEnd_; }
  QString LastError() const { return error_; }
  // The texts of `row`: date, time, user, text.
  QString Text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  struct Row {
    QString Texts[ColumnCount];
  };
  // Reads the next page of at most `limit` rows into `page`; false when
  // the read failed (the listing then ends).
  bool ReadPage(int limit, QList<OperationLogRow>* page);
  void Append(const QList<OperationLogRow>& page);
  // Reads the next page and adds it to the list.
  bool FetchPage(int limit);

  QString fileName_;
  OperationLogPeriod period_;
  OperationLogOrder order_;
  QVector<Row> rows_;
  OperationLogCursor last_;
  bool atEnd_ = true;
  QString error_;
  QString titles_[ColumnCount];
  QVariant icons_[ColumnCount];
};
