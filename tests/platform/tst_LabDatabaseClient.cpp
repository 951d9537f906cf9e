// The laboratory-database client over an SQLite file: which files connect
// (and that none is ever created), bound values, the barcode look-up, and
// the upload of one press in one transaction against a locked, read-only
// or refusing file.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTest>

#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Constants.h"
#include "platform/LabDatabaseClient.h"
#include "support/LabDatabaseFixture.h"

namespace {

int CountRows(const QString& file, const QString& where = QString()) {
  int n = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q("SELECT COUNT(*) FROM Results" + where, db);
      if (q.next()) n = q.value(0).toInt();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("reader");
  return n;
}

// A second program's connection holding a transaction on the file.
class OtherWriter {
 public:
  OtherWriter(const QString& file, const char* begin) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
    db.setDatabaseName(file);
    ok_ = db.open() && QSqlQuery(db).exec(begin) &&
          QSqlQuery(db).exec("INSERT INTO Results VALUES ('OTHER00000', 'Hg', '1', 'now')");
  }
  ~OtherWriter() {
    Release();
    QSqlDatabase::removeDatabase("other");
  }
  bool Ok() const { return ok_; }
  void Release() {
    QSqlDatabase db = QSqlDatabase::database("other", false);
    if (db.isOpen()) {
      QSqlQuery(db).exec("ROLLBACK");
      db.close();
    }
  }

 private:
  bool ok_ = false;
};

// `chattr +i` for the life of the object.
class ImmutableFile {
 public:
  ~ImmutableFile() {
    if (!file_.isEmpty()) QProcess::execute("chattr", {"-i", file_});
  }
  bool Set(const QString& file) {
    if (QProcess::execute("chattr", {"+i", file}) != 0) return false;
    file_ = file;
    return true;
  }

 private:
  QString file_;
};

const QList<LabResult> kFive{{"S000000001", "As", "0.1000ug/L"}, {"S000000002", "As", "0.2000ug/L"},
                             {"S000000003", "As", "0.3000ug/L"}, {"S000000004", "Se", "0.4000ug/L"},
                             {"S000000005", "Se", "0.5000ug/L"}};

}  // namespace

class LabDatabaseClientTest : public QObject {
  Q_OBJECT
 private slots:
  // Every file that is not the laboratory's database fails with a text that
  // names it, and nothing is created in its place.
  void connectFails_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no file set") << "empty" << "No laboratory database file is set";
    QTest::newRow("blank file name") << "blank" << "No laboratory database file is set";
    QTest::newRow("folder") << "folder" << "folder";
    QTest::newRow("missing folder") << "missing folder" << "does not exist";
    QTest::newRow("missing file") << "missing file" << "does not exist";
    QTest::newRow("not a database") << "garbage" << "no database";
    QTest::newRow("no results table") << "no results" << "table Results is missing";
    QTest::newRow("no barcode table") << "no barcodes" << "table Barcodes is missing";
  }
  void connectFails() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    LabDatabaseFixture lab({}, kind == "no results" ? QString() : LabDatabaseFixture::StandardResultsTable());
    QString file;
    if (kind == "blank") file = "   ";
    if (kind == "folder") file = dir.path();
    if (kind == "missing folder") file = dir.filePath("no/such/folder/lab.db");
    if (kind == "missing file") file = dir.filePath("lab.db");
    if (kind == "garbage") {
      file = dir.filePath("lab.db");
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    if (kind == "no results") file = lab.File();
    if (kind == "no barcodes") {
      file = dir.filePath("lab.db");
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
      db.setDatabaseName(file);
      QVERIFY(db.open());
      QVERIFY(QSqlQuery(db).exec(LabDatabaseFixture::StandardResultsTable()));
      db.close();
    }
    if (kind == "no barcodes") QSqlDatabase::removeDatabase("maker");
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    LabDatabaseClient client("test");
    client.SetFileName(file);
    QVERIFY(!client.ConnectDB());
    QVERIFY(!client.IsConnect());
    QVERIFY2(client.LastError().contains(reason), qPrintable(client.LastError()));
    if (!file.trimmed().isEmpty()) QVERIFY(client.LastError().contains('"' + file + '"'));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!client.UploadConc("ABCDE12345", "As", "1.0000ug/L"));
    // The failed attempt leaves no connection behind: a good file still opens.
    LabDatabaseFixture good;
    client.SetFileName(good.File());
    QVERIFY(client.ConnectDB());
    QVERIFY(client.LastError().isEmpty());
  }

  void storesBoundValuesAndKeepsTheConnection() {
    LabDatabaseFixture lab;
    const QString file = lab.File();
    LabDatabaseClient client("test");
    client.SetFileName(file);
    QVERIFY(client.ConnectDB());
    QVERIFY(client.IsConnect());
    QVERIFY(client.ConnectDB());  // already open: stays as it is
    const QString hostile = "X'); DROP TABLE Results; --";
    QVERIFY(client.UploadConc(hostile, "As", "0.1234ug/L"));
    QCOMPARE(client.UploadAll({{"O'Br\"en;01", "Se", "0.0000mg/kg"}}, {}), LabUploadOutcome::Stored);
    client.DisConnect();
    QVERIFY(!client.IsConnect());
    client.DisConnect();  // twice is harmless
    QVERIFY(!client.UploadConc("ABCDE12345", "As", "1"));
    QCOMPARE(CountRows(file), 2);
    QCOMPARE(CountRows(file, " WHERE SampleCode = 'X''); DROP TABLE Results; --'"), 1);
    QCOMPARE(CountRows(file, " WHERE SampleCode = 'O''Br\"en;01'"), 1);
    // Reconnecting keeps what is there.
    QVERIFY(client.ConnectDB());
    QVERIFY(client.UploadConc("ABCDE12345", "Hg", "2.0000ug/L"));
    client.DisConnect();
    QCOMPARE(CountRows(file), 3);
  }

  // One upload is one transaction: while another program holds the file the
  // client asks between tries (the caller's window runs meanwhile) and
  // stores nothing until it gets the lock; then every row goes in once.
  void uploadWaitsForALockedFile() {
    LabDatabaseFixture lab;
    LabDatabaseClient client("test");
    client.SetFileName(lab.File());
    QVERIFY(client.ConnectDB());
    {
      OtherWriter other(lab.File(), "BEGIN IMMEDIATE");
      QVERIFY(other.Ok());
      int tries = 0;
      QCOMPARE(client.UploadAll(kFive, [&] { return ++tries < 3; }), LabUploadOutcome::Busy);
      QCOMPARE(tries, 3);
      QVERIFY(client.LastError().contains("locked by another program"));
      QVERIFY(client.LastError().contains(lab.File()));
      // Esc while waiting.
      bool esc = false;
      QCOMPARE(client.UploadAll(
                   kFive, [&] { esc = true; return false; }, {}, [&] { return esc; }),
               LabUploadOutcome::Stopped);
      // The other program finishes while the client waits: all five go in.
      tries = 0;
      QCOMPARE(client.UploadAll(kFive,
                                [&] {
                                  if (++tries == 2) other.Release();
                                  return true;
                                }),
               LabUploadOutcome::Stored);
      QCOMPARE(tries, 2);
    }
    client.DisConnect();
    QCOMPARE(CountRows(lab.File()), 5);
  }

  // A row the database refuses, a stop between rows and a file that cannot
  // be written each leave the table as it was.
  void uploadIsAllOrNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::newRow("fourth row refused") << "refused" << int(LabUploadOutcome::Failed);
    QTest::newRow("stopped after three rows") << "stop" << int(LabUploadOutcome::Stopped);
    QTest::newRow("read-only file") << "read-only" << int(LabUploadOutcome::Failed);
    QTest::newRow("journal cannot be written") << "journal" << int(LabUploadOutcome::Failed);
  }
  void uploadIsAllOrNothing() {
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    LabDatabaseFixture lab({}, kind == "refused" ? "CREATE TABLE Results (SampleCode TEXT, Element TEXT CHECK "
                                                   "(Element <> 'Se'), Concentration TEXT, UploadedAt TEXT)"
                                                 : LabDatabaseFixture::StandardResultsTable());
    // Root writes files without write permission: the file is made
    // immutable for it instead (and mutable again at the end).
    ImmutableFile immutable;
    if (kind == "read-only") {
      QVERIFY(QFile::setPermissions(lab.File(), QFile::ReadOwner | QFile::ReadGroup));
      if (geteuid() == 0 && !immutable.Set(lab.File())) QSKIP("root and no chattr: the file cannot be made read-only");
    }
    LabDatabaseClient client("test");
    client.SetFileName(lab.File());
    QVERIFY(client.ConnectDB());
    // Where the rollback journal must go stands a folder.
    if (kind == "journal") QVERIFY(QDir().mkpath(lab.File() + "-journal"));
    QList<int> stored;
    const auto row = [&](int n) {
      stored << n;
      return !(kind == "stop" && n == 3);
    };
    QCOMPARE(int(client.UploadAll(kFive, [] { return false; }, row)), outcome);
    QVERIFY(!client.LastError().isEmpty());
    QVERIFY(client.LastError().contains(lab.File()));
    client.DisConnect();
    if (kind == "journal") QDir(lab.File() + "-journal").removeRecursively();
    QCOMPARE(CountRows(lab.File()), 0);
  }

  // The barcode look-up: the items of a known code, a null text for an
  // unknown one, for a code that only looks like SQL, without a connection,
  // and while another program holds the file (then with a reason).
  void barcodeLookUp() {
    LabDatabaseFixture lab({{"ABCDE12345", "Hg_Pb"}, {"EMPTY00000", ""}});
    QVERIFY(lab.Ok());
    LabDatabaseClient client("test");
    client.SetFileName(lab.File());
    QVERIFY(client.GetCodeInfo("ABCDE12345").isNull());  // not connected
    QVERIFY(client.ConnectDB());
    QCOMPARE(client.GetCodeInfo("ABCDE12345"), QString("Hg_Pb"));
    QVERIFY(!client.GetCodeInfo("EMPTY00000").isNull());
    QVERIFY(client.GetCodeInfo("EMPTY00000").isEmpty());
    QVERIFY(client.GetCodeInfo("abcde12345").isNull());
    QVERIFY(client.GetCodeInfo("X' OR '1'='1").isNull());
    QVERIFY(client.LastError().isEmpty());  // no record is no failure
    {
      OtherWriter other(lab.File(), "BEGIN EXCLUSIVE");
      QVERIFY(other.Ok());
      QVERIFY(client.GetCodeInfo("ABCDE12345").isNull());
      QVERIFY(client.LastError().contains("locked by another program"));
    }
    QCOMPARE(client.GetCodeInfo("ABCDE12345"), QString("Hg_Pb"));
    QVERIFY(client.LastError().isEmpty());
  }

  // The server's password file: its owner's alone, or its owner's and the
  // group's of the station folder holding it (a setgid folder closed to
  // others), so that every account of the station connects; anything
  // wider is refused before a connection is tried.
  void passwordFileModes_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("taken");
    QTest::newRow("owner only") << 0700 << 0600 << true;
    QTest::newRow("group in the station") << 02770 << 0640 << true;
    QTest::newRow("group, writable, in the station") << 02770 << 0660 << true;
    QTest::newRow("group in a plain folder") << 0770 << 0640 << false;
    QTest::newRow("group in a station open to others") << 02775 << 0640 << false;
    QTest::newRow("others in the station") << 02770 << 0644 << false;
  }
  void passwordFileModes() {
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, taken);
    if (!QSqlDatabase::isDriverAvailable("QPSQL")) QSKIP("the QPSQL driver is not installed");
    QTemporaryDir dir;
    const QString folder = dir.filePath("station");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    LabDatabaseServer server;
    server.driver = "QPSQL";
    server.host = "127.0.0.1";
    server.port = 1;  // nothing listens: a taken file ends at the connection
    server.database = "lab";
    server.user = "station";
    server.passwordFile = folder + "/lab-password";
    {
      QFile f(server.passwordFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("secret\n");
    }
    QCOMPARE(::chmod(QFile::encodeName(server.passwordFile).constData(), mode_t(fileMode)), 0);
    LabDatabaseClient client("server");
    client.SetServer(server);
    QVERIFY(!client.ConnectDB());
    QVERIFY2(client.LastError().contains("may be read or changed by others") != taken, qPrintable(client.LastError()));
  }

  // With a station every account of its group can change the settings and
  // plant links in it: the password file is read only from inside the
  // station, reached without a link, and only when it is the station
  // group's alone; anything else is refused, naming the file, before a
  // connection is tried.
  void passwordFileInTheStation_data() {
    QTest::addColumn<QString>("name");     // relative to the station, or "/..." outside it
    QTest::addColumn<QString>("refusal");  // empty: taken
    QTest::newRow("in the station") << "Software/Qelto/lab-password" << "";
    QTest::newRow("another account's file") << "/outside/token" << "outside the station";
    QTest::newRow("named through ..") << "Software/Qelto/../../../outside/token" << "outside the station";
    QTest::newRow("a link at the name") << "Software/Qelto/linked-password" << "symbolic link";
    QTest::newRow("a link on the way") << "Linked/token" << "symbolic link";
    QTest::newRow("open to others") << "Software/Qelto/open-password" << "group's alone";
    QTest::newRow("another group") << "Software/Qelto/other-group-password" << "group's alone";
  }
  void passwordFileInTheStation() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    if (!QSqlDatabase::isDriverAvailable("QPSQL")) QSKIP("the QPSQL driver is not installed");
    QTemporaryDir dir;
    const QString station = dir.filePath("station");
    const QString outside = dir.filePath("outside");
    const QString tree = dir.filePath("tree");
    QVERIFY(QDir().mkpath(station + "/Software/Qelto") && QDir().mkpath(outside) &&
            QDir().mkpath(tree + "/Software/Qelto"));
    // The workstation of a tree that names the station.
    qputenv("QELTO_STATION_DIR", QFile::encodeName(station));
    SetProgramFolder(tree + "/Software/Qelto");
    const auto ownTree = qScopeGuard([] {
      qunsetenv("QELTO_STATION_DIR");
      SetProgramFolder(QString());
    });
    QCOMPARE(::chmod(QFile::encodeName(station).constData(), 02770), 0);
    const auto put = [](const QString& path, mode_t mode) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write("secret\n") == 7 && (f.close(), true) &&
             ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    };
    QVERIFY(put(outside + "/token", 0600));  // the victim's owner-only file
    QVERIFY(put(station + "/Software/Qelto/lab-password", 0640));
    QVERIFY(put(station + "/Software/Qelto/open-password", 0644));
    QVERIFY(put(station + "/Software/Qelto/other-group-password", 0640));
    if (QTest::currentDataTag() == QLatin1String("another group")) {
      if (::geteuid() != 0) QSKIP("only root gives a file another group");
      QCOMPARE(::chown(QFile::encodeName(station + "/Software/Qelto/other-group-password").constData(), uid_t(-1),
                       gid_t(65534)),
               0);
    }
    QVERIFY(QFile::link(outside + "/token", station + "/Software/Qelto/linked-password"));
    QVERIFY(QFile::link(outside, station + "/Linked"));

    LabDatabaseServer server;
    server.driver = "QPSQL";
    server.host = "127.0.0.1";
    server.port = 1;  // nothing listens: a taken file ends at the connection
    server.database = "lab";
    server.user = "station";
    server.passwordFile = name.startsWith(u'/') ? dir.path() + name : station + u'/' + name;
    LabDatabaseClient client("server");
    client.SetServer(server);
    QVERIFY(!client.ConnectDB());
    const QString error = client.LastError();
    if (refusal.isEmpty()) {
      QVERIFY2(!error.contains("password file"), qPrintable(error));
    } else {
      QVERIFY2(error.contains(refusal) && error.contains(server.passwordFile), qPrintable(error));
    }
  }
};

QTEST_GUILESS_MAIN(LabDatabaseClientTest)
#include "tst_LabDatabaseClient.moc"
