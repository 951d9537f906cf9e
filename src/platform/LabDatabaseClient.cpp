#include "platform/LabDatabaseClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcLabDb, "qelto.labdb", QtWarningMsg)

constexpr char kInsertResult[] =
    "INSERT INTO Results (SampleCode, Element, Concentration, UploadedAt) VALUES (?, ?, ?, ?)";
constexpr char kSelectItems[] = "SELECT Items FROM Barcodes WHERE Barcode = ?";
constexpr char kSelectTables[] =
    "SELECT lower(name) FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('barcodes', 'results')";

// Whether the server still answers (a statement every database takes).
constexpr char kProbe[] = "SELECT COUNT(*) FROM Barcodes WHERE 1 = 0";

constexpr char kSqliteDriver[] = "QSQLITE";

// The tables the workstation needs that are not among `found` (names
// compared without case: a server may fold them to lower case).
QStringList MissingTables(const QStringList& found) {
  QStringList missing;
  for (const QString& table : {QStringLiteral("Barcodes"), QStringLiteral("Results")})
    if (!found.contains(table, Qt::CaseInsensitive)) missing << table;
  return missing;
}

// SQLite's "database is busy" and "table is locked" (primary codes).
bool IsBusy(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

QString Now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The options that bound the waits of a server connection: the connect
// attempt, and (through TCP keep-alives and the time sent data may stay
// unacknowledged) every statement on a server that stopped answering.
QString ConnectOptions(const QString& driver) {
  if (driver == QLatin1String("QPSQL"))
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                          "keepalives_count=3;tcp_user_timeout=10000")
        .arg(LabDatabaseClient::kConnectTimeoutS);
  return QString();
}

// The first line of the driver's text, for a message.
QString FirstLine(const QSqlError& error) {
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.driverText().trimmed();
  text = text.section(u'\n', 0, 0).trimmed();
  if (text.startsWith(QLatin1String("FATAL:"))) text = text.mid(6).trimmed();
  return text;
}

// Why a server refused or did not take a connection.
QString ConnectCause(const QSqlError& error, const LabDatabaseServer& server) {
  const QString text = error.databaseText() + u' ' + error.driverText();
  const auto has = [&text](const char* part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); };
  QString cause;
  if (has("password authentication failed") || has("authentication failed") || has("no password supplied") ||
      has("role \"") || has("access denied"))
    cause = QStringLiteral("the server refused the login of user \"%1\" (wrong user name or password)")
                .arg(server.user);
  else if (has("database \"") && has("does not exist"))
    cause = QStringLiteral("the server has no database \"%1\"").arg(server.database);
  else if (has("timeout expired") || has("timed out"))
    cause = QStringLiteral("the server did not answer within %1 s").arg(LabDatabaseClient::kConnectTimeoutS);
  else if (has("connection refused") || has("could not connect") || has("could not translate host name") ||
           has("no route to host") || has("network is unreachable") || has("can't connect"))
    cause = QStringLiteral("the server cannot be reached");
  else
    cause = QStringLiteral("the server refused the connection");
  const QString detail = FirstLine(error);
  return detail.isEmpty() ? cause + u'.' : cause + QStringLiteral(" (") + detail + QStringLiteral(").");
}

// Reads the password from `file`, which only its owner may read or write.
// False with the reason in `why` otherwise.
bool ReadPasswordFile(const QString& file, QString& password, QString& why) {
  const QFileInfo info(file);
  if (!info.exists() || !info.isFile()) {
    why = QStringLiteral("the password file \"%1\" does not exist.").arg(file);
    return false;
  }
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  if (info.permissions() & others) {
    why = QStringLiteral("the password file \"%1\" may be read or changed by others (allow its owner only: "
                         "chmod 600).")
              .arg(file);
    return false;
  }
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    why = QStringLiteral("the password file \"%1\" cannot be read.").arg(file);
    return false;
  }
  // The first line is the password; a line end after it is no part of it.
  QByteArray line = f.readLine(4096);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) {
    why = QStringLiteral("the password file \"%1\" is empty.").arg(file);
    return false;
  }
  password = QString::fromUtf8(line);
  return true;
}

}  // namespace

LabDatabaseClient::LabDatabaseClient(const QString& connectionName) : connectionName_(connectionName) {}

LabDatabaseClient::~LabDatabaseClient() { DisConnect(); }

void LabDatabaseClient::SetFileName(const QString& fileName) { fileName_ = fileName; }

void LabDatabaseClient::SetServer(const LabDatabaseServer& server) { server_ = server; }

bool LabDatabaseClient::UsesServer() const {
  const QString driver = server_.driver.trimmed();
  return !driver.isEmpty() && driver != QLatin1String(kSqliteDriver);
}

QString LabDatabaseClient::Where() const {
  if (!UsesServer()) return fileName_;
  QString host = server_.host.trimmed().isEmpty() ? QStringLiteral("localhost") : server_.host.trimmed();
  if (server_.port > 0) host += u':' + QString::number(server_.port);
  return QStringLiteral("%1 on %2").arg(server_.database, host);
}

QString LabDatabaseClient::FileName() const { return fileName_; }

bool LabDatabaseClient::IsConnect() const { return open_; }

QString LabDatabaseClient::LastError() const { return lastError_; }

bool LabDatabaseClient::Fail(const QString& what, const QString& detail) {
  lastError_ = QStringLiteral("Laboratory database \"%1\": %2").arg(Where(), what);
  qCInfo(lcLabDb).noquote() << lastError_ << detail;
  return false;
}

bool LabDatabaseClient::ConnectDB() {
  if (open_) return true;
  if (connecting_) {
    // Called from an event handled while a connection is being opened.
    Fail(QStringLiteral("a connection is still being opened."), QString());
    return false;
  }
  lastError_.clear();
  return UsesServer() ? ConnectServer() : ConnectFile();
}

bool LabDatabaseClient::ConnectFile() {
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kSqliteDriver), connectionName_);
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
        const QStringList missing = MissingTables(found);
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
  return Connected(ok);
}

bool LabDatabaseClient::Connected(bool ok) {
  if (!ok) {
    QSqlDatabase::removeDatabase(connectionName_);
    return false;
  }
  open_ = true;
  return true;
}

bool LabDatabaseClient::ConnectServer() {
  const QString driver = server_.driver.trimmed();
  if (!QSqlDatabase::isDriverAvailable(driver))
    return Fail(QStringLiteral("the database driver %1 is not installed.").arg(driver), QString());
  if (server_.database.trimmed().isEmpty())
    return Fail(QStringLiteral("no database is set ([LabDatabase] Database of Qelto.ini)."), QString());
  QString password;
  if (!server_.passwordFile.trimmed().isEmpty()) {
    QString why;
    if (!ReadPasswordFile(server_.passwordFile.trimmed(), password, why)) return Fail(why, QString());
  }
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName_);
    db.setHostName(server_.host.trimmed());
    if (server_.port > 0) db.setPort(server_.port);
    db.setDatabaseName(server_.database.trimmed());
    db.setUserName(server_.user.trimmed());
    db.setPassword(password);
    db.setConnectOptions(ConnectOptions(driver));
    // Logging in may wait for the network: it runs on a thread of its own
    // while this one keeps handling its events.  The connection belongs to
    // the thread that uses it, so it goes there and comes back.
    QThread* const caller = QThread::currentThread();
    bool opened = false;
    std::unique_ptr<QThread> opener(QThread::create([db, caller, &opened]() mutable {
      opened = db.open();
      db.driver()->moveToThread(caller);
    }));
    db.driver()->moveToThread(opener.get());
    connecting_ = true;
    QEventLoop wait;
    QObject::connect(opener.get(), &QThread::finished, &wait, &QEventLoop::quit);
    opener->start();
    if (QCoreApplication::instance() && !opener->isFinished()) wait.exec();
    opener->wait();
    opener.reset();
    connecting_ = false;
    db.setPassword(QString());
    password.fill(u'\0');
    if (!opened) {
      Fail(ConnectCause(db.lastError(), server_), QString());
    } else {
      // The table names as the server keeps them (a server may name them
      // with their schema).
      QStringList found;
      for (const QString& table : db.tables(QSql::Tables)) found << table.section(u'.', -1);
      const QStringList missing = MissingTables(found);
      ok = missing.isEmpty();
      if (!ok) Fail(QStringLiteral("the table %1 is missing.").arg(missing.join(QStringLiteral(", "))), QString());
    }
    if (!ok) db.close();
  }
  return Connected(ok);
}

bool LabDatabaseClient::LostServer() {
  if (!UsesServer() || !open_) return false;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery probe(db);
  return !db.isOpen() || !probe.exec(QString::fromLatin1(kProbe));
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

bool LabDatabaseClient::Store(const QString& sampleCode, const QString& element, const QString& concentration) {
  if (!open_) return false;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return false;
  QSqlQuery insert(db);
  const QString notStored = QStringLiteral("the result was not stored.");
  bool stored = insert.prepare(QString::fromLatin1(kInsertResult));
  if (stored) {
    insert.addBindValue(sampleCode);
    insert.addBindValue(element);
    insert.addBindValue(concentration);
    insert.addBindValue(Now());
    stored = insert.exec();
  }
  if (stored) {
    lastError_.clear();
    return true;
  }
  StatementFailed(notStored, insert.lastError());
  return false;
}

bool LabDatabaseClient::UploadConc(const QString& sampleCode, const QString& element,
                                   const QString& concentration) {
  const bool stored = Store(sampleCode, element, concentration);
  CloseIfLost();
  return stored;
}

bool LabDatabaseClient::StatementFailed(const QString& what, const QSqlError& error) {
  if (!UsesServer()) return Fail(what, error.databaseText());
  if (LostServer()) {
    lost_ = true;
    return Fail(QStringLiteral("the connection to the server was lost."), error.databaseText());
  }
  const QString detail = FirstLine(error);
  QString text = what;
  if (!detail.isEmpty()) text.insert(text.size() - 1, QStringLiteral(" (") + detail + u')');
  return Fail(text, QString());
}

void LabDatabaseClient::CloseIfLost() {
  if (!lost_) return;
  lost_ = false;
  DisConnect();
}

LabUploadOutcome LabDatabaseClient::UploadAll(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                                              const std::function<bool(int)>& rowStored,
                                              const std::function<bool()>& stopped) {
  const LabUploadOutcome outcome = Upload(rows, keepTrying, rowStored, stopped);
  CloseIfLost();
  return outcome;
}

LabUploadOutcome LabDatabaseClient::Upload(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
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
  const bool server = UsesServer();
  const QString notStored = QStringLiteral("the results were not stored.");
  const auto gaveUp = [&] {
    if (stopped && stopped()) {
      Fail(QStringLiteral("the upload was stopped."), QString());
      return LabUploadOutcome::Stopped;
    }
    Fail(QStringLiteral("the file is locked by another program."), QString());
    return LabUploadOutcome::Busy;
  };
  // Runs `sql` (BEGIN or COMMIT) on the file, trying again while it is
  // locked; a server takes its own transaction calls.
  const auto runWhileBusy = [&](const char* sql, LabUploadOutcome& outcome) {
    if (server) {
      const bool begin = qstrcmp(sql, "COMMIT") != 0;
      if (begin ? db.transaction() : db.commit()) return true;
      StatementFailed(notStored, db.lastError());
      outcome = LabUploadOutcome::Failed;
      return false;
    }
    for (;;) {
      QSqlQuery query(db);
      if (query.exec(QString::fromLatin1(sql))) return true;
      if (!IsBusy(query.lastError())) {
        Fail(notStored, query.lastError().databaseText());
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
    if (server) {
      // A connection the server dropped has nothing to roll back.
      if (db.isOpen()) db.rollback();
      return;
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
  };

  LabUploadOutcome outcome = LabUploadOutcome::Stored;
  // IMMEDIATE takes the write lock at once: a locked file is found before any
  // row is written, and no reader can turn the transaction into a deadlock.
  if (!runWhileBusy("BEGIN IMMEDIATE", outcome)) return outcome;
  QSqlQuery insert(db);
  // A row the server refuses leaves the transaction useless: it is rolled
  // back before the server is asked whether it is still there.
  const auto rowFailed = [&](const QSqlError& error) {
    rollBack();
    StatementFailed(notStored, error);
    return LabUploadOutcome::Failed;
  };
  if (!insert.prepare(QString::fromLatin1(kInsertResult))) return rowFailed(insert.lastError());
  const QString time = Now();
  for (int i = 0; i < rows.size(); ++i) {
    insert.addBindValue(rows[i].sampleCode);
    insert.addBindValue(rows[i].element);
    insert.addBindValue(rows[i].concentration);
    insert.addBindValue(time);
    if (!insert.exec()) return rowFailed(insert.lastError());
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
  const QString items = LookUp(barcode);
  CloseIfLost();
  return items;
}

QString LabDatabaseClient::LookUp(const QString& barcode) {
  if (!open_) return QString();
  lastError_.clear();
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return QString();
  QSqlQuery select(db);
  const QString failed = QStringLiteral("the barcode look-up failed.");
  if (!select.prepare(QString::fromLatin1(kSelectItems))) {
    StatementFailed(failed, select.lastError());
    return QString();
  }
  select.addBindValue(barcode);
  if (!select.exec()) {
    if (!UsesServer() && IsBusy(select.lastError()))
      Fail(QStringLiteral("the file is locked by another program."), select.lastError().databaseText());
    else
      StatementFailed(failed, select.lastError());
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
