#include "platform/OperationLogDatabase.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/StationFile.h"

namespace {

constexpr char kLogMomentFormat[] = "yyyy-MM-dd hh:mm:ss";

const QString& CreateLogTable() {
  static const QString sql = QString::fromUtf8(
      "CREATE TABLE IF NOT EXISTS LOGTABLE (\"日期\" TEXT NOT NULL, \"用户\" TEXT, \"日志\" TEXT)");
  return sql;
}
// The listings by moment (and the periods, a range of moments) read this
// index instead of sorting the table; a log made before it existed gets it
// at its next row.
const QString& CreateMomentIndex() {
  static const QString sql =
      QString::fromUtf8("CREATE INDEX IF NOT EXISTS LOGTABLE_MOMENT ON LOGTABLE (\"日期\")");
  return sql;
}
const QString& InsertLogRow() {
  static const QString sql =
      QString::fromUtf8("INSERT INTO LOGTABLE (\"日期\", \"用户\", \"日志\") VALUES (?, ?, ?)");
  return sql;
}
// The key a listing is ordered by (see OperationLogOrder).
QString OrderKey(OperationLogOrder::Key key) {
  switch (key) {
    case OperationLogOrder::Moment: return QString::fromUtf8("\"日期\"");
    case OperationLogOrder::User: return QString::fromUtf8("IFNULL(\"用户\", '') COLLATE NOCASE");
    case OperationLogOrder::Text: return QString::fromUtf8("IFNULL(\"日志\", '') COLLATE NOCASE");
    case OperationLogOrder::Added: break;
  }
  return QStringLiteral("rowid");
}

// The listing of a period in `order`; a page (`paged`) starts after the
// row :afterRow whose key was :afterKey and :sameKey (`resumed`) and holds at most
// :limit rows.  The moment text of a period's rows lies within :from
// (inclusive) and :to (exclusive); that cheap text comparison comes first,
// so the date functions only see the rows it let through.
QString SelectLogRows(OperationLogPeriod::Kind kind, const OperationLogOrder& order, bool paged, bool resumed) {
  const QString key = OrderKey(order.key);
  const QString direction = order.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  const QString beyond = order.ascending ? QStringLiteral(" > ") : QStringLiteral(" < ");
  QString sql = QString::fromUtf8("SELECT \"日期\", \"用户\", \"日志\", rowid, %1 FROM LOGTABLE").arg(key);
  const QString range = QString::fromUtf8("\"日期\" >= :from AND \"日期\" < :to");
  const QString year = QString::fromUtf8("CAST(strftime('%Y', \"日期\") AS INTEGER) = :year");
  const QString month = QString::fromUtf8("CAST(strftime('%m', \"日期\") AS INTEGER) = :month");
  const QString day = QString::fromUtf8("CAST(strftime('%d', \"日期\") AS INTEGER) = :day");
  QStringList where;
  if (paged && resumed) {
    if (order.key == OperationLogOrder::Added)
      where << QStringLiteral("rowid") + beyond + QStringLiteral(":afterRow");
    else if (order.key == OperationLogOrder::Moment)
      // A row value: the moment index gives the page's start at once.
      where << QStringLiteral("(%1, rowid)%2(:afterKey, :afterRow)").arg(key, beyond);
    else
      where << QStringLiteral("(%1%2:afterKey OR (%1 = :sameKey AND rowid%2:afterRow))").arg(key, beyond);
  }
  if (kind == OperationLogPeriod::OneMonth) where << range << month << year;
  if (kind == OperationLogPeriod::OneDay) where << range << year << month << day;
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
  sql += QStringLiteral(" ORDER BY ");
  if (order.key != OperationLogOrder::Added) sql += key + direction + QStringLiteral(", ");
  sql += QStringLiteral("rowid") + direction;
  if (paged) sql += QStringLiteral(" LIMIT :limit");
  return sql;
}

// The moment texts that bound `period` (see SelectLogRows).
std::pair<QString, QString> MomentRange(const OperationLogPeriod& period) {
  const QDate first(period.Year, period.Month, period.kind == OperationLogPeriod::OneDay ? period.Day : 1);
  const QDate after = period.kind == OperationLogPeriod::OneDay ? first.addDays(1) : first.addMonths(1);
  const auto text = [](const QDate& d) {
    return d.isValid() ? QString::asprintf("%04d-%02d-%02d", d.year(), d.month(), d.day()) : QString();
  };
  // A period with no valid date matches nothing: from "~" on (after every digit).
  if (!first.isValid() || !after.isValid()) return {QStringLiteral("~"), QStringLiteral("~")};
  return {text(first), text(after)};
}

// The moment of a stored "yyyy-MM-dd hh:mm:ss" text, read by hand (a
// format-string parse costs more than the rest of reading a row); anything
// else goes through the format as before.
QDateTime MomentOf(const QString& text) {
  const auto digits = [&text](int at, int count) {
    int v = 0;
    for (int i = at; i < at + count; ++i) {
      const QChar c = text[i];
      if (c < u'0' || c > u'9') return -1;
      v = v * 10 + (c.unicode() - u'0');
    }
    return v;
  };
  if (text.size() == 19 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' && text[13] == u':' &&
      text[16] == u':') {
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    const QTime time(digits(11, 2), digits(14, 2), digits(17, 2));
    if (date.isValid() && time.isValid()) return QDateTime(date, time);
  }
  return QDateTime::fromString(text, QString::fromLatin1(kLogMomentFormat));
}

// Runs `work` on a connection of its own to `fileName`, removed afterwards.
// The text of the first failure goes to `error`.
bool WithLogConnection(const QString& fileName, QString* error, const std::function<bool(QSqlDatabase&)>& work) {
  static std::atomic<int> serial{0};
  const QString name = QStringLiteral("OperationLog%1").arg(++serial);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(fileName);
    // Another account's write holds the file for milliseconds; a file held
    // longer fails the call at once instead of freezing the window.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(OperationLogDatabase::kBusyTimeoutMs));
    if (!db.open()) {
      *error = db.lastError().text();
    } else {
      ok = work(db);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

bool ExecLogQuery(QSqlQuery& query, QString* error) {
  if (query.exec()) return true;
  *error = query.lastError().text();
  return false;
}

}  // namespace

OperationLogDatabase::OperationLogDatabase(const QString& fileName) : fileName_(fileName) {}

QString OperationLogDatabase::MomentText(const QDateTime& moment) {
  return moment.toString(QString::fromLatin1(kLogMomentFormat));
}

bool OperationLogDatabase::Add(const QDateTime& moment, const QString& user, const QString& text) {
  error_.clear();
  if (QFileInfo(fileName_).isDir()) {
    error_ = QStringLiteral("the log file is a folder");
    return false;
  }
  // SQLite opens the file by its name: in the station, a link at it (or at
  // a folder on the way, or at a journal's name) is refused first.
  error_ = StationFile::CheckDatabase(fileName_);
  if (!error_.isEmpty()) return false;
  // Made here, as the umask says, before SQLite makes it 0644 (less the
  // umask): in the station every account of its group writes the log.
  StationFile::Open(fileName_, O_WRONLY | O_CREAT, 0666, nullptr);
  return WithLogConnection(fileName_, &error_, [&](QSqlDatabase& db) {
    for (const QString* sql : {&CreateLogTable(), &CreateMomentIndex()}) {
      QSqlQuery create(db);
      if (!create.prepare(*sql) || !ExecLogQuery(create, &error_)) {
        if (error_.isEmpty()) error_ = create.lastError().text();
        return false;
      }
    }
    QSqlQuery insert(db);
    if (!insert.prepare(InsertLogRow())) {
      error_ = insert.lastError().text();
      return false;
    }
    insert.addBindValue(MomentText(moment));
    insert.addBindValue(user);
    insert.addBindValue(text);
    return ExecLogQuery(insert, &error_);
  });
}

bool OperationLogDatabase::Select(const OperationLogPeriod& period, QList<OperationLogRow>* rows) {
  return SelectRows(period, {}, false, {}, 0, rows, nullptr);
}

bool OperationLogDatabase::SelectPage(const OperationLogPeriod& period, const OperationLogOrder& order,
                                      const OperationLogCursor& after, int limit, QList<OperationLogRow>* rows,
                                      OperationLogCursor* last) {
  return SelectRows(period, order, true, after, limit, rows, last);
}

bool OperationLogDatabase::SelectRows(const OperationLogPeriod& period, const OperationLogOrder& order, bool paged,
                                      const OperationLogCursor& after, int limit, QList<OperationLogRow>* rows,
                                      OperationLogCursor* last) {
  error_ = StationFile::CheckDatabase(fileName_);
  if (!error_.isEmpty()) return false;
  const QFileInfo info(fileName_);
  if (!info.isFile()) {
    error_ = QStringLiteral("the log file does not exist");
    return false;
  }
  return WithLogConnection(fileName_, &error_, [&](QSqlDatabase& db) {
    QSqlQuery select(db);
    select.setForwardOnly(true);
    const bool resumed = paged && after.valid;
    if (!select.prepare(SelectLogRows(period.kind, order, paged, resumed))) {
      error_ = select.lastError().text();
      return false;
    }
    if (period.kind != OperationLogPeriod::All) {
      const auto [from, to] = MomentRange(period);
      select.bindValue(QStringLiteral(":from"), from);
      select.bindValue(QStringLiteral(":to"), to);
      select.bindValue(QStringLiteral(":year"), period.Year);
      select.bindValue(QStringLiteral(":month"), period.Month);
    }
    if (period.kind == OperationLogPeriod::OneDay) select.bindValue(QStringLiteral(":day"), period.Day);
    if (resumed) {
      select.bindValue(QStringLiteral(":afterRow"), after.row);
      if (order.key != OperationLogOrder::Added) select.bindValue(QStringLiteral(":afterKey"), after.key);
      if (order.key == OperationLogOrder::User || order.key == OperationLogOrder::Text)
        select.bindValue(QStringLiteral(":sameKey"), after.key);
    }
    if (paged) select.bindValue(QStringLiteral(":limit"), std::max(0, limit));
    if (!ExecLogQuery(select, &error_)) return false;
    while (select.next()) {
      OperationLogRow row;
      row.Moment = MomentOf(select.value(0).toString());
      row.User = select.value(1).toString();
      row.Text = select.value(2).toString();
      if (last) *last = {true, select.value(4).toString(), select.value(3).toLongLong()};
      if (rows) rows->append(row);
    }
    return true;
  });
}

bool OperationLogDatabase::Clear() {
  error_.clear();
  if (!QFileInfo(fileName_).isFile()) {
    error_ = QStringLiteral("the log file does not exist");
    return false;
  }
  return WithLogConnection(fileName_, &error_, [&](QSqlDatabase& db) {
    QSqlQuery remove(db);
    if (!remove.prepare(QStringLiteral("DELETE FROM LOGTABLE"))) {
      error_ = remove.lastError().text();
      return false;
    }
    return ExecLogQuery(remove, &error_);
  });
}
