// The laboratory-database client on a database server: a PostgreSQL server
// the test starts itself.  Upload and barcode look-up with bound values, the
// login and its password file, a server that cannot be reached, that never
// answers or that goes away in the middle of an upload, and a row the
// server refuses: each ends with its cause and nothing half-written.  A
// table another session keeps locked, and a server process that stopped,
// never hold the caller's thread: its events run, Esc gives up and the
// time-outs end the wait.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <signal.h>

#include "platform/LabDatabaseClient.h"
#include "support/PostgresServer.h"
#include "support/SilentListener.h"
#include "support/SkipOrFailInCi.h"

namespace {

const QList<LabResult> kServerRun{{"S000000001", "As", "0.1000ug/L"}, {"S000000002", "As", "0.2000ug/L"},
                                  {"S000000003", "As", "0.3000ug/L"}, {"S000000004", "Se", "0.4000ug/L"},
                                  {"S000000005", "Se", "0.5000ug/L"}};

}  // namespace

class LabDatabaseServerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    server_ = std::make_unique<PostgresServer>();
    if (!server_->Ok()) QELTO_SKIP_OR_FAIL_IN_CI("no PostgreSQL server for the test: " + server_->Why());
    QVERIFY(server_->Admin(PostgresServer::kDatabase,
                           {"INSERT INTO Barcodes VALUES ('ABCDE12345', 'Hg_Pb'), ('EMPTY00000', NULL), "
                            "('O''Br\"n;01', 'As')"}));
  }
  void cleanupTestCase() { server_.reset(); }
  void cleanup() {
    if (server_ && server_->Ok()) {
      server_->Release();
      for (pid_t pid : stopped_) kill(pid, SIGCONT);
      stopped_.clear();
      QVERIFY(server_->Start());
      QVERIFY(server_->Admin(PostgresServer::kDatabase, {"DELETE FROM Results"}));
    }
  }

  // A whole run goes up in one press, names with quotes and semicolons
  // bound as they are; the look-up finds the items of a code.
  void uploadAndLookUp() {
    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server_->Server());
    QVERIFY(client.UsesServer());
    QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    QVERIFY(client.IsConnect());
    QCOMPARE(client.GetCodeInfo("ABCDE12345"), QString("Hg_Pb"));
    QCOMPARE(client.GetCodeInfo("O'Br\"n;01"), QString("As"));
    QVERIFY(!client.GetCodeInfo("EMPTY00000").isNull());
    QVERIFY(client.GetCodeInfo("X' OR '1'='1").isNull());
    QVERIFY(client.LastError().isEmpty());

    const QString hostile = "X'); DROP TABLE Results; --";
    QList<LabResult> run = kServerRun;
    run << LabResult{hostile, "Hg", "1.0000ug/L"} << LabResult{"O'Br\"n;01", "As", "0.0000mg/kg"};
    QList<int> progress;
    QCOMPARE(client.UploadAll(run, {}, [&](int n) { progress << n; return true; }), LabUploadOutcome::Stored);
    QCOMPARE(progress, QList<int>({1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(client.UploadConc("ABCDE12345", "Pb", "2.0000ug/L"));
    client.DisConnect();
    QVERIFY(!client.IsConnect());

    QCOMPARE(server_->Count(), 8);
    QCOMPARE(server_->Count("SampleCode = 'X''); DROP TABLE Results; --' AND Element = 'Hg'"), 1);
    QCOMPARE(server_->Count("SampleCode = 'O''Br\"n;01' AND Concentration = '0.0000mg/kg'"), 1);
    // One press, one time; the time in UTC as ISO 8601.
    QCOMPARE(server_->Value("SELECT COUNT(DISTINCT UploadedAt) FROM Results WHERE SampleCode <> 'ABCDE12345'")
                 .toInt(),
             1);
    QVERIFY(QDateTime::fromString(server_->Value("SELECT MAX(UploadedAt) FROM Results").toString(), Qt::ISODateWithMs)
                .isValid());
  }

  // Every connection that cannot be made says why and names the server;
  // the password is never part of the text.
  void connectFails_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "password" << "refused the login of user \"station\"";
    QTest::newRow("unknown user") << "user" << "refused the login of user \"nobody-here\"";
    QTest::newRow("password file others may read") << "wide" << "may be read or changed by others";
    QTest::newRow("no password file") << "no file" << "does not exist";
    QTest::newRow("no such database") << "database" << "has no database \"nolab\"";
    QTest::newRow("database without the tables") << "tables" << "table Barcodes, Results is missing";
    QTest::newRow("nothing listening") << "port" << "cannot be reached";
    QTest::newRow("driver not installed") << "driver" << "driver QNOSUCH is not installed";
    QTest::newRow("no database set") << "empty" << "no database is set";
  }
  void connectFails() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    LabDatabaseServer server = server_->Server();
    if (kind == "password") server.passwordFile = server_->PasswordFile("not the password");
    if (kind == "user") server.user = "nobody-here";
    if (kind == "wide") {
      server.passwordFile = dir.filePath("password");
      QFile f(server.passwordFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(PostgresServer::kPassword);
      f.close();
      QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    if (kind == "no file") server.passwordFile = dir.filePath("no-such-file");
    if (kind == "database") server.database = "nolab";
    if (kind == "tables") server.database = "postgres";
    if (kind == "port") server.port = SilentListener().Port();  // closed again at once
    if (kind == "driver") server.driver = "QNOSUCH";
    if (kind == "empty") server.database.clear();

    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server);
    QVERIFY(!client.ConnectDB());
    QVERIFY(!client.IsConnect());
    QVERIFY2(client.LastError().contains(reason), qPrintable(client.LastError()));
    QVERIFY2(client.LastError().contains(QString("on 127.0.0.1:%1").arg(server.port)), qPrintable(client.LastError()));
    QVERIFY(!client.LastError().contains(PostgresServer::kPassword));
    QVERIFY(!client.UploadConc("ABCDE12345", "As", "1.0000ug/L"));
    // The failed attempt leaves nothing behind: the right settings connect.
    client.SetServer(server_->Server());
    QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    QVERIFY(client.LastError().isEmpty());
  }

  // A server that takes the connection and never answers: the attempt ends
  // after the time-out, and the caller's events are handled meanwhile (a
  // second attempt made from one of them is refused).
  void silentServerTimesOutWithoutFreezing() {
    SilentListener silent;
    LabDatabaseServer server = server_->Server();
    server.port = silent.Port();
    LabDatabaseClient client("server");
    client.SetServer(server);
    int ticks = 0;
    bool nestedRefused = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (++ticks == 1) nestedRefused = !client.ConnectDB() && client.LastError().contains("still being opened");
    });
    timer.start(100);
    QVERIFY(!client.ConnectDB());
    timer.stop();
    QVERIFY2(client.LastError().contains(
                 QString("did not answer within %1 s").arg(LabDatabaseClient::kConnectTimeoutS)),
             qPrintable(client.LastError()));
    QVERIFY(ticks > 1);
    QVERIFY(nestedRefused);
  }

  // The server stops in the middle of an upload: the press fails saying so,
  // nothing of it is stored, and the next press connects anew.
  void serverGoesAwayMidUpload() {
    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server_->Server());
    QVERIFY(client.ConnectDB());
    const LabUploadOutcome outcome = client.UploadAll(kServerRun, {}, [&](int stored) {
      if (stored == 3) server_->Stop();
      return true;
    });
    QCOMPARE(outcome, LabUploadOutcome::Failed);
    QVERIFY2(client.LastError().contains("connection to the server was lost"), qPrintable(client.LastError()));
    QVERIFY(!client.IsConnect());
    // Stopped, it cannot be reached.
    QVERIFY(!client.ConnectDB());
    QVERIFY2(client.LastError().contains("cannot be reached"), qPrintable(client.LastError()));
    QVERIFY(server_->Start());
    QCOMPARE(server_->Count(), 0);
    QVERIFY(client.ConnectDB());
    QCOMPARE(client.UploadAll(kServerRun, {}), LabUploadOutcome::Stored);
    QCOMPARE(server_->Count(), 5);
    // A look-up on a server gone away says so too.
    server_->Stop();
    QVERIFY(client.GetCodeInfo("ABCDE12345").isNull());
    QVERIFY2(client.LastError().contains("connection to the server was lost"), qPrintable(client.LastError()));
    QVERIFY(!client.IsConnect());
  }

  // A row the server refuses, or a table the login may not write, leaves
  // the table as it was and keeps the connection.
  void refusedRowsStoreNothing_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fourth row refused") << "ALTER TABLE Results ADD CONSTRAINT no_se CHECK (Element <> 'Se')"
                                        << "no_se";
    QTest::newRow("no right to write") << "REVOKE INSERT ON Results FROM station" << "permission denied";
  }
  void refusedRowsStoreNothing() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    QVERIFY(server_->Admin(PostgresServer::kDatabase, {setup}));
    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server_->Server());
    QVERIFY(client.ConnectDB());
    QCOMPARE(client.UploadAll(kServerRun, {}), LabUploadOutcome::Failed);
    QVERIFY2(client.LastError().contains("the results were not stored"), qPrintable(client.LastError()));
    QVERIFY2(client.LastError().contains(reason), qPrintable(client.LastError()));
    QVERIFY(client.IsConnect());
    QCOMPARE(client.GetCodeInfo("ABCDE12345"), QString("Hg_Pb"));
    client.DisConnect();
    QVERIFY(server_->Admin(PostgresServer::kDatabase, {"ALTER TABLE Results DROP CONSTRAINT IF EXISTS no_se",
                                                        "GRANT INSERT ON Results TO station"}));
    QCOMPARE(server_->Count(), 0);
  }

  // Another session holds a table in ACCESS EXCLUSIVE mode during an upload
  // or a look-up: the caller's timer keeps ticking, and the wait ends by Esc
  // (the stop check) or by the session's lock time-out, saying so (the
  // table was locked) and naming the server.  Nothing is stored; once the lock is gone the next
  // upload stores the run once.
  void lockedTableNeverHoldsTheCaller_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("esc");
    QTest::addColumn<QString>("reason");
    QTest::newRow("upload, Esc") << "upload" << true << "the upload was stopped";
    QTest::newRow("upload, time-out") << "upload" << false
                                      << "not stored (the table Results was locked by another session for 1 s).";
    QTest::newRow("look-up, Esc") << "look-up" << true << "the barcode look-up was stopped";
    QTest::newRow("look-up, time-out") << "look-up" << false
                                       << "failed (the table Barcodes was locked by another session for 1 s).";
  }
  void lockedTableNeverHoldsTheCaller() {
    QFETCH(QString, request);
    QFETCH(bool, esc);
    QFETCH(QString, reason);
    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server_->Server());
    // With Esc the time-out would only end a wait that Esc failed to end.
    client.SetStatementTimeoutMs(esc ? 120000 : 1000);
    QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    const QString table = request == "upload" ? "Results" : "Barcodes";
    QVERIFY2(server_->Hold({"LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE"}), qPrintable(server_->Why()));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    client.SetStopCheck([&] { return esc && ticks >= 20; });
    bool ended = false;
    if (request == "upload") {
      const LabUploadOutcome outcome = client.UploadAll(kServerRun, {});
      ended = outcome == (esc ? LabUploadOutcome::Stopped : LabUploadOutcome::Failed);
    } else {
      ended = client.GetCodeInfo("ABCDE12345").isNull();
    }
    timer.stop();
    client.SetStopCheck({});
    QVERIFY(ended);
    // The caller's events ran meanwhile (how many fit into the lock's
    // second depends on how busy the machine is).
    QVERIFY2(ticks > 0, qPrintable(QString::number(ticks)));
    QVERIFY2(client.LastError().contains(reason), qPrintable(client.LastError()));
    QVERIFY2(client.LastError().contains(QString("\"lab on 127.0.0.1:%1\"").arg(server_->Port())),
             qPrintable(client.LastError()));
    QCOMPARE(client.LastFailure(), esc ? LabFailure::Stopped : LabFailure::Locked);
    server_->Release();
    QCOMPARE(server_->Count(), 0);
    if (!client.IsConnect()) QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    QCOMPARE(client.GetCodeInfo("ABCDE12345"), QString("Hg_Pb"));
    QCOMPARE(client.UploadAll(kServerRun, {}), LabUploadOutcome::Stored);
    QCOMPARE(server_->Count(), 5);
  }

  // The server process of the session stops (SIGSTOP): the network still
  // carries its packets, so only the client's own limit ends the wait; the
  // caller's events run meanwhile and nothing is stored.
  void stoppedServerProcessIsGivenUp() {
    LabDatabaseClient client("server");
    client.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    client.SetServer(server_->Server());
    client.SetStatementTimeoutMs(1000);
    QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    stopped_ = server_->Sessions(PostgresServer::kUser);
    QCOMPARE(stopped_.size(), 1);
    QCOMPARE(kill(stopped_.first(), SIGSTOP), 0);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QCOMPARE(client.UploadAll(kServerRun, {}), LabUploadOutcome::Failed);
    timer.stop();
    QVERIFY2(ticks > 0, qPrintable(QString::number(ticks)));
    const int limit = 1 + LabDatabaseClient::kAnswerGraceS;
    QVERIFY2(client.LastError().contains(QString("the server did not answer within %1 s").arg(limit)),
             qPrintable(client.LastError()));
    QVERIFY(!client.IsConnect());
    kill(stopped_.first(), SIGCONT);
    stopped_.clear();
    QCOMPARE(server_->Count(), 0);
    QVERIFY2(client.ConnectDB(), qPrintable(client.LastError()));
    QCOMPARE(client.UploadAll(kServerRun, {}), LabUploadOutcome::Stored);
    QCOMPARE(server_->Count(), 5);
  }

 private:
  std::unique_ptr<PostgresServer> server_;
  QList<pid_t> stopped_;  // server processes a test stopped
};

QTEST_GUILESS_MAIN(LabDatabaseServerTest)
#include "tst_LabDatabaseServer.moc"
