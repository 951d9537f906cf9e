#include "platform/OperationLogDatabase.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <functional>

namespace {

constexpr char kLogMomentFormat[] = "yyyy-MM-dd hh:mm:ss";

const QString& CreateLogTable() {
  static const QString sql = QString::fromUtf8(
      "CREATE TABLE IF NOT EXISTS LOGTABLE (\"日期\" TEXT NOT NULL, \"用户\" TEXT, \"日志\" TEXT)");
  return sql;
}
const QString& InsertLogRow() {
  static const QString sql =
      QString::fromUtf8("INSERT INTO LOGTABLE (\"日期\", \"用户\", \"日志\") VALUES (?, ?, ?)");
  return sql;
}
QString SelectLogRows(OperationLogPeriod::Kind kind) {
  QString sql = QString::fromUtf8("SELECT \"日期\", \"用户\", \"日志\" FROM LOGTABLE");
  const QString year = QString::fromUtf8("CAST(strftime('%Y', \"日期\") AS INTEGER) = :year");
  const QString month = QString::fromUtf8("CAST(strftime('%m', \"日期\") AS INTEGER) = :month");
  const QString day = QString::fromUtf8("CAST(strftime('%d', \"日期\") AS INTEGER) = :day");
  if (kind == OperationLogPeriod::OneMonth) sql += QStringLiteral(" WHERE ") + month + QStringLiteral(" AND ") + year;
  if (kind == OperationLogPeriod::OneDay)
    sql += QStringLiteral(" WHERE ") + year + QStringLiteral(" AND ") + month + QStringLiteral(" AND ") + day;
  return sql + QStringLiteral(" ORDER BY rowid");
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
  return WithLogConnection(fileName_, &error_, [&](QSqlDatabase& db) {
    QSqlQuery create(db);
    if (!create.prepare(CreateLogTable()) || !ExecLogQuery(create, &error_)) {
      if (error_.isEmpty()) error_ = create.lastError().text();
      return false;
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
  error_.clear();
  const QFileInfo info(fileName_);
  if (!info.isFile()) {
    error_ = QStringLiteral("the log file does not exist");
    return false;
  }
  return WithLogConnection(fileName_, &error_, [&](QSqlDatabase& db) {
    QSqlQuery select(db);
    select.setForwardOnly(true);
    if (!select.prepare(SelectLogRows(period.kind))) {
      error_ = select.lastError().text();
      return false;
    }
    if (period.kind != OperationLogPeriod::All) {
      select.bindValue(QStringLiteral(":year"), period.Year);
      select.bindValue(QStringLiteral(":month"), period.Month);
    }
    if (period.kind == OperationLogPeriod::OneDay) select.bindValue(QStringLiteral(":day"), period.Day);
    if (!ExecLogQuery(select, &error_)) return false;
    while (select.next()) {
      OperationLogRow row;
      row.Moment = QDateTime::fromString(select.value(0).toString(), QString::fromLatin1(kLogMomentFormat));
      row.User = select.value(1).toString();
      row.Text = select.value(2).toString();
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
