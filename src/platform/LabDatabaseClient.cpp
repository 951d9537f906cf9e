#include "platform/LabDatabaseClient.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

Q_LOGGING_CATEGORY(lcLabDb, "qelto.labdb", QtWarningMsg)

constexpr char kCreateResults[] =
    "CREATE TABLE IF NOT EXISTS Results ("
    "SampleCode TEXT NOT NULL, Element TEXT NOT NULL, Concentration TEXT NOT NULL, "
    "UploadedAt TEXT NOT NULL)";
constexpr char kInsertResult[] =
    "INSERT INTO Results (SampleCode, Element, Concentration, UploadedAt) VALUES (?, ?, ?, ?)";

constexpr char kSelectItems[] = "SELECT Items FROM Barcodes WHERE Barcode = ?";

}  // namespace

LabDatabaseClient::LabDatabaseClient(const QString& connectionName) : connectionName_(connectionName) {}

LabDatabaseClient::~LabDatabaseClient() { DisConnect(); }

void LabDatabaseClient::SetFileName(const QString& fileName) { fileName_ = fileName; }

QString LabDatabaseClient::FileName() const { return fileName_; }

bool LabDatabaseClient::IsConnect() const { return open_; }

bool LabDatabaseClient::ConnectDB() {
  if (open_) return true;
  if (fileName_.trimmed().isEmpty()) {
    qCInfo(lcLabDb) << "no laboratory database file is set";
    return false;
  }
  // A folder is no database file (SQLite would report it only on the first
  // statement, and then with a misleading text).
  if (QFileInfo(fileName_).isDir()) {
    qCInfo(lcLabDb) << "the laboratory database file is a folder";
    return false;
  }
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(fileName_);
    if (db.open()) {
      QSqlQuery create(db);
      ok = create.exec(QString::fromLatin1(kCreateResults));
      if (!ok) qCInfo(lcLabDb) << "results table not available:" << create.lastError().databaseText();
      if (!ok) db.close();
    } else {
      qCInfo(lcLabDb) << "connection failed:" << db.lastError().databaseText();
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
  if (!insert.prepare(QString::fromLatin1(kInsertResult))) {
    qCInfo(lcLabDb) << "result not stored:" << insert.lastError().databaseText();
    return false;
  }
  insert.addBindValue(sampleCode);
  insert.addBindValue(element);
  insert.addBindValue(concentration);
  insert.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  if (!insert.exec()) {
    qCInfo(lcLabDb) << "result not stored:" << insert.lastError().databaseText();
    return false;
  }
  return true;
}

QString LabDatabaseClient::GetCodeInfo(const QString& barcode) {
  if (!open_) return QString();
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return QString();
  QSqlQuery select(db);
  if (!select.prepare(QString::fromLatin1(kSelectItems))) {
    qCInfo(lcLabDb) << "barcode look-up not available:" << select.lastError().databaseText();
    return QString();
  }
  select.addBindValue(barcode);
  if (!select.exec() || !select.next()) return QString();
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
