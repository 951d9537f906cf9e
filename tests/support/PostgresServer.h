#pragma once
// A PostgreSQL server of the test's own: a cluster made with initdb in a
// temporary folder and started with pg_ctl on a free local port (TCP on
// 127.0.0.1, its unix socket in the folder).  The object stops it and
// removes the folder; a watcher process does the same should the test
// program die first.  Logins need a password (scram-sha-256).
//
// The cluster holds the laboratory's database kDatabase with the two tables
// and a login role kUser (password kPassword) that may read Barcodes and
// add to Results, nothing more; the administrator kAdmin owns everything.
// initdb and the server refuse root: as root they run as "nobody".
//
// Ok() is false with the reason in Why() where the server package or the
// driver is missing (the tests then skip with that text).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/LabDatabaseClient.h"

class PostgresServer {
 public:
  static constexpr char kDatabase[] = "lab";
  static constexpr char kAdmin[] = "labadmin";
  static constexpr char kUser[] = "station";
  static constexpr char kPassword[] = "pa ss;'\"word";

  PostgresServer() {
    bin_ = BinFolder();
    if (bin_.isEmpty()) {
      why_ = "PostgreSQL's server (initdb, pg_ctl) is not installed: run scripts/setup";
      return;
    }
    if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
      why_ = "Qt's PostgreSQL driver (QPSQL) is not installed: run scripts/setup";
      return;
    }
    if (!dir_.isValid()) {
      why_ = "no temporary folder";
      return;
    }
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody) {
        why_ = "running as root and there is no user \"nobody\" to run the server";
        return;
      }
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
      if (chown(QFile::encodeName(dir_.path()).constData(), uid_, gid_) != 0) {
        why_ = "the temporary folder cannot be handed to \"nobody\"";
        return;
      }
    }
    Watch();
    const QString pwFile = dir_.filePath("admin-password");
    if (!WriteOwnFile(pwFile, QByteArray(kPassword) + '\n')) return;
    if (!Run("initdb", {"-D", Data(), "-U", kAdmin, "--pwfile=" + pwFile, "-A", "scram-sha-256", "-E", "UTF8",
                        "--locale=C", "-N"}))
      return;
    QFile::remove(pwFile);
    for (int attempt = 0; attempt < 3 && !ok_; ++attempt) {
      port_ = FreePort();
      ok_ = Start();
    }
    if (!ok_) return;
    ok_ = Admin("postgres", {QString("CREATE DATABASE %1").arg(kDatabase),
                             QString("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                                 .arg(kUser, QString(kPassword).replace("'", "''"))}) &&
          Admin(kDatabase, {"CREATE TABLE Barcodes (Barcode TEXT PRIMARY KEY, Items TEXT)",
                            "CREATE TABLE Results (SampleCode TEXT NOT NULL, Element TEXT NOT NULL, "
                            "Concentration TEXT NOT NULL, UploadedAt TEXT NOT NULL)",
                            QString("GRANT SELECT ON Barcodes TO %1").arg(kUser),
                            QString("GRANT INSERT ON Results TO %1").arg(kUser)});
  }

  ~PostgresServer() {
    if (running_) Run("pg_ctl", {"-D", Data(), "-m", "immediate", "-w", "stop"});
    if (watcher_ > 0) kill(watcher_, SIGTERM);
  }

  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool Ok() const { return ok_; }
  QString Why() const { return why_; }
  int Port() const { return port_; }

  // How long a client of this server may take to connect: a log-in on a
  // crowded machine can outlast the program's own time-out (5 s), which
  // only the test of that time-out keeps.
  static constexpr int kConnectTimeoutS = 60;

  // The settings of a client that logs in as kUser with the password in
  // PasswordFile().
  LabDatabaseServer Server() const {
    LabDatabaseServer server;
    server.driver = "QPSQL";
    server.host = "127.0.0.1";
    server.port = port_;
    server.database = kDatabase;
    server.user = kUser;
    server.passwordFile = PasswordFile();
    return server;
  }

  // A file only its owner may read, holding `password` (kPassword unless
  // given), made once per password.
  QString PasswordFile(const QString& password = kPassword) const {
    const QString file = dir_.filePath(QString("password-%1").arg(qHash(password)));
    if (!QFile::exists(file)) WriteOwnFile(file, password.toUtf8() + '\n');
    return file;
  }

  bool Stop() {
    if (!running_) return true;
    running_ = !Run("pg_ctl", {"-D", Data(), "-m", "fast", "-w", "stop"});
    return !running_;
  }

  bool Start() {
    if (running_) return true;
    running_ = Run("pg_ctl", {"-D", Data(), "-l", dir_.filePath("server.log"), "-w", "-t", "60", "-o",
                              QString("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                  .arg(port_)
                                  .arg(dir_.path()),
                              "start"});
    return running_;
  }

  // Statements run by the administrator in `database`, each on its own.
  bool Admin(const QString& database, const QStringList& statements) {
    bool ok = true;
    {
      QSqlDatabase db = Open(database);
      ok = db.isOpen();
      if (!ok) why_ = "admin login: " + db.lastError().text();
      for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (ok && !q.exec(sql)) {
          why_ = sql + ": " + q.lastError().text();
          ok = false;
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("pg-admin");
    return ok;
  }

  // The first column of the first row of `sql` in the laboratory database
  // (an invalid value when it fails).
  QVariant Value(const QString& sql) {
    QVariant value;
    {
      QSqlDatabase db = Open(kDatabase);
      QSqlQuery q(db);
      if (db.isOpen() && q.exec(sql) && q.next()) value = q.value(0);
      db.close();
    }
    QSqlDatabase::removeDatabase("pg-admin");
    return value;
  }
  // Every row of `sql` in the laboratory database, each column as text.
  QList<QStringList> Rows(const QString& sql) {
    QList<QStringList> rows;
    {
      QSqlDatabase db = Open(kDatabase);
      QSqlQuery q(db);
      if (db.isOpen() && q.exec(sql)) {
        while (q.next()) {
          QStringList row;
          for (int c = 0; c < q.record().count(); ++c) row << q.value(c).toString();
          rows << row;
        }
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("pg-admin");
    return rows;
  }
  // Runs `statements` as the administrator in a transaction that stays open,
  // so their locks are held, until Release().
  bool Hold(const QStringList& statements) {
    QSqlDatabase db = Open(kDatabase, "pg-holder");
    bool ok = db.isOpen() && db.transaction();
    for (const QString& sql : statements) {
      QSqlQuery q(db);
      if (ok && !q.exec(sql)) {
        why_ = sql + ": " + q.lastError().text();
        ok = false;
      }
    }
    return ok;
  }
  void Release() {
    {
      QSqlDatabase db = QSqlDatabase::database("pg-holder", false);
      if (db.isOpen()) db.rollback();
      db.close();
    }
    QSqlDatabase::removeDatabase("pg-holder");
  }
  // The process of each session that `user` has open.
  QList<pid_t> Sessions(const QString& user) {
    QList<pid_t> pids;
    for (const QStringList& row : Rows("SELECT pid FROM pg_stat_activity WHERE usename = '" + user + "'"))
      pids << static_cast<pid_t>(row.value(0).toInt());
    return pids;
  }

  int Count(const QString& where = QString()) {
    const QVariant n = Value("SELECT COUNT(*) FROM Results" + (where.isEmpty() ? QString() : " WHERE " + where));
    return n.isValid() ? n.toInt() : -1;
  }

 private:
  static QString BinFolder() {
    QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
      const QString bin = "/usr/lib/postgresql/" + v + "/bin";
      if (QFileInfo(bin + "/initdb").isExecutable() && QFileInfo(bin + "/pg_ctl").isExecutable()) return bin;
    }
    return QString();
  }

  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return port;
  }

  // As root the folder lies in /tmp, which "nobody" can always reach (a
  // TMPDIR inside root's home it could not).
  static QString FolderTemplate() {
    return geteuid() == 0 ? QStringLiteral("/tmp/qelto-pg-XXXXXX") : QDir::tempPath() + "/qelto-pg-XXXXXX";
  }

  QString Data() const { return dir_.filePath("data"); }

  QSqlDatabase Open(const QString& database, const QString& connection = "pg-admin") const {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
    db.setHostName("127.0.0.1");
    db.setPort(port_);
    db.setDatabaseName(database);
    db.setUserName(kAdmin);
    db.setPassword(kPassword);
    db.open();
    return db;
  }

  // A file the server's user owns and only it may read.
  bool WriteOwnFile(const QString& file, const QByteArray& bytes) const {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    f.close();
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner) &&
           (uid_ == 0 || chown(QFile::encodeName(file).constData(), uid_, gid_) == 0);
  }

  // Runs a server program as the server's user; false (with its output in
  // Why()) when it fails.
  bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    env.remove("PGPASSWORD");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (uid_ != 0) {
      const uid_t uid = uid_;
      const gid_t gid = gid_;
      process.setChildProcessModifier([uid, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
      });
    }
    process.start(bin_ + "/" + program, arguments);
    const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (!ok) why_ = program + " failed: " + QString::fromLocal8Bit(process.readAll());
    return ok;
  }

  // Should the test program die, a watcher stops the server (SIGQUIT: the
  // immediate shutdown) and removes the folder.
  void Watch() {
    QProcess watcher;
    watcher.setProgram("/bin/sh");
    watcher.setArguments({"-c",
                          "while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; "
                          "pid=$(head -n 1 \"$2/data/postmaster.pid\" 2>/dev/null) && kill -QUIT \"$pid\"; "
                          "sleep 2; rm -rf \"$2\"",
                          "watcher", QString::number(getpid()), dir_.path()});
    watcher.setStandardInputFile(QProcess::nullDevice());
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (watcher.startDetached(&pid)) watcher_ = static_cast<pid_t>(pid);
  }

  QTemporaryDir dir_{FolderTemplate()};
  QString bin_;
  QString why_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  pid_t watcher_ = 0;
  int port_ = 0;
  bool ok_ = false;
  bool running_ = false;
};
