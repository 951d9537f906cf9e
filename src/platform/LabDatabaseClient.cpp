#include "platform/LabDatabaseClient.h"

#include <QCoreApplication>
#include <QDir>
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
#include <QSemaphore>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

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

qint64 SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr char kPostgresDriver[] = "QPSQL";

// A copy of the socket of a PostgreSQL connection (-1 when there is none):
// shutting it down ends a statement that waits for the server, from any
// thread.  The driver's handle is libpq's connection, asked through libpq,
// which the driver has loaded.
int CopyOfSocket(const QSqlDatabase& db) {
  if (db.driverName() != QLatin1String(kPostgresDriver)) return -1;
  const QVariant handle = db.driver()->handle();
  // The driver names libpq's type by its tag or by its typedef.
  const QByteArray type = handle.isValid() ? QByteArray(handle.typeName()) : QByteArray();
  if (type != "pg_conn*" && type != "PGconn*") return -1;
  void* const connection = *static_cast<void* const*>(handle.constData());
  void* const libpq = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
  if (!libpq || !connection) return -1;
  using SocketFunction = int (*)(const void*);
  const auto socketOf = reinterpret_cast<SocketFunction>(dlsym(libpq, "PQsocket"));
  const int socket = socketOf ? socketOf(connection) : -1;
  dlclose(libpq);
  return socket >= 0 ? dup(socket) : -1;
}

// The SQLSTATE of a statement the server ended because a lock it waited
// for was not released in time (lock_timeout).
bool IsLockTimeout(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String("55P03"); }

// The SQLSTATE of a statement the server ended by its statement time-out.
bool IsServerTimeout(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String("57014"); }

// The options that bound the waits of a server connection: the connect
// attempt, and (through TCP keep-alives and the time sent data may stay
// unacknowledged) every statement on a server that stopped answering.
QString ConnectOptions(const QString& driver, int connectTimeoutS) {
  if (driver == QLatin1String("QPSQL"))
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                          "keepalives_count=3;tcp_user_timeout=10000")
        .arg(connectTimeoutS);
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
QString ConnectCause(const QSqlError& error, const LabDatabaseServer& server, int connectTimeoutS) {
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
    cause = QStringLiteral("the server did not answer within %1 s").arg(connectTimeoutS);
  else if (has("connection refused") || has("could not connect") || has("could not translate host name") ||
           has("no route to host") || has("network is unreachable") || has("can't connect"))
    cause = QStringLiteral("the server cannot be reached");
  else
    cause = QStringLiteral("the server refused the connection");
  const QString detail = FirstLine(error);
  return detail.isEmpty() ? cause + u'.' : cause + QStringLiteral(" (") + detail + QStringLiteral(").");
}

// True when the group of `st` is the group that shares the folder of
// `file`: a setgid folder of that group, closed to others (the station's).
bool SharedWithFoldersGroup(const QString& file, const struct stat& st) {
  struct stat folder {};
  return ::stat(QFile::encodeName(QFileInfo(file).path()).constData(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
         (folder.st_mode & S_ISGID) != 0 && (folder.st_mode & S_IRWXO) == 0 && folder.st_gid == st.st_gid;
}

// Opens `file`, which must lie in the station, from the station's root
// without following a link (every account of the group can plant one
// there); -1 with the reason in `why` when it lies outside the station,
// names "..", meets a link or is not the station group's alone.
int OpenInStation(const QString& file, struct stat& st, QString& why) {
  const QStringList names = file.split(u'/', Qt::SkipEmptyParts);
  if (!QDir::isAbsolutePath(file) || names.contains(QStringLiteral("..")) || !StationFile::InStation(file)) {
    why = QStringLiteral("the password file \"%1\" lies outside the station folder %2: every account of the "
                         "station's group can change the settings, so only a file in the station is read "
                         "(PasswordFile=lab-password).")
              .arg(file, StationRoot());
    return -1;
  }
  QString error;
  StationFile::Descriptor fd = StationFile::Open(file, O_RDONLY, 0, &error);
  if (!fd.IsOpen()) {
    why = QStringLiteral("the password file \"%1\" cannot be read: %2.").arg(file, error);
    return -1;
  }
  struct stat root {};
  if (::fstat(fd.Get(), &st) != 0 || ::stat(QFile::encodeName(StationRoot()).constData(), &root) != 0) {
    why = QStringLiteral("the password file \"%1\" cannot be read.").arg(file);
    return -1;
  }
  // The group's: closed to others and of the station's group, so every
  // analyst of the station may read it and nobody else.
  if ((st.st_mode & S_IRWXO) != 0 || st.st_gid != root.st_gid) {
    why = QStringLiteral("the password file \"%1\" is not the station's group's alone (make it so: chgrp "
                         "<the station's group> and chmod 640).")
              .arg(file);
    return -1;
  }
  return fd.Release();
}

// Reads the password from `file`.  With a station the file must lie in
// it, reached without a link, and belong to the station's group alone;
// in a tree that is its own station only its owner may read or write it,
// or only its owner and the group of the station folder holding it (every
// account of the instrument).  False with the reason in `why` otherwise.
bool ReadPasswordFile(const QString& file, QString& password, QString& why) {
  QFile f;
  struct stat st {};
  if (!StationIsTree()) {
    const int fd = OpenInStation(file, st, why);
    if (fd < 0) return false;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      why = QStringLiteral("the password file \"%1\" cannot be read.").arg(file);
      return false;
    }
  } else {
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
      why = QStringLiteral("the password file \"%1\" does not exist.").arg(file);
      return false;
    }
    const bool ownerOnly = (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    const bool stationGroupOnly = (st.st_mode & S_IRWXO) == 0 && SharedWithFoldersGroup(file, st);
    if (!ownerOnly && !stationGroupOnly) {
      why = QStringLiteral("the password file \"%1\" may be read or changed by others (allow its owner only, "
                           "chmod 600, or its owner and the station's group in the station folder, chmod 640).")
                .arg(file);
      return false;
    }
    f.setFileName(file);
    if (!f.open(QIODevice::ReadOnly)) {
      why = QStringLiteral("the password file \"%1\" cannot be read.").arg(file);
      return false;
    }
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

// One request on its thread, shared by the caller and that thread.
struct LabDatabaseClient::Errand {
  std::atomic<bool> abandoned{false};
  std::atomic<bool> committing{false};  // the server may be storing the rows
  std::atomic<bool> done{false};        // the work returned
  std::atomic<qint64> lastSign{0};      // SteadyMs() of the last progress
  QObject* context = nullptr;           // lives on the caller's thread
};

LabDatabaseClient::LabDatabaseClient(const QString& connectionName) : connectionName_(connectionName) {}

LabDatabaseClient::~LabDatabaseClient() { DisConnect(); }

void LabDatabaseClient::SetFileName(const QString& fileName) { fileName_ = fileName; }

void LabDatabaseClient::SetServer(const LabDatabaseServer& server) { server_ = server; }

void LabDatabaseClient::Configure(const LabDatabaseSettings& settings) {
  SetFileName(settings.fileName);
  SetServer(settings.server);
}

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

bool LabDatabaseClient::Fail(const QString& what, const QString& detail, LabFailure kind) {
  lastError_ = QStringLiteral("Laboratory database \"%1\": %2").arg(Where(), what);
  failure_ = kind;
  qCInfo(lcLabDb).noquote() << lastError_ << detail;
  return false;
}

bool LabDatabaseClient::Begin() {
  if (!errand_) return true;
  Fail(connecting_ ? QStringLiteral("a connection is still being opened.")
                   : QStringLiteral("another request is still running."),
       QString());
  return false;
}

int LabDatabaseClient::StatementLimitMs() const {
  return UsesServer() ? statementTimeoutMs_ + kAnswerGraceS * 1000 : 0;
}

bool LabDatabaseClient::Abandoned() const { return errand_ && errand_->abandoned.load(); }

void LabDatabaseClient::Alive() {
  if (errand_) errand_->lastSign = SteadyMs();
}

void LabDatabaseClient::Abandon(Errand& errand) {
  errand.abandoned = true;
  // Rows the server may be committing are left to it: a shut connection
  // could not tell whether they were stored.
  const int socket = socket_.load();
  if (socket >= 0 && !errand.committing) ::shutdown(socket, SHUT_RDWR);
}

bool LabDatabaseClient::Ask(const std::function<bool()>& question) {
  Errand* const errand = errand_;
  if (!errand || !errand->context) return question();
  struct Answer {
    QSemaphore ready;
    bool value = false;
  };
  auto answer = std::make_shared<Answer>();
  // Queued to an object of the caller's thread: dropped unasked when the
  // request has ended first.
  QMetaObject::invokeMethod(
      errand->context,
      [answer, question] {
        answer->value = question();
        answer->ready.release();
      },
      Qt::QueuedConnection);
  while (!answer->ready.tryAcquire(1, kWatchMs))
    if (errand->abandoned) return false;
  Alive();
  return answer->value && !errand->abandoned;
}

LabDatabaseClient::WaitEnd LabDatabaseClient::OffThread(const std::function<void()>& work, int idleLimitMs) {
  endedByExit_ = false;
  if (!QCoreApplication::instance()) {
    work();
    return WaitEnd::Done;
  }
  QSqlDriver* driver = nullptr;
  {
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isValid()) driver = db.driver();
  }
  QThread* const caller = QThread::currentThread();
  Errand errand;
  QEventLoop loop;
  errand.context = &loop;
  errand.lastSign = SteadyMs();
  // The connection belongs to the thread that uses it: it goes there and
  // comes back.
  std::unique_ptr<QThread> thread(QThread::create([&]() {
    work();
    if (driver) driver->moveToThread(caller);
    errand.done = true;
  }));
  if (driver) driver->moveToThread(thread.get());
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  WaitEnd end = WaitEnd::Done;
  QTimer watch;
  watch.setInterval(kWatchMs);
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (end != WaitEnd::Done || errand.done) return;
    if (stopCheck_ && stopCheck_()) {
      end = WaitEnd::Stopped;
      Abandon(errand);
    } else if (idleLimitMs > 0 && SteadyMs() - errand.lastSign > idleLimitMs) {
      end = WaitEnd::TimedOut;
      errand.committing = false;  // no answer: the connection goes anyway
      Abandon(errand);
    }
  });
  errand_ = &errand;
  thread->start();
  watch.start();
  loop.exec();
  if (!errand.done) {
    // The loop ended before the work: every event loop of this thread was
    // told to end, so the program is exiting.
    end = WaitEnd::Exiting;
    errand.committing = false;
    Abandon(errand);
  }
  thread->wait();
  errand_ = nullptr;
  return end;
}

void LabDatabaseClient::GaveUp(WaitEnd end, const QString& what) {
  if (end == WaitEnd::Done) return;
  endedByExit_ = end == WaitEnd::Exiting;
  if (end == WaitEnd::Stopped)
    Fail(QStringLiteral("the %1 was stopped.").arg(what), QString(), LabFailure::Stopped);
  else if (end == WaitEnd::TimedOut)
    Fail(QStringLiteral("the server did not answer within %1 s.").arg(StatementLimitMs() / 1000), QString(),
         LabFailure::NoAnswer);
  else
    Fail(QStringLiteral("the %1 was given up: the program is closing.").arg(what), QString(), LabFailure::Exiting);
  // A shut connection is of no further use.
  if (UsesServer()) lost_ = true;
}

void LabDatabaseClient::ClearError() {
  lastError_.clear();
  failure_ = LabFailure::None;
}

void LabDatabaseClient::ForgetSocket() {
  const int socket = socket_.exchange(-1);
  if (socket >= 0) ::close(socket);
}

bool LabDatabaseClient::WhileBusy(const std::function<bool()>& statement,
                                  const std::function<QSqlError()>& error) {
  const qint64 start = SteadyMs();
  for (;;) {
    if (statement()) return true;
    if (UsesServer() || !IsBusy(error()) || Abandoned() || SteadyMs() - start >= busyWaitMs_) return false;
    QThread::msleep(kWatchMs);
  }
}

bool LabDatabaseClient::ConnectDB() {
  if (open_) return true;
  if (!Begin()) return false;
  ClearError();
  const bool ok = UsesServer() ? ConnectServer() : ConnectFile();
  // What failed while the connection opened is a connection failure, unless
  // it has a cause of its own (a lock, Esc, a server that did not answer).
  if (!ok && failure_ == LabFailure::Refused) failure_ = LabFailure::Connect;
  if (closeAfter_) {
    // Closed from an event handled while it opened.
    DisConnect();
    if (ok) Fail(QStringLiteral("the connection was closed while it was being opened."), QString());
    return false;
  }
  return ok;
}

bool LabDatabaseClient::ConnectFile() {
  if (fileName_.trimmed().isEmpty()) {
    lastError_ = QStringLiteral("No laboratory database file is set ([LabDatabase] File of Qelto.ini).");
    failure_ = LabFailure::Connect;
    return false;
  }
  const QFileInfo info(fileName_);
  // SQLite opens the file by its name: in the station, a link at it (or on
  // the way, or at a journal's name) is refused first.
  const QString refused = StationFile::CheckDatabase(fileName_);
  if (!refused.isEmpty()) return Fail(refused + u'.', QString());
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
    connecting_ = true;
    const WaitEnd end = OffThread(
        [&] {
          if (!db.open()) {
            Fail(QStringLiteral("the file cannot be opened."), db.lastError().databaseText());
            return;
          }
          QSqlQuery tables(db);
          QStringList found;
          // Another program may hold the file for a while: the check waits
          // for it like the upload does.
          if (WhileBusy([&] { return tables.exec(QString::fromLatin1(kSelectTables)); },
                        [&] { return tables.lastError(); })) {
            while (tables.next()) found << tables.value(0).toString();
            const QStringList missing = MissingTables(found);
            ok = missing.isEmpty();
            if (!ok)
              Fail(QStringLiteral("the table %1 is missing.").arg(missing.join(QStringLiteral(", "))), QString());
          } else if (Abandoned()) {
            // Said by GaveUp.
          } else if (IsBusy(tables.lastError())) {
            Fail(QStringLiteral("the file is locked by another program."), tables.lastError().databaseText(),
                 LabFailure::Locked);
          } else {
            Fail(QStringLiteral("the file is no database."), tables.lastError().databaseText());
          }
          tables.finish();
          if (!ok) db.close();
        },
        0);
    connecting_ = false;
    if (end != WaitEnd::Done) {
      if (ok) db.close();
      ok = false;
      GaveUp(end, QStringLiteral("connection attempt"));
    }
  }
  return Connected(ok);
}

bool LabDatabaseClient::Connected(bool ok) {
  if (!ok) {
    ForgetSocket();
    QSqlDatabase::removeDatabase(connectionName_);
    lost_ = false;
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
    db.setConnectOptions(ConnectOptions(driver, connectTimeoutS_));
    bool opened = false;
    connecting_ = true;
    // The log-in is bounded by the connect time-out; the statements after
    // it by the session's own.
    const WaitEnd end = OffThread(
        [&] {
          opened = db.open();
          if (!opened) return;
          socket_ = CopyOfSocket(db);
          Alive();
          if (driver == QLatin1String(kPostgresDriver)) {
            // Whole milliseconds of our own: nothing outside goes into the text.
            // A lock wait ends first, so it is told as a lock.
            const QString lockMs = QString::number(qMax(1, statementTimeoutMs_));
            const QString ms = QString::number(qMax(1, statementTimeoutMs_) + kLockFirstMs);
            QSqlQuery set(db);
            set.exec(QStringLiteral("SET statement_timeout = ") + ms);
            set.exec(QStringLiteral("SET lock_timeout = ") + lockMs);
          }
          // The table names as the server keeps them (a server may name
          // them with their schema).
          QStringList found;
          for (const QString& table : db.tables(QSql::Tables)) found << table.section(u'.', -1);
          const QStringList missing = MissingTables(found);
          ok = missing.isEmpty();
          if (!ok)
            Fail(QStringLiteral("the table %1 is missing.").arg(missing.join(QStringLiteral(", "))), QString());
        },
        (connectTimeoutS_ + kAnswerGraceS) * 1000 + statementTimeoutMs_);
    connecting_ = false;
    db.setPassword(QString());
    password.fill(u'\0');
    if (end != WaitEnd::Done) {
      ok = false;
      lost_ = false;
      GaveUp(end, QStringLiteral("connection attempt"));
    } else if (!opened) {
      Fail(ConnectCause(db.lastError(), server_, connectTimeoutS_), QString());
    }
    if (!ok) db.close();
  }
  return Connected(ok);
}

bool LabDatabaseClient::LostServer() {
  if (!UsesServer() || !open_) return false;
  if (Abandoned()) return true;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  QSqlQuery probe(db);
  return !db.isOpen() || !probe.exec(QString::fromLatin1(kProbe));
}

void LabDatabaseClient::DisConnect() {
  if (errand_) {
    // From an event handled during a request: the request ends first.
    closeAfter_ = true;
    Abandon(*errand_);
    return;
  }
  closeAfter_ = false;
  if (!open_) return;
  open_ = false;
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (db.isValid()) db.close();
  }
  ForgetSocket();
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
    ClearError();
    return true;
  }
  StatementFailed(notStored, insert.lastError(), QStringLiteral("Results"));
  return false;
}

bool LabDatabaseClient::UploadConc(const QString& sampleCode, const QString& element,
                                   const QString& concentration) {
  if (!open_ || !Begin()) return false;
  bool stored = false;
  const WaitEnd end = OffThread([&] { stored = Store(sampleCode, element, concentration); }, StatementLimitMs());
  GaveUp(end, QStringLiteral("upload"));
  CloseIfLost();
  return stored && end == WaitEnd::Done;
}

bool LabDatabaseClient::StatementFailed(const QString& what, const QSqlError& error, const QString& table) {
  if (!UsesServer()) return Fail(what, error.databaseText());
  if (IsLockTimeout(error)) {
    // Another session held the table longer than the session waits.
    QString text = what;
    text.insert(text.size() - 1, QStringLiteral(" (%1 was locked by another session for %2 s)")
                                     .arg(table.isEmpty() ? QStringLiteral("the table")
                                                          : QStringLiteral("the table ") + table)
                                     .arg(qMax(1, statementTimeoutMs_ / 1000)));
    return Fail(text, QString(), LabFailure::Locked);
  }
  if (IsServerTimeout(error)) {
    // The session's own statement time-out: the server is there, a long
    // statement held it.
    QString text = what;
    text.insert(text.size() - 1, QStringLiteral(" (the server did not finish within %1 s)")
                                     .arg(qMax(1, (statementTimeoutMs_ + kLockFirstMs) / 1000)));
    return Fail(text, QString(), LabFailure::NoAnswer);
  }
  if (LostServer()) {
    lost_ = true;
    return Fail(QStringLiteral("the connection to the server was lost."), error.databaseText(), LabFailure::Lost);
  }
  const QString detail = FirstLine(error);
  QString text = what;
  if (!detail.isEmpty()) text.insert(text.size() - 1, QStringLiteral(" (") + detail + u')');
  return Fail(text, QString());
}

void LabDatabaseClient::CloseIfLost() {
  if (!lost_ && !closeAfter_) return;
  lost_ = false;
  DisConnect();
}

LabUploadOutcome LabDatabaseClient::UploadAll(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                                              const std::function<bool(int)>& rowStored,
                                              const std::function<bool()>& stopped) {
  ClearError();
  if (!Begin()) return LabUploadOutcome::Failed;
  if (!open_) {
    Fail(QStringLiteral("no connection is open."), QString(), LabFailure::Connect);
    return LabUploadOutcome::Failed;
  }
  // The callbacks run on this thread; the rows go in on the request's.
  const std::function<bool()> keepTryingHere =
      keepTrying ? std::function<bool()>([&] { return Ask(keepTrying); }) : std::function<bool()>();
  const std::function<bool(int)> rowStoredHere =
      rowStored ? std::function<bool(int)>([&](int n) { return Ask([&rowStored, n] { return rowStored(n); }); })
                : std::function<bool(int)>();
  const std::function<bool()> stoppedHere =
      std::function<bool()>([&] { return Abandoned() || (stopped && Ask(stopped)); });
  LabUploadOutcome outcome = LabUploadOutcome::Failed;
  const WaitEnd end =
      OffThread([&] { outcome = Upload(rows, keepTryingHere, rowStoredHere, stoppedHere); }, StatementLimitMs());
  // Rows the server committed before the request was given up are stored.
  if (outcome != LabUploadOutcome::Stored && end != WaitEnd::Done) {
    GaveUp(end, QStringLiteral("upload"));
    outcome = end == WaitEnd::TimedOut ? LabUploadOutcome::Failed : LabUploadOutcome::Stopped;
  } else if (outcome == LabUploadOutcome::Stored) {
    ClearError();
  }
  CloseIfLost();
  return outcome;
}

LabUploadOutcome LabDatabaseClient::Upload(const QList<LabResult>& rows, const std::function<bool()>& keepTrying,
                                           const std::function<bool(int)>& rowStored,
                                           const std::function<bool()>& stopped) {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) {
    Fail(QStringLiteral("no connection is open."), QString(), LabFailure::Connect);
    return LabUploadOutcome::Failed;
  }
  const bool server = UsesServer();
  const QString notStored = QStringLiteral("the results were not stored.");
  const auto gaveUp = [&] {
    if (stopped()) {
      Fail(QStringLiteral("the upload was stopped."), QString(), LabFailure::Stopped);
      return LabUploadOutcome::Stopped;
    }
    Fail(QStringLiteral("the file is locked by another program."), QString(), LabFailure::Locked);
    return LabUploadOutcome::Busy;
  };
  // Runs `sql` (BEGIN or COMMIT) on the file, trying again while it is
  // locked; a server takes its own transaction calls.
  const auto runWhileBusy = [&](const char* sql, LabUploadOutcome& outcome) {
    if (server) {
      const bool begin = qstrcmp(sql, "COMMIT") != 0;
      if (!begin && errand_) errand_->committing = true;
      const bool ran = begin ? db.transaction() : db.commit();
      if (errand_) errand_->committing = false;
      Alive();
      if (ran) return true;
      StatementFailed(notStored, db.lastError(), QStringLiteral("Results"));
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
      if (stopped() || !keepTrying || !keepTrying()) {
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
    insert.finish();
    rollBack();
    StatementFailed(notStored, error, QStringLiteral("Results"));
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
    Alive();
    if ((rowStored && !rowStored(i + 1)) || Abandoned()) {
      insert.finish();
      rollBack();
      Fail(QStringLiteral("the upload was stopped."), QString(), LabFailure::Stopped);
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
  if (!Begin()) return QString();
  ClearError();
  QString items;
  const WaitEnd end = OffThread([&] { items = LookUp(barcode); }, StatementLimitMs());
  if (end != WaitEnd::Done) {
    items = QString();
    GaveUp(end, QStringLiteral("barcode look-up"));
  }
  CloseIfLost();
  return items;
}

QString LabDatabaseClient::LookUp(const QString& barcode) {
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (!db.isOpen()) return QString();
  QSqlQuery select(db);
  const QString failed = QStringLiteral("the barcode look-up failed.");
  if (!select.prepare(QString::fromLatin1(kSelectItems))) {
    StatementFailed(failed, select.lastError(), QStringLiteral("Barcodes"));
    return QString();
  }
  select.addBindValue(barcode);
  if (!WhileBusy([&] { return select.exec(); }, [&] { return select.lastError(); })) {
    if (Abandoned()) return QString();
    if (!UsesServer() && IsBusy(select.lastError()))
      Fail(QStringLiteral("the file is locked by another program."), select.lastError().databaseText(),
           LabFailure::Locked);
    else
      StatementFailed(failed, select.lastError(), QStringLiteral("Barcodes"));
    return QString();
  }
  Alive();
  if (!select.next()) return QString();
  QString items = select.value(0).toString();
  // A record with no items is still a record.
  if (items.isNull()) items = QStringLiteral("");
  return items;
}
