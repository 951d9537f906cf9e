// The barcode window against a laboratory database file made by the test.
#include <QApplication>
#include <QChar>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "stationwidgets/EscWatcher.h"
#include "stationwidgets/TScanForm.h"
#include "platform/LabDatabaseClient.h"
#include "support/FreshState.h"
#include "support/LabDatabaseFixture.h"
#include "support/PostgresServer.h"
#include "support/SilentListener.h"
#include "support/SkipOrFailInCi.h"

namespace {

const QString kNoRecord = "Database has no record";
const QString kAddSample = "Please add sample!";

SAMPLE_PARAMS Sample(const QString& name, int rack, int tray, int cup) {
  SAMPLE_PARAMS s;
  s.SetName(name);
  s.Area = static_cast<uint16_t>(rack);
  s.Disk = static_cast<uint16_t>(tray);
  s.Cup = static_cast<uint16_t>(cup);
  return s;  // slots as a new record has them (no element)
}

// Types `text` into the barcode edit one character at a time, as a scanner.
void Scan(TScanForm& form, const QString& text) {
  for (const QChar c : text) form.ScanEdit->setText(form.ScanEdit->text() + c);
}

// A laboratory database that remembers every code it was asked for.
class AskedCodes : public ILabDatabase {
 public:
  explicit AskedCodes(LabDatabaseClient& db) : db_(db) {}
  bool IsConnect() const override { return db_.IsConnect(); }
  bool ConnectDB() override { return db_.ConnectDB(); }
  void DisConnect() override { db_.DisConnect(); }
  QString GetCodeInfo(const QString& barcode) override {
    asked << barcode;
    return db_.GetCodeInfo(barcode);
  }
  QString LastError() const override { return db_.LastError(); }
  void SetStopCheck(const std::function<bool()>& stopped) override { db_.SetStopCheck(stopped); }
  QStringList asked;

 private:
  LabDatabaseClient& db_;
};

}  // namespace

class tst_ScanForm : public QObject, public PerCaseState {
  Q_OBJECT

  std::unique_ptr<LabDatabaseFixture> lab_;

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }
  void initTestCase() {
    lab_ = std::make_unique<LabDatabaseFixture>(QMap<QString, QString>{
        {"HG00000001", "Hg_Pb_Xx_As_Se"}, {"LOWER00001", "hg"}, {"AS00000001", "As"}});
    QVERIFY(lab_->Ok());
  }

  // Nine characters do nothing, the tenth looks the code up and asks; OK
  // names the sample and sets the first three known elements.
  void scanAndConfirm() {
    measurement_->UnkList.Add(Sample("first", 2, 3, 7));
    measurement_->UnkList.Add(Sample("second", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetFileName(lab_->File());
    TScanForm form(*measurement_, db);
    int changed = 0;
    form.SampleChanged = [&] { ++changed; };
    form.FormShow();
    QCOMPARE(form.windowTitle(), QString("Scanning"));
    Scan(form, "HG0000000");
    QVERIFY(!form.ConfirmationPending());
    QVERIFY(form.mmoInfo->toPlainText().isEmpty());
    Scan(form, "1");
    QVERIFY(form.ConfirmationPending());
    QVERIFY(!form.BtnPanel->isHidden());
    QVERIFY(!form.ScanEdit->isEnabled());
    QCOMPARE(form.mmoInfo->toPlainText(),
             TScanForm::Summary("HG00000001", "Hg,Pb,Xx,As,Se", 5, "first", 2, 3, 7).replace("\r\n", "\n"));
    QVERIFY(form.mmoInfo->toPlainText().contains(QString::fromUtf8("盘区信息： 2区- 3盘-07号")));
    QCOMPARE(form.mmoInfo->toPlainText().section('\n', 3, 4),
             QString::fromUtf8(" 条码编号：HG00000001\n 分析项目：Hg,Pb,Xx,As,Se 共5个"));

    form.BtnOk->click();
    QVERIFY(!form.ConfirmationPending());
    QVERIFY(form.BtnPanel->isHidden());
    QVERIFY(form.ScanEdit->isEnabled());
    QVERIFY(form.ScanEdit->text().isEmpty());
    const SAMPLE_PARAMS* s = measurement_->UnkList.GetItems(0);
    QCOMPARE(s->GetName(), QString("HG00000001"));
    QCOMPARE(s->Element[0], 8.0f);   // Hg
    QCOMPARE(s->Element[1], 9.0f);   // Pb
    QCOMPARE(s->Element[2], 2.0f);   // As
    QCOMPARE(form.NextSampleIndex, 1);
    QCOMPARE(form.CurrEdit->text(), QString("1"));
    QCOMPARE(changed, 1);

    // Lower case matches no element; the name is still set.  (The result
    // upload closed the shared connection meanwhile.)
    db.DisConnect();
    Scan(form, "LOWER00001");
    form.BtnOk->click();
    QCOMPARE(measurement_->UnkList.GetItems(1)->GetName(), QString("LOWER00001"));
    // Slots no item filled say "no element".
    for (int slot = 0; slot < 3; ++slot) QCOMPARE(measurement_->UnkList.GetItems(1)->Element[slot], 11.0f);
    QCOMPARE(form.NextSampleIndex, 2);

    // Every sample filled.
    Scan(form, "AS00000001");
    QCOMPARE(form.mmoInfo->toPlainText(), kAddSample);
    QVERIFY(form.ScanEdit->text().isEmpty());
    QVERIFY(!form.ConfirmationPending());
  }

  // Cancel, hiding the window and a list that shrank while the question was
  // open all leave the samples and the counter as they were.
  void cancelAndChangedList_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("window hidden") << "hide";
    QTest::newRow("sample deleted meanwhile") << "deleted";
  }
  void cancelAndChangedList() {
    QFETCH(QString, how);
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetFileName(lab_->File());
    TScanForm form(*measurement_, db);
    form.StartScanning();
    Scan(form, "AS00000001");
    QVERIFY(form.ConfirmationPending());
    if (how == "cancel") {
      form.BtnCancel->click();
      QCOMPARE(form.Decision, -1);
    } else if (how == "hide") {
      form.hide();
    } else {
      measurement_->UnkList.Clear();
      form.BtnOk->click();
    }
    QVERIFY(!form.ConfirmationPending());
    QVERIFY(form.ScanEdit->text().isEmpty());
    QVERIFY(form.ScanEdit->isEnabled());
    QCOMPARE(form.NextSampleIndex, 0);
    if (measurement_->UnkList.Count() > 0) QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString("first"));
  }

  // An unknown code says so and keeps its text.  Without a database, with a
  // file that is not there (none is created) or one another program holds,
  // the window says why instead of "no record".
  void unknownCodeAndNoDatabase() {
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetFileName(lab_->File());
    {
      TScanForm form(*measurement_, db);
      form.FormShow();
      Scan(form, "UNKNOWN001");
      QCOMPARE(form.mmoInfo->toPlainText(), kNoRecord);
      QCOMPARE(form.ScanEdit->text(), QString("UNKNOWN001"));
      QVERIFY(!form.ConfirmationPending());
    }
    QVERIFY(!db.IsConnect());  // the window closes its connection
    QTemporaryDir dir;
    for (const QString& file : {QString(), dir.filePath("lab.db")}) {
      LabDatabaseClient none("none");
      none.SetFileName(file);
      TScanForm form(*measurement_, none);
      form.FormShow();
      QCOMPARE(form.windowTitle(), QString("Database connection fail"));
      QVERIFY(form.mmoInfo->toPlainText().contains(file.isEmpty() ? "No laboratory database file" : file));
      Scan(form, "HG00000001");
      QVERIFY(form.mmoInfo->toPlainText().startsWith("Database connection fail\n"));
      QVERIFY(!form.ConfirmationPending());
    }
    QVERIFY(QDir(dir.path()).isEmpty());
    {
      TScanForm form(*measurement_, db);
      form.FormShow();
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
      other.setDatabaseName(lab_->File());
      QVERIFY(other.open());
      QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
      Scan(form, "HG00000001");
      QSqlQuery(other).exec("ROLLBACK");
      other.close();
      QVERIFY(form.mmoInfo->toPlainText().contains("locked by another program"));
      QVERIFY(!form.ConfirmationPending());
    }
    QSqlDatabase::removeDatabase("other");
  }

  // On a database server: a scan finds its items (a code with quotes and a
  // semicolon too); a server gone away, and one that cannot be reached,
  // say so instead of "no record".
  void lookUpOnServer() {
    PostgresServer server;
    if (!server.Ok()) QELTO_SKIP_OR_FAIL_IN_CI("no PostgreSQL server for the test: " + server.Why());
    QVERIFY(server.Admin(PostgresServer::kDatabase,
                         {"INSERT INTO Barcodes VALUES ('HG00000001', 'Hg_As'), ('O''B\"r;0001', 'Pb')"}));
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    measurement_->UnkList.Add(Sample("second", 1, 1, 2));
    LabDatabaseClient db("scan");
    db.SetServer(server.Server());
    db.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    TScanForm form(*measurement_, db);
    form.FormShow();
    QCOMPARE(form.windowTitle(), QString("Scanning"));
    Scan(form, "HG00000001");
    QVERIFY(form.ConfirmationPending());
    form.BtnOk->click();
    QCOMPARE(measurement_->UnkList.GetItems(0)->Element[0], 8.0f);  // Hg
    QCOMPARE(measurement_->UnkList.GetItems(0)->Element[1], 2.0f);  // As
    Scan(form, "O'B\"r;0001");
    form.BtnOk->click();
    QCOMPARE(measurement_->UnkList.GetItems(1)->GetName(), QString("O'B\"r;0001"));
    QCOMPARE(measurement_->UnkList.GetItems(1)->Element[0], 9.0f);  // Pb

    form.NextSampleIndex = 0;
    QVERIFY(server.Stop());
    Scan(form, "HG00000001");
    QVERIFY2(form.mmoInfo->toPlainText().contains("connection to the server was lost"),
             qPrintable(form.mmoInfo->toPlainText()));
    QVERIFY(form.ScanEdit->isEnabled());
    form.ScanEdit->clear();
    Scan(form, "HG00000001");
    QVERIFY2(form.mmoInfo->toPlainText().startsWith("Database connection fail\n") &&
                 form.mmoInfo->toPlainText().contains("cannot be reached"),
             qPrintable(form.mmoInfo->toPlainText()));
    QVERIFY(!form.ConfirmationPending());
  }

  // A server whose Barcodes table another session keeps locked: the window
  // keeps handling events during the look-up (a timer ticks), an Esc key
  // press gives it up without closing the window, and the session's
  // time-out ends it naming the server; the next scan after the lock finds
  // the items.
  void lockedBarcodesOnServer_data() {
    QTest::addColumn<bool>("esc");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Esc") << true << "Look-up stopped" << "the barcode look-up was stopped";
    QTest::newRow("time-out") << false << "Database locked"
                              << "the table Barcodes was locked by another session for 1 s";
  }
  void lockedBarcodesOnServer() {
    QFETCH(bool, esc);
    QFETCH(QString, heading);
    QFETCH(QString, reason);
    PostgresServer server;
    if (!server.Ok()) QELTO_SKIP_OR_FAIL_IN_CI("no PostgreSQL server for the test: " + server.Why());
    QVERIFY(server.Admin(PostgresServer::kDatabase, {"INSERT INTO Barcodes VALUES ('HG00000001', 'Hg_As')"}));
    InstallAbortKeyFilter();
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetServer(server.Server());
    db.SetConnectTimeoutS(PostgresServer::kConnectTimeoutS);
    db.SetStatementTimeoutMs(esc ? 120000 : 1000);
    TScanForm form(*measurement_, db);
    form.show();
    QCOMPARE(form.windowTitle(), QString("Scanning"));
    QVERIFY(server.Hold({"LOCK TABLE Barcodes IN ACCESS EXCLUSIVE MODE"}));
    // The ticks the window handled while the look-up ran.  What it showed
    // is read once the look-up waits on the lock, and Esc is pressed then.
    // How many ticks fit into the lock's second depends on how busy the
    // machine is, and a busy one may let that second pass without a tick
    // seeing the wait: the time-out row then keeps what the window showed
    // at its last tick during the look-up.
    int ticks = 0;
    QString shownWhileWaiting;
    QTimer timer;
    bool seen = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (!form.Asking() || seen) return;
      ++ticks;
      if (!esc) shownWhileWaiting = form.mmoInfo->toPlainText();
      if (server.Value(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")).toInt() > 0) {
        seen = true;
        shownWhileWaiting = form.mmoInfo->toPlainText();
        if (esc) QTest::keyClick(form.ScanEdit, Qt::Key_Escape);
      }
    });
    timer.start(10);
    Scan(form, "HG00000001");
    timer.stop();
    QVERIFY2(ticks > 0, "no event was handled while the look-up ran");
    QVERIFY2(shownWhileWaiting.contains("Esc stops"), qPrintable(shownWhileWaiting));
    const QString info = form.mmoInfo->toPlainText();
    QVERIFY2(info.startsWith(heading + "\n") && info.contains(reason) &&
                 info.contains(QString("\"lab on 127.0.0.1:%1\"").arg(server.Port())),
             qPrintable(info));
    QVERIFY(form.isVisible());
    QVERIFY(!form.ConfirmationPending());
    QVERIFY(form.ScanEdit->isEnabled());
    server.Release();
    form.ScanEdit->clear();
    Scan(form, "HG00000001");
    QVERIFY2(form.ConfirmationPending(), qPrintable(form.mmoInfo->toPlainText()));
  }

  // The window keeps handling events while a server connection opens: the
  // samples may go meanwhile, and the scan then asks for a sample.
  void listEmptiedWhileConnecting() {
    SilentListener silent;
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseServer server;
    server.driver = "QPSQL";
    server.host = "127.0.0.1";
    server.port = silent.Port();
    server.database = "lab";
    LabDatabaseClient db("scan");
    db.SetServer(server);
    TScanForm form(*measurement_, db);
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      QVERIFY(form.Asking());
      measurement_->UnkList.Clear();
    });
    Scan(form, "HG00000001");
    QVERIFY(ran);
    QCOMPARE(form.mmoInfo->toPlainText(), kAddSample);
    QVERIFY(form.ScanEdit->isEnabled());
    QVERIFY(!form.ConfirmationPending());
  }

  // A keyboard-wedge scanner types a code the database does not know and,
  // 30 ms a key, the next code: before the look-up of the first has ended
  // (another program holds the file for a while), while it runs, or after.
  // Every key arrives as a key event at the window's focus; each code is
  // looked up once and whole, and the second one asks for the confirmation.
  void scannerKeysDuringAndAfterALookUp_data() {
    QTest::addColumn<int>("releaseAt");  // key of the second code; -1: no lock
    QTest::newRow("second code after the look-up") << -1;
    QTest::newRow("4 keys during the look-up") << 4;
    QTest::newRow("whole second code during the look-up") << 10;
  }
  void scannerKeysDuringAndAfterALookUp() {
    QFETCH(int, releaseAt);
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetFileName(lab_->File());
    AskedCodes codes(db);
    TScanForm form(*measurement_, codes);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), QString("Scanning"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ScanEdit));
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
    other.setDatabaseName(lab_->File());
    QVERIFY(other.open());
    if (releaseAt >= 0) QVERIFY(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));

    // Each key has a timer of its own, as each comes from the keyboard on
    // its own: a look-up started by one key does not hold back the others.
    const QString keys = "ZZ99999999AS00000001";
    constexpr int kKeyMs = 30;
    int typed = 0;
    for (int i = 0; i < keys.size(); ++i)
      QTimer::singleShot(kKeyMs * (i + 1), &form, [&, key = keys[i].toLatin1()] {
        ++typed;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, key);
      });
    if (releaseAt >= 0)
      QTimer::singleShot(kKeyMs * (10 + releaseAt) + kKeyMs / 2, &form, [&] { QSqlQuery(other).exec("ROLLBACK"); });
    QTRY_COMPARE_WITH_TIMEOUT(typed, keys.size(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(form.ConfirmationPending() || codes.asked.size() > 2,
                              qPrintable(codes.asked.join(",") + " / " + form.ScanEdit->text()), 5000);
    QSqlQuery(other).exec("ROLLBACK");
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(codes.asked, (QStringList{"ZZ99999999", "AS00000001"}));
    QVERIFY(form.ConfirmationPending());
    QVERIFY(form.mmoInfo->toPlainText().contains(QString::fromUtf8("条码编号：AS00000001")));
    form.BtnOk->click();
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString("AS00000001"));
  }

  // A scanner ends the code with Enter, which reaches the window after the
  // code opened its confirmation: Enter answers nothing (the analyst checks
  // the lamps and the rack first); the space bar on OK confirms.
  void scannersEnterLeavesTheConfirmationOpen() {
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    LabDatabaseClient db("scan");
    db.SetFileName(lab_->File());
    TScanForm form(*measurement_, db);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ScanEdit));
    const auto type = [&form](auto key) {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : &form, key);
    };
    for (const QChar c : QString("AS00000001")) type(c.toLatin1());
    QVERIFY(form.ConfirmationPending());
    type(Qt::Key_Return);
    type(Qt::Key_Enter);
    QVERIFY(form.ConfirmationPending());
    QVERIFY(form.isVisible());
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString("first"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.BtnOk));
    type(Qt::Key_Space);
    QTRY_VERIFY(!form.ConfirmationPending());
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString("AS00000001"));
  }

  // A code with a character the sample name cannot hold (code page 936 has
  // no "Ü") would name the sample with another code ("QU'OTE"?;4"): it is
  // refused, naming the character, before the database is asked; it stays
  // selected, and the next scan replaces it.
  void codeTheNameCannotHoldIsRefused() {
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    const QString code = QString::fromUtf8("QU'OTE\"Ü;4");
    LabDatabaseFixture lab({{code, "As"}, {"AS00000001", "As"}});
    QVERIFY(lab.Ok());
    LabDatabaseClient db("scan");
    db.SetFileName(lab.File());
    AskedCodes codes(db);
    TScanForm form(*measurement_, codes);
    form.FormShow();
    Scan(form, code);
    QVERIFY(!form.ConfirmationPending());
    QCOMPARE(codes.asked, QStringList());
    QCOMPARE(form.mmoInfo->toPlainText(),
             QString::fromUtf8("The sample name \"QU'OTE\"Ü;4\" holds a character the data file cannot store: Ü"));
    QCOMPARE(form.ScanEdit->selectedText(), code);
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString("first"));
    QTest::keyClicks(form.ScanEdit, "AS00000001");
    QVERIFY(form.ConfirmationPending());
    QCOMPARE(codes.asked, QStringList{"AS00000001"});
  }

  // A barcode used as name is cut to the 50-byte field.
  void longBarcodeIsCut() {
    measurement_->UnkList.Add(Sample("first", 1, 1, 1));
    const QString code(60, u'7');
    LabDatabaseFixture lab({{code, "As"}});
    QVERIFY(lab.Ok());
    LabDatabaseClient db("scan");
    db.SetFileName(lab.File());
    TScanForm form(*measurement_, db);
    form.FormShow();
    form.ScanEdit->setText(code);
    form.BtnOk->click();
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString(50, u'7'));
  }
};

QTEST_MAIN(tst_ScanForm)
#include "tst_ScanForm.moc"
