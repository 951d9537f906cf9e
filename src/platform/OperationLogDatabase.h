#pragma once
// The operation log's database: the table LOGTABLE in an SQLite file
// ("qelto.mdb" beside the program).
//
// One row per logged action:
//   LOGTABLE("日期" TEXT, "用户" TEXT, "日志" TEXT)
// "日期" holds the local moment of the action as "yyyy-MM-dd hh:mm:ss"
// (ISO text, so SQLite's strftime reads its parts), "用户" the user's name
// and "日志" the text.  Add creates the file and the table when they are
// missing; the readers never create anything.  Every statement binds its
// values.  Each call opens and closes its own connection.  GUI thread only.
#include <QDateTime>
#include <QList>
#include <QString>

struct OperationLogRow {
  QDateTime Moment;
  QString User;
  QString Text;
};

// The rows a listing selects: all, one month of a year, or one day.
struct OperationLogPeriod {
  enum Kind { All, OneMonth, OneDay };
  Kind kind = All;
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

class OperationLogDatabase {
 public:
  explicit OperationLogDatabase(const QString& fileName);

  // Adds one row; false (with LastError) when the file or the row could
  // not be written.
  bool Add(const QDateTime& moment, const QString& user, const QString& text);
  // The rows of `period` in the order they were added; false (with
  // LastError) when the file is missing or cannot be read.
  bool Select(const OperationLogPeriod& period, QList<OperationLogRow>* rows);
  // One page of that listing: at most `limit` rows of `period` added after
  // the row `afterRow` (0: from the first), in the order they were added;
  // `lastRow` gets the row the page ended with (unchanged when it is
  // empty).  A page costs about its own rows, wherever it starts.
  bool SelectPage(const OperationLogPeriod& period, qint64 afterRow, int limit, QList<OperationLogRow>* rows,
                  qint64* lastRow);
  // Deletes every row; false (with LastError) when that failed.
  bool Clear();

  QString LastError() const { return error_; }
  QString FileName() const { return fileName_; }

  // The text of the moment column for `moment`.
  static QString MomentText(const QDateTime& moment);

 private:
  bool SelectRows(const OperationLogPeriod& period, bool paged, qint64 afterRow, int limit,
                  QList<OperationLogRow>* rows, qint64* lastRow);

  QString fileName_;
  QString error_;
};
