#include "platform/LabDatabaseClient.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace {

Q_LOGGING_CATEGORY(lcLabDb, "qelto.labdb", QtWarningMsg)

constexpr char kInsertResult[] =
    "INSERT INTO Results (SampleCode, Element, Concentration, UploadedAt) VALUES (?, ?, ?, ?)";
constexpr char kSelectItems[] = "SELECT Items FROM Barcodes WHERE Barcode = ?";
constexpr char kSelectTables[] =
    "SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('barcodes', 'results')";

// SQLite's "database is busy" and "table is locked" (primary codes).
bool IsBusy(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

QString Now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

}  // namespace

LabDatabaseClient::LabDatabaseClient(const QString& connectionName) : connectionName_(connectionName) {}

LabDatabaseClient::~LabDatabaseClient() { DisConnect(); }

void LabDatabaseClient::SetFileName(const QString& fileName) { fileName_ = fileName; }

QString LabDatabaseClient::FileName() const { return fileName_; }

bool LabDatabaseClient::IsConnect() const { return open_; }

QString LabDatabaseClient::LastError() const { return lastError_; }

bool LabDatabaseClient::Fail(const QString& what, const QString& detail) {
  lastError_ = QStringLiteral("Laboratory database \"%1\": %2").arg(fileName_, what);
  qCInfo(lcLabDb).noquote() << lastError_ << detail;
  return false;
}

bool LabDatabaseClient::ConnectDB() {
  if (open_) return true;
  lastError_.clear();
  if (fileName_.trimmed().isEmpty()) {
    lastError_ = QStringLiteral("No laboratory database file is set ([LabDatabase] File of Qelto.ini).");
    return false;
  }
  const QFileInfo info(fileName_);
  if (!info.exists()) return Fail(QStringLiteral("the file does not exist."), QString());
  // A folder is no database file (SQLite would report it only on the first
  // statement, and then with a misleading text).
  if (info.isDir()) return Fail(QStringLiteral("this is a folder, not a database file."), QString());
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // "mode=rw": a file that vanished since the check is not created anew.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
      Fail(QStringLiteral("the file cannot be opened."), db.lastError().databaseText());
    } else {
      QSqlQuery tables(db);
      QStringList found;
      if (tables.exec(QString::fromLatin1(kSelectTables))) {
        while (tables.next()) found << tables.value(0).toString();
        QStringList missing;
        if (!found.contains(QStringLiteral("barcodes"))) missing << QStringLiteral("Barcodes");
        if (!found.contains(QStringLiteral("results"))) missing << QStringLiteral("Results");
        ok = missing.isEmpty();
        if (!ok) Fail(QStringLiteral("the table %1 is missing.").arg(missing.join(QStringLiteral(", "))), QString());
      } else if (IsBusy(tables.lastError())) {
        Fail(QStringLiteral("the file is locked by another program."), tables.lastError().databaseText());
      } else {
        Fail(QStringLiteral("the file is no database."), tables.lastError().databaseText());
      }
      if (!ok) db.close();
    }
  }
  if (!ok) {
    QSqlDatabase::removeDatabase(connectionName_);
    return false;
  }
  open_ = true;
  return true;
}

void LabDatabaseClient::DisConnect() {
  if (!open_) return;
  open_ = false;
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isValid()) db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
}

bool LabDatabaseClient::UploadConc(const QString& sampleCode, const QString& element,
                                   const QString& concentration) {
  if (!open_) return false;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return false;
  QSqlQuery insert(db);
  if (!insert.prepare(QString::fromLatin1(kInsertResult)))
    return Fail(QStringLiteral("the result was not stored."), insert.lastError().databaseText());
  insert.addBindValue(sampleCode);
  insert.addBindValue(element);
  insert.addBindValue(concentration);
  insert.addBindValue(Now());
  if (!insert.exec()) return Fail(QStringLiteral("the result was not stored."), insert.lastError().databaseText());
  lastError_.clear();
  return true;
}

LabUploadOutcome LabDatabaseClient::UploadAll(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                                              const std::function<bool(int)>& rowStored,
                                              const std::function<bool()>& stopped) {
  lastError_.clear();
  if (!open_) {
    Fail(QStringLiteral("no connection is open."), QString());
    return LabUploadOutcome::Failed;
  }
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) {
    Fail(QStringLiteral("no connection is open."), QString());
    return LabUploadOutcome::Failed;
  }
  const auto gaveUp = [&] {
    if (stopped && stopped()) {
      Fail(QStringLiteral("the upload was stopped."), QString());
      return LabUploadOutcome::Stopped;
    }
    Fail(QStringLiteral("the file is locked by another program."), QString());
    return LabUploadOutcome::Busy;
  };
  // Runs `sql` (BEGIN or COMMIT), trying again while the file is locked.
  const auto runWhileBusy = [&](const char* sql, LabUploadOutcome& outcome) {
    for (;;) {
      QSqlQuery query(db);
      if (query.exec(QString::fromLatin1(sql))) return true;
      if (!IsBusy(query.lastError())) {
        Fail(QStringLiteral("the results were not stored."), query.lastError().databaseText());
        outcome = LabUploadOutcome::Failed;
        return false;
      }
      if ((stopped && stopped()) || !keepTrying || !keepTrying()) {
        outcome = gaveUp();
        return false;
      }
    }
  };
  const auto rollBack = [&] {
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
  };

  LabUploadOutcome outcome = LabUploadOutcome::Stored;
  // IMMEDIATE takes the write lock at once: a locked file is found before any
  // row is written, and no reader can turn the transaction into a deadlock.
  if (!runWhileBusy("BEGIN IMMEDIATE", outcome)) return outcome;
  QSqlQuery insert(db);
  if (!insert.prepare(QString::fromLatin1(kInsertResult))) {
    Fail(QStringLiteral("the results were not stored."), insert.lastError().databaseText());
    rollBack();
    return LabUploadOutcome::Failed;
  }
  const QString time = Now();
  for (int i = 0; i < rows.size(); ++i) {
    insert.addBindValue(rows[i].sampleCode);
    insert.addBindValue(rows[i].element);
    insert.addBindValue(rows[i].concentration);
    insert.addBindValue(time);
    if (!insert.exec()) {
      Fail(QStringLiteral("the results were not stored."), insert.lastError().databaseText());
      rollBack();
      return LabUploadOutcome::Failed;
    }
    if (rowStored && !rowStored(i + 1)) {
      rollBack();
      Fail(QStringLiteral("the upload was stopped."), QString());
      return LabUploadOutcome::Stopped;
    }
  }
  insert.finish();
  if (!runWhileBusy("COMMIT", outcome)) {
    rollBack();
    return outcome;
  }
  return LabUploadOutcome::Stored;
}

QString LabDatabaseClient::GetCodeInfo(const QString& barcode) {
  if (!open_) return QString();
  lastError_.clear();
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return QString();
  QSqlQuery select(db);
  if (!select.prepare(QString::fromLatin1(kSelectItems))) {
    Fail(QStringLiteral("the barcode look-up failed."), select.lastError().databaseText());
    return QString();
  }
  select.addBindValue(barcode);
  if (!select.exec()) {
    if (IsBusy(select.lastError()))
      Fail(QStringLiteral("the file is locked by another program."), select.lastError().databaseText());
    else
      Fail(QStringLiteral("the barcode look-up failed."), select.lastError().databaseText());
    return QString();
  }
  if (!select.next()) return QString();
  QString items = select.value(0).toString();
  // A record with no items is still a record.
  if (items.isNull()) items = QStringLiteral("");
  return items;
}

LabDatabaseClient& LabDatabase() {
  // Deliberately never destroyed: the QtSql connection registry may be gone
  // by the time static objects are torn down.
  static LabDatabaseClient* const client = new LabDatabaseClient();
  return *client;
}
