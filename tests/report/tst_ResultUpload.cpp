// The upload of results from the report page into a real SQLite file: which
// samples and slots go up with which texts, the connection's life, the
// export right, a missing file, a locked file and refused results (one
// press is one transaction: all or nothing), the status line after a press,
// and a server table another session keeps locked.
#include <QChar>
#include <QFontMetrics>
#include <QApplication>
#include <limits>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/IMainWindowPanels.h"
#include "core/AbortKey.h"
#include "core/Session.h"
#include "platform/LabDatabaseClient.h"
#include "link/Instrument.h"
#include "report/ResultUpload.h"
#include "report/TKVReportForm.h"
#include "stationwidgets/EscWatcher.h"
#include "support/FreshState.h"
#include "support/LabDatabaseFixture.h"
#include "support/PostgresServer.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "support/SkipOrFailInCi.h"

namespace {

using Row = QStringList;  // SampleCode, Element, Concentration

// Every row of Results in insertion order.
QList<Row> ReadResults(const QString& file) {
  QList<Row> rows;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
    db.setDatabaseName(file);
    if (db.open()) {
      QSqlQuery q("SELECT SampleCode, Element, Concentration, UploadedAt FROM Results ORDER BY rowid", db);
      while (q.next()) {
        rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        if (!QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs).isValid()) rows.last() << "bad time";
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("reader");
  return rows;
}

// Remembers, for every box, whether the upload button was enabled then.
class ButtonWatchingPresenter : public ScriptedPresenter {
 public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    buttonEnabled << (form && form->UploadResultBtn->isEnabled());
    return ScriptedPresenter::MessageBox(text, caption, style);
  }
  QList<bool> buttonEnabled;
  TKVReportForm* form = nullptr;  // the report page whose button is watched
};

// Remembers the status lines (not the clearing of the line).
class StatusPanels : public IMainWindowPanels {
 public:
  void ShowStatus(const QString& text) override {
    if (!text.isEmpty()) status << text;
  }
  QStringList status;
};

struct UploadFixture : FreshState {  // the state first: it outlives the rest
  explicit UploadFixture(const QString& resultsTable = LabDatabaseFixture::StandardResultsTable())
      : lab({}, resultsTable) {
    presenter.form = &form;
    session.CurrentUserInfo.SetRight(7, true);
    labDatabase.SetFileName(file);
    // A = As, B = Se; standards in ug/L.
    lists.Channels(3, 2, 3).StdUnits(1, 1, 1);
  }
  LabDatabaseFixture lab;
  QTemporaryDir dir;
  QString file = lab.File();
  ButtonWatchingPresenter presenter;
  SampleListsBuilder lists{method, measurement};
  Instrument instrument{method, measurement, session};
  StatusPanels panels;
  LabDatabaseClient labDatabase;
  TKVReportForm form{instrument, method, measurement, session, labDatabase, panels};
};

}  // namespace

class ResultUploadTest : public QObject {
  Q_OBJECT
 private slots:
  void uploadsTheResultsOfBarcodedSamples() {
    UploadFixture f;
    auto& l = f.lists;
    l.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.1234f, 0.5f}).Units({1, 1}).Slots({2, 0, 0});
    l.Unknown("1", "123456789").Measured({1, 1}, {1, 1}).Units({1, 1}).Slots({2, 3});
    l.Unknown("2", "12345678901").Measured({1, 1}, {1, 1}).Units({1, 1}).Slots({2, 3});
    l.Unknown("3", "NEGATIVE01").Measured({1, 1}, {-0.5f, 1}).Units({1, 1}).Slots({2});
    l.Unknown("4", "UNMEASURED").Conc({3, 3}).Units({1, 1}).Slots({2});
    l.Unknown("5", "SOLID00001").Measured({1, 1}, {2.0f, 0}).Kind(1).Units({1, 1}).Dilution(1, 0.5f, 50).Slots({2});
    l.Unknown("6", "O'Br\"en;01").Measured({1, 1}, {1, 0}).Units({1, 1}).Slots({2});
    // The database listed Se before As: each goes up with its own channel.
    l.Unknown("7", "SWAPPED001").Measured({1, 1}, {0.1f, 0.2f}).Units({1, 3}).Slots({3, 2});
    // A slot naming an element already sent is skipped.
    l.Unknown("8", "DUPLICATE1").Measured({1, 1}, {0.3f, 0.4f}).Units({1, 1}).Slots({2, 2, 3});
    // Amount 0: no concentration, nothing goes up for the record.
    l.Unknown("9", "NOAMOUNT01").Measured({1, 1}, {1, 1}).Units({1, 1}).Dilution(1, 0, 1).Slots({2, 3});
    // A slot no channel measures is left out; the slots after it still go.
    l.Unknown("10", "SKIPSCD001").Measured({1, 1}, {1, 1}).Units({1, 1}).Slots({2, 5, 3});

    f.form.UploadResultBtnClick();

    const QList<Row> expected{
        {"ABCDE12345", "As", "0.1234ug/L"},
        {"NEGATIVE01", "As", "0.0000ug/L"},
        {"SOLID00001", "As", "0.2000mg/kg"},
        {"O'Br\"en;01", "As", "1.0000ug/L"},
        {"SWAPPED001", "Se", "0.2000ng/mL"},
        {"SWAPPED001", "As", "0.1000ug/L"},
        {"DUPLICATE1", "As", "0.3000ug/L"},
        {"DUPLICATE1", "Se", "0.4000ug/L"},
        {"SKIPSCD001", "As", "1.0000ug/L"},
        {"SKIPSCD001", "Se", "1.0000ug/L"},
    };
    QCOMPARE(ReadResults(f.file), expected);
    QCOMPARE(f.presenter.Texts(), QStringList());  // all went up: no box
    // ... but the status line says so, and a press that finds nothing to
    // send says that.
    QCOMPARE(f.panels.status,
             QStringList{"10 result(s) uploaded to " + f.file +
                         " (1 negative, sent as 0.0000); not sent: 1 not measured, 1 item(s) not in the method, 2 "
                         "with amount or volume 0"});
    // Every reason at once still fits a screen of 1400 pixels.
    UploadPlan all;
    all.rows.append({"CODE000001", "As", "1.0000ug/L"});
    all.negative = all.notMeasured = all.withoutItems = all.itemsNotInMethod = all.withoutConc = all.withoutCurveConc = 99;
    const QString longest = UploadStatusText(all, QStringLiteral("lab.db"));
    QVERIFY2(QFontMetrics(QApplication::font()).horizontalAdvance(longest) < 1400, qPrintable(longest));
    QVERIFY(!f.labDatabase.IsConnect());
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    for (int i = 0; i < 11; ++i) f.measurement.UnkList.GetItems(i)->SetName("SHORT");
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file).size(), expected.size());
    QCOMPARE(f.presenter.Texts(), QStringList());
    QCOMPARE(f.panels.status.size(), 2);
    QCOMPARE(f.panels.status[1], QString("No result uploaded: no sample is named with a 10-character barcode"));
  }

  // One kind of upload row at a time, into a real file: what goes up, and
  // what the status line says about it.  A sample nobody measured sends
  // nothing (a zero would overwrite its real value in the laboratory's
  // records); a negative concentration goes up as 0.0000, as the table
  // shows it.  Method: A = As, B = Se.
  void eachKindOfRow_data() {
    QTest::addColumn<bool>("measured");
    QTest::addColumn<float>("concA");
    QTest::addColumn<QList<float>>("items");
    QTest::addColumn<QList<Row>>("sent");
    QTest::addColumn<QString>("status");
    const QList<float> asSe{2, 3};
    QTest::newRow("measured") << true << 0.25f << asSe
                              << QList<Row>{{"CODE000001", "As", "0.2500ug/L"}, {"CODE000001", "Se", "0.5000ug/L"}}
                              << "2 result(s) uploaded to %1";
    QTest::newRow("unmeasured") << false << 0.25f << asSe << QList<Row>{}
                                << "No result uploaded: 1 not measured";
    QTest::newRow("negative") << true << -0.25f << asSe
                              << QList<Row>{{"CODE000001", "As", "0.0000ug/L"}, {"CODE000001", "Se", "0.5000ug/L"}}
                              << "2 result(s) uploaded to %1 (1 negative, sent as 0.0000)";
    QTest::newRow("no analysis item") << true << 0.25f << QList<float>{11, 11, 11} << QList<Row>{}
                                      << "No result uploaded: 1 without analysis items";
    QTest::newRow("item not in the method") << true << 0.25f << QList<float>{8, 11, 11} << QList<Row>{}
                                            << "No result uploaded: 1 item(s) not in the method";
    QTest::newRow("no concentration from the curve")
        << true << std::numeric_limits<float>::quiet_NaN() << QList<float>{2, 11, 11} << QList<Row>{}
        << "No result uploaded: 1 without a curve value";
    QTest::newRow("one item of two not in the method")
        << true << 0.25f << QList<float>{8, 3, 11} << QList<Row>{{"CODE000001", "Se", "0.5000ug/L"}}
        << "1 result(s) uploaded to %1; not sent: 1 item(s) not in the method";
  }
  void eachKindOfRow() {
    QFETCH(bool, measured);
    QFETCH(float, concA);
    QFETCH(QList<float>, items);
    QFETCH(QList<Row>, sent);
    QFETCH(QString, status);
    UploadFixture f;
    auto sample = f.lists.Unknown("0", "CODE000001").Conc({concA, 0.5f}).Units({1, 1});
    sample->Measured = measured ? 1 : 0;
    for (int slot = 0; slot < 3; ++slot) sample->Element[slot] = items.value(slot, 11);
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file), sent);
    QCOMPARE(f.presenter.Texts(), QStringList());
    QCOMPARE(f.panels.status, QStringList{status.contains("%1") ? status.arg(f.file) : status});
  }

  void openConnectionIsUsedAndClosed() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    QVERIFY(f.labDatabase.ConnectDB());
    // A second connect would open this other file.
    const QString other = f.dir.filePath("other.db");  // does not exist
    f.labDatabase.SetFileName(other);
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file), (QList<Row>{{"ABCDE12345", "As", "0.2500ug/L"}}));
    QVERIFY(!QFileInfo::exists(other));
    QVERIFY(!f.labDatabase.IsConnect());
  }

  // No file set, or a file that is not there: the box says so (naming the
  // file) and nothing is created.
  void noDatabaseFile_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("no file set") << false;
    QTest::newRow("missing file") << true;
  }
  void noDatabaseFile() {
    QFETCH(bool, named);
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    const QString missing = f.dir.filePath("lab.db");
    f.labDatabase.SetFileName(named ? missing : QString());
    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts().size(), 1);
    QVERIFY(f.presenter.Texts().first().startsWith("Database connection fail\n"));
    if (named) QVERIFY(f.presenter.Texts().first().contains('"' + missing + '"'));
    QCOMPARE(f.presenter.Messages().first().caption, QString("Error"));
    QCOMPARE(f.presenter.buttonEnabled, QList<bool>{false});  // disabled while the box shows
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    QVERIFY(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }

  void exportRightIsAskedFirst() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    f.session.CurrentUserInfo.SetRight(7, false);
    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts().size(), 1);
    QVERIFY(f.presenter.Texts().first().startsWith("Warning: You do not have the right"));
    QCOMPARE(ReadResults(f.file), QList<Row>());
    QVERIFY(!f.labDatabase.IsConnect());
    QVERIFY(f.form.UploadResultBtn->isEnabled());
  }

  // One refused result stops the whole press: nothing goes up, the box
  // says so, and a second press after the fix sends each result once.
  void refusedResultLeavesTheDatabaseAsItWas() {
    UploadFixture f("CREATE TABLE Results (SampleCode TEXT, Element TEXT CHECK (Element <> 'Se'), "
                    "Concentration TEXT, UploadedAt TEXT)");
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0.5f}).Units({1, 1}).Slots({2, 3});
    f.lists.Unknown("1", "FGHIJ67890").Measured({1, 1}, {0.75f, 1}).Units({1, 1}).Slots({3, 2});
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file), QList<Row>());
    QCOMPARE(f.presenter.Texts().size(), 1);
    QVERIFY(f.presenter.Texts().first().startsWith("None of the 4 result(s) was uploaded"));
    QVERIFY(f.presenter.Texts().first().contains('"' + f.file + '"'));
    QCOMPARE(f.presenter.buttonEnabled, QList<bool>{false});
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    QVERIFY(!f.labDatabase.IsConnect());
  }

  // Another program holds the file: the window keeps running while the
  // upload waits (a timer fires), Esc gives up with nothing sent, a file
  // that stays locked ends the wait with the box, and once the other program
  // lets go one press sends all five exactly once.
  void lockedDatabase_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<int>("releaseMs");
    QTest::newRow("released while waiting") << "release" << "IMMEDIATE" << 300;
    QTest::newRow("Esc while waiting") << "esc" << "IMMEDIATE" << 300;
    QTest::newRow("stays locked") << "locked" << "IMMEDIATE" << 300;
    // An EXCLUSIVE lock keeps even the connect check from reading the file.
    QTest::newRow("exclusive, released after 1 s") << "release" << "EXCLUSIVE" << 1000;
    QTest::newRow("exclusive, Esc while connecting") << "esc" << "EXCLUSIVE" << 300;
  }
  void lockedDatabase() {
    QFETCH(QString, how);
    QFETCH(QString, lock);
    QFETCH(int, releaseMs);
    UploadFixture f;
    for (int i = 0; i < 5; ++i)
      f.lists.Unknown(QString::number(i), QString("SAMPLE%1").arg(i, 4, 10, QChar('0')))
          .Measured({1, 1}, {0.5f, 0})
          .Units({1, 1})
          .Slots({2});
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(f.file);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("BEGIN " + lock));
    QVERIFY(QSqlQuery(other).exec("INSERT INTO Results VALUES ('OTHER00000', 'Hg', '1', 'now')"));
    bool timerRan = false;
    QTimer::singleShot(releaseMs, [&] {
      timerRan = true;
      if (how == "release") QSqlQuery(other).exec("ROLLBACK");
      if (how == "esc") LatchAbortKey();
    });
    f.form.UploadResultBtnClick();
    QVERIFY(timerRan);  // the event loop ran during the wait
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    if (how == "release") {
      QCOMPARE(f.presenter.Texts(), QStringList());
      QCOMPARE(ReadResults(f.file).size(), 5);
    } else {
      QCOMPARE(ReadResults(f.file), QList<Row>());
      QCOMPARE(f.presenter.Texts().size(), 1);
      // EXCLUSIVE: the connect check is what waits; the box is headed by
      // what kept the connection from opening.
      const QString heading = lock != "EXCLUSIVE" ? "None of the 5 result(s) was uploaded"
                              : how == "esc"      ? "Upload stopped\n"
                                                  : "Database locked\n";
      QVERIFY2(f.presenter.Texts().first().startsWith(heading), qPrintable(f.presenter.Texts().first()));
      QVERIFY(f.presenter.Texts().first().contains(how == "esc" ? "stopped" : "locked by another program"));
      f.form.UploadResultBtnClick();
      QCOMPARE(ReadResults(f.file).size(), 5);
    }
    QVERIFY(!f.labDatabase.IsConnect());
  }

  // On a database server: a whole run goes up in one press; with the server
  // stopped, and with a wrong password, a press says why (naming the
  // server) and sends nothing; the next good press sends the run again.
  void serverAcrossPresses() {
    PostgresServer server;
    if (!server.Ok()) QELTO_SKIP_OR_FAIL_IN_CI("no PostgreSQL server for the test: " + server.Why());
    UploadFixture f;
    f.labDatabase.SetServer(server.Server());
    f.labDatabase.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    auto& l = f.lists;
    l.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.1234f, 0.5f}).Units({1, 1}).Slots({2, 3});
    l.Unknown("1", "O'Br\"en;01").Measured({1, 1}, {1, 0}).Units({1, 1}).Slots({2});
    l.Unknown("2", "SOLID00001").Measured({1, 1}, {2.0f, 0}).Kind(1).Units({1, 1}).Dilution(1, 0.5f, 50).Slots({2});
    const QList<Row> run{{"ABCDE12345", "As", "0.1234ug/L"},
                         {"ABCDE12345", "Se", "0.5000ug/L"},
                         {"O'Br\"en;01", "As", "1.0000ug/L"},
                         {"SOLID00001", "As", "0.2000mg/kg"}};
    const QString results = "SELECT SampleCode, Element, Concentration FROM Results ORDER BY UploadedAt, SampleCode";
    const auto sorted = [](QList<Row> rows) {
      std::sort(rows.begin(), rows.end());
      return rows;
    };

    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts(), QStringList());
    QCOMPARE(sorted(server.Rows(results)), sorted(run));
    QVERIFY(!f.labDatabase.IsConnect());

    QVERIFY(server.Stop());
    f.form.UploadResultBtnClick();
    QVERIFY(server.Start());
    LabDatabaseServer wrong = server.Server();
    wrong.passwordFile = server.PasswordFile("wrong");
    f.labDatabase.SetServer(wrong);
    f.form.UploadResultBtnClick();
    const QString where = QString("\"lab on 127.0.0.1:%1\"").arg(server.Port());
    QCOMPARE(f.presenter.Texts().size(), 2);
    for (const QString& text : f.presenter.Texts()) {
      QVERIFY2(text.startsWith("Database connection fail\n") && text.contains(where), qPrintable(text));
      QVERIFY(!text.contains(PostgresServer::kPassword));
    }
    QVERIFY(f.presenter.Texts()[0].contains("cannot be reached"));
    QVERIFY(f.presenter.Texts()[1].contains("refused the login of user \"station\""));
    QCOMPARE(f.presenter.buttonEnabled, (QList<bool>{false, false}));
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    QCOMPARE(server.Count(), run.size());

    f.labDatabase.SetServer(server.Server());
    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts().size(), 2);
    QCOMPARE(sorted(server.Rows(results)), sorted(run + run));
    QVERIFY(!f.labDatabase.IsConnect());
  }

  // On a server whose Results table another session keeps locked, the
  // window keeps running (a timer ticks), an Esc key press gives up, and
  // the session's time-out ends the wait with the box naming the server;
  // nothing goes up, and once the lock is gone one press sends the run.
  void serverTableLocked_data() {
    QTest::addColumn<bool>("esc");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Esc") << true << "the upload was stopped";
    QTest::newRow("time-out") << false << "the table Results was locked by another session for 1 s";
  }
  void serverTableLocked() {
    QFETCH(bool, esc);
    QFETCH(QString, reason);
    PostgresServer server;
    if (!server.Ok()) QELTO_SKIP_OR_FAIL_IN_CI("no PostgreSQL server for the test: " + server.Why());
    InstallAbortKeyFilter();
    UploadFixture f;
    f.labDatabase.SetServer(server.Server());
    f.labDatabase.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    f.labDatabase.SetStatementTimeoutMs(esc ? 120000 : 1000);
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.1234f, 0.5f}).Units({1, 1}).Slots({2, 3});
    f.form.show();
    QVERIFY(server.Hold({"LOCK TABLE Results IN ACCESS EXCLUSIVE MODE"}));
    int ticks = 0;
    bool pressed = false;
    QTimer timer;
    // The ticks the window handled while the upload ran (how many fit into
    // the lock's second depends on how busy the machine is); Esc once the
    // upload waits on the lock.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      if (esc && !pressed &&
          server.Value(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")).toInt() > 0) {
        pressed = true;
        QTest::keyClick(&f.form, Qt::Key_Escape);
      }
    });
    timer.start(10);
    f.form.UploadResultBtnClick();
    timer.stop();
    QVERIFY2(ticks > 0, "no event was handled while the upload ran");
    QCOMPARE(f.presenter.Texts().size(), 1);
    const QString text = f.presenter.Texts().first();
    QVERIFY2(text.startsWith("None of the 2 result(s) was uploaded") && text.contains(reason) &&
                 text.contains(QString("\"lab on 127.0.0.1:%1\"").arg(server.Port())),
             qPrintable(text));
    QVERIFY(f.panels.status.isEmpty());
    server.Release();
    QCOMPARE(server.Count(), 0);
    f.form.UploadResultBtnClick();
    QCOMPARE(server.Count(), 2);
    QCOMPARE(f.panels.status, QStringList{QString("2 result(s) uploaded to lab on 127.0.0.1:%1").arg(server.Port())});
    f.labDatabase.SetStatementTimeoutMs(LabDatabaseClient::kStatementTimeoutS * 1000);
  }

  // Method A = Zn, B = As: an unfilled slot is not Zn, whose index is 0.
  // The barcode asked for As only, so the barcode window marked the other
  // two slots unfilled: only As goes up.  A 10-character name typed by hand
  // was never looked up: nothing goes up, for want of analysis items.
  void unfilledSlotsSendNothing_data() {
    QTest::addColumn<bool>("lookedUp");
    QTest::addColumn<QList<Row>>("sent");
    QTest::addColumn<QString>("status");
    QTest::newRow("barcode window, As only") << true << QList<Row>{{"ASONLY0001", "As", "0.1234ug/L"}}
                                             << "1 result(s) uploaded to %1";
    QTest::newRow("typed name, no items") << false << QList<Row>{}
                                          << "No result uploaded: 1 without analysis items";
  }
  void unfilledSlotsSendNothing() {
    QFETCH(bool, lookedUp);
    QFETCH(QList<Row>, sent);
    QFETCH(QString, status);
    UploadFixture f;
    f.lists.Channels(3, 0, 2);
    auto sample = f.lists.Unknown("0", "ASONLY0001").Measured({1, 1}, {0.7f, 0.1234f}).Units({1, 1});
    if (lookedUp) sample.Slots({2, 11, 11});
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file), sent);
    QCOMPARE(f.panels.status, QStringList{status.contains("%1") ? status.arg(f.file) : status});
  }

  // An exit is confirmed (the close sequence leaves ExitRequested set; its
  // questions and the washing keep the window running) while a press waits
  // for a locked file, which stays locked: no failure box follows the
  // exit; the status line keeps the reason should the program stay.
  void confirmedExitDuringTheWaitShowsNoBox() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(f.file);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
    QTimer::singleShot(200, [&] { f.session.ExitRequested = true; });
    f.form.UploadResultBtnClick();
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    QVERIFY(!f.labDatabase.EndedByExit());
    QCOMPARE(f.presenter.Texts(), QStringList());
    QCOMPARE(f.panels.status.size(), 1);
    QVERIFY2(f.panels.status[0].startsWith("None of the 1 result(s) was uploaded"), qPrintable(f.panels.status[0]));
    QCOMPARE(ReadResults(f.file), QList<Row>());
    f.session.ExitRequested = false;
  }

  // The program exits while a press waits for a locked file: the wait ends
  // at once, nothing is stored and no box follows the exit.  (Last: once
  // told to exit, the application stays so for the rest of the program.)
  void exitDuringTheWaitShowsNoBox() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(f.file);
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
    QVERIFY(QSqlQuery(other).exec("INSERT INTO Results VALUES ('OTHER00000', 'Hg', '1', 'now')"));
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    f.form.UploadResultBtnClick();
    QVERIFY(f.labDatabase.EndedByExit());
    QCOMPARE(f.presenter.Texts(), QStringList());
    QVERIFY(f.panels.status.isEmpty());
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(ReadResults(f.file), QList<Row>());
    QVERIFY(!f.labDatabase.IsConnect());
  }
};

QTEST_MAIN(ResultUploadTest)
#include "tst_ResultUpload.moc"
