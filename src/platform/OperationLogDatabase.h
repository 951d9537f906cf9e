#pragma once
// The operation log's database: the table LOGTABLE in an SQLite file
// ("qelto.mdb" beside the program).
//
// One row per logged action:
//   LOGTABLE("日期" TEXT, "用户" TEXT, "日志" TEXT)
// "日期" holds the local moment of the action as "yyyy-MM-dd hh:mm:ss"
// (ISO text, so SQLite's strftime reads its parts), "用户" the user's name
// and "日志" the text; an index on "日期" serves the listings by moment
// and the periods.  Add creates the file, the table and the index when
// they are missing; the readers never create anything.  Every statement binds its
// values.  A file another program holds is waited for kBusyTimeoutMs at
// most.  Each call opens and closes its own connection.  GUI thread only.
#include <QDateTime>
#include <QList>
#include <QString>

struct OperationLogRow {
  QDateTime Moment;
  QString User;
  QString Text;
};

// The order of a listing: as the rows were added, by the moment (date and
// time together), or by the user or the text ignoring case (ASCII); rows
// of equal key follow in the order they were added, reversed when
// descending.
struct OperationLogOrder {
  enum Key { Added, Moment, User, Text };
  Key key = Added;
  bool ascending = true;
};

// Where a page of a listing ended: the key and the row of its last row.
struct OperationLogCursor {
  bool valid = false;
  QString key;
  qint64 row = 0;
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
  // How long a call waits for another program that holds the file.
  static constexpr int kBusyTimeoutMs = 250;

  explicit OperationLogDatabase(const QString& fileName);

  // Adds one row; false (with LastError) when the file or the row could
  // not be written.
  bool Add(const QDateTime& moment, const QString& user, const QString& text);
  // The rows of `period` in the order they were added; false (with
  // LastError) when the file is missing or cannot be read.
  bool Select(const OperationLogPeriod& period, QList<OperationLogRow>* rows);
  // One page of the listing of `period` in `order`: at most `limit` rows
  // that follow `after` (not valid: from the first); `last` gets where the
  // page ended (unchanged when it is empty).  The database orders the rows:
  // a page reads only what its period and its place in the order let
  // through, never the whole log into the program.
  bool SelectPage(const OperationLogPeriod& period, const OperationLogOrder& order, const OperationLogCursor& after,
                  int limit, QList<OperationLogRow>* rows, OperationLogCursor* last);
  // Deletes every row; false (with LastError) when that failed.
  bool Clear();

  QString LastError() const { return error_; }
  QString FileName() const { return fileName_; }

  // The text of the moment column for `moment`.
  static QString MomentText(const QDateTime& moment);

 private:
  bool SelectRows(const OperationLogPeriod& period, const OperationLogOrder& order, bool paged,
                  const OperationLogCursor& after, int limit, QList<OperationLogRow>* rows, OperationLogCursor* last);

  QString fileName_;
  QString error_;
};
