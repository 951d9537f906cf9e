// The upload of results from the report page into a real SQLite file: which
// samples and slots go up with which texts, the connection's life, the
// export right, the failed connection and refused results.
#include <QtTest>

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"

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

void CreateDatabase(const QString& file, const QString& createSql) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "creator");
    db.setDatabaseName(file);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(createSql));
    db.close();
  }
  QSqlDatabase::removeDatabase("creator");
}

// Remembers, for every box, whether the upload button was enabled then.
class ButtonWatchingPresenter : public ScriptedPresenter {
 public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    buttonEnabled << (KVReportForm && KVReportForm->UploadResultBtn->isEnabled());
    return ScriptedPresenter::MessageBox(text, caption, style);
  }
  QList<bool> buttonEnabled;
};

struct UploadFixture {
  QTemporaryDir dir;
  QString file = dir.filePath("lab.db");
  ButtonWatchingPresenter presenter;
  SampleListsBuilder lists;
  TKVReportForm form{nullptr};
  uint32_t rights = CurrentUserInfo.Rights;

  UploadFixture() {
    KVReportForm = &form;
    CurrentUserInfo.SetRight(7, true);
    LabDatabase().SetFileName(file);
    // A = As, B = Se; standards in ug/L.
    lists.Channels(3, 2, 3).StdUnits(1, 1, 1);
  }
  ~UploadFixture() {
    LabDatabase().DisConnect();
    LabDatabase().SetFileName(QString());
    CurrentUserInfo.Rights = rights;
  }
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
    // A slot no channel measures ends the record.
    l.Unknown("10", "ENDSRECORD").Measured({1, 1}, {1, 1}).Units({1, 1}).Slots({2, 5, 3});

    f.form.UploadResultBtnClick();

    const QList<Row> expected{
        {"ABCDE12345", "As", "0.1234ug/L"},
        {"NEGATIVE01", "As", "0.0000ug/L"},
        {"UNMEASURED", "As", "0.0000ug/L"},
        {"SOLID00001", "As", "0.2000mg/kg"},
        {"O'Br\"en;01", "As", "1.0000ug/L"},
        {"SWAPPED001", "Se", "0.2000ng/mL"},
        {"SWAPPED001", "As", "0.1000ug/L"},
        {"DUPLICATE1", "As", "0.3000ug/L"},
        {"DUPLICATE1", "Se", "0.4000ug/L"},
        {"ENDSRECORD", "As", "1.0000ug/L"},
    };
    QCOMPARE(ReadResults(f.file), expected);
    QCOMPARE(f.presenter.Texts(), QStringList());  // all went up: no box
    QVERIFY(!LabDatabase().IsConnect());
    QVERIFY(f.form.UploadResultBtn->isEnabled());
  }

  void openConnectionIsUsedAndClosed() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    QVERIFY(LabDatabase().ConnectDB());
    // A second connect would open this other file.
    const QString other = f.dir.filePath("other.db");
    LabDatabase().SetFileName(other);
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file), (QList<Row>{{"ABCDE12345", "As", "0.2500ug/L"}}));
    QVERIFY(!QFileInfo::exists(other));
    QVERIFY(!LabDatabase().IsConnect());
  }

  void noDatabaseFile() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    LabDatabase().SetFileName(QString());
    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts(), QStringList{"Database connection fail"});
    QCOMPARE(f.presenter.Messages().first().caption, QString("Error"));
    QCOMPARE(f.presenter.buttonEnabled, QList<bool>{false});  // disabled while the box shows
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    QVERIFY(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());
  }

  void exportRightIsAskedFirst() {
    UploadFixture f;
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0}).Units({1, 1}).Slots({2});
    CurrentUserInfo.SetRight(7, false);
    f.form.UploadResultBtnClick();
    QCOMPARE(f.presenter.Texts().size(), 1);
    QVERIFY(f.presenter.Texts().first().startsWith("Warning: You do not have the right"));
    QVERIFY(!QFileInfo::exists(f.file));
    QVERIFY(!LabDatabase().IsConnect());
    QVERIFY(f.form.UploadResultBtn->isEnabled());
  }

  void refusedResultsAreCountedInOneBox() {
    UploadFixture f;
    CreateDatabase(f.file,
                   "CREATE TABLE Results (SampleCode TEXT, Element TEXT CHECK (Element <> 'Se'), "
                   "Concentration TEXT, UploadedAt TEXT)");
    f.lists.Unknown("0", "ABCDE12345").Measured({1, 1}, {0.25f, 0.5f}).Units({1, 1}).Slots({2, 3});
    f.lists.Unknown("1", "FGHIJ67890").Measured({1, 1}, {0.75f, 1}).Units({1, 1}).Slots({3, 2});
    f.form.UploadResultBtnClick();
    QCOMPARE(ReadResults(f.file),
             (QList<Row>{{"ABCDE12345", "As", "0.2500ug/L"}, {"FGHIJ67890", "As", "0.7500ug/L"}}));
    QCOMPARE(f.presenter.Texts(), QStringList{"2 result(s) were not accepted by the laboratory database."});
    QCOMPARE(f.presenter.buttonEnabled, QList<bool>{false});
    QVERIFY(f.form.UploadResultBtn->isEnabled());
    QVERIFY(!LabDatabase().IsConnect());
  }
};

QTEST_MAIN(ResultUploadTest)
#include "tst_ResultUpload.moc"
