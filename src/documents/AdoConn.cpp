#include "AdoConn.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "DocumentFolders.h"
#include "foundation/StationFile.h"

namespace {
std::atomic<int> g_connectionSerial{0};
std::atomic<int> g_openConnections{0};

bool BindAndRun(QSqlQuery& query, const QString& sql, const QVariantList& params) {
  if (!query.prepare(sql)) return false;
  for (const QVariant& value : params) query.addBindValue(value);
  return query.exec();
}
}  // namespace

AdoConn::AdoConn() : file_(DatabaseFileName()) {}

AdoConn::~AdoConn() {
  if (!closed_) Close();
}

bool AdoConn::Connect() {
  if (connected_) return true;
  refused_.clear();
  // QSQLITE would create a missing file: the program never creates the
  // database, so a missing file is a failed connection.
  const QFileInfo info(file_);
  if (!info.exists() || !info.isFile()) return false;
  // SQLite opens the file by its name: in the station, a link at it (or on
  // the way, or at a journal's name) is refused first, and named.
  refused_ = StationFile::CheckDatabase(file_);
  if (!refused_.isEmpty()) return false;
  name_ = QStringLiteral("lumiscribe-%1").arg(++g_connectionSerial);
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file_);
    if (db.open()) {
      // Opening is lazy: a file that is not a database shows up at the
      // first statement.
      QSqlQuery probe(db);
      ok = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
      if (!ok) db.close();
    }
  }
  if (!ok) {
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    return false;
  }
  connected_ = true;
  ++g_openConnections;
  return true;
}

Recordset& AdoConn::OpenRecordset(const QString& sql, const QVariantList& params) {
  recordset_.Close();
  if (!Connect()) {
    QString text = QStringLiteral("无法打开数据库“%1”。").arg(QDir::toNativeSeparators(file_));
    if (!refused_.isEmpty()) text += u'\n' + refused_;
    recordset_ = Recordset(QSqlQuery(), false, text);
    return recordset_;
  }
  QSqlQuery query(QSqlDatabase::database(name_, false));
  query.setForwardOnly(true);
  const bool ok = BindAndRun(query, sql, params);
  const QString error = ok ? QString() : query.lastError().text();
  recordset_ = Recordset(std::move(query), ok, error);
  return recordset_;
}

bool AdoConn::Execute(const QString& sql, const QVariantList& params) {
  lastError_.clear();
  if (!Connect()) {
    lastError_ = refused_.isEmpty() ? QStringLiteral("cannot open %1").arg(file_) : refused_;
    return false;
  }
  QSqlQuery query(QSqlDatabase::database(name_, false));
  const bool ok = BindAndRun(query, sql, params);
  if (!ok) lastError_ = query.lastError().text();
  query.finish();
  return ok;
}

void AdoConn::Close() {
  recordset_.Close();
  if (connected_) {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    connected_ = false;
    --g_openConnections;
  }
  closed_ = true;
}

int AdoConn::OpenConnections() { return g_openConnections.load(); }
