// The laboratory-database client over an SQLite file: which files connect,
// the results table, bound values and the connection's state.
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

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

}  // namespace

class LabDatabaseClientTest : public QObject {
  Q_OBJECT
 private slots:
  void connectFails_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no file set") << "empty";
    QTest::newRow("blank file name") << "blank";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("not a database") << "garbage";
  }
  void connectFails() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString file;
    if (kind == "blank") file = "   ";
    if (kind == "folder") file = dir.path();
    if (kind == "missing") file = dir.filePath("no/such/folder/lab.db");
    if (kind == "garbage") {
      file = dir.filePath("lab.db");
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    LabDatabaseClient client("test");
    client.SetFileName(file);
    QVERIFY(!client.ConnectDB());
    QVERIFY(!client.IsConnect());
    QVERIFY(!client.UploadConc("ABCDE12345", "As", "1.0000ug/L"));
    // The failed attempt leaves no connection behind: a good file still opens.
    client.SetFileName(dir.filePath("good.db"));
    QVERIFY(client.ConnectDB());
  }

  void storesBoundValuesAndKeepsTheConnection() {
    QTemporaryDir dir;
    const QString file = dir.filePath("lab.db");
    LabDatabaseClient client("test");
    client.SetFileName(file);
    QVERIFY(client.ConnectDB());
    QVERIFY(client.IsConnect());
    QVERIFY(client.ConnectDB());  // already open: stays as it is
    const QString hostile = "X'); DROP TABLE Results; --";
    QVERIFY(client.UploadConc(hostile, "As", "0.1234ug/L"));
    QVERIFY(client.UploadConc("ABCDE12345", "Se", "0.0000mg/kg"));
    client.DisConnect();
    QVERIFY(!client.IsConnect());
    client.DisConnect();  // twice is harmless
    QVERIFY(!client.UploadConc("ABCDE12345", "As", "1"));
    QCOMPARE(CountRows(file), 2);
    QCOMPARE(CountRows(file, " WHERE SampleCode = 'X''); DROP TABLE Results; --'"), 1);
    // Reconnecting keeps what is there.
    QVERIFY(client.ConnectDB());
    QVERIFY(client.UploadConc("ABCDE12345", "Hg", "2.0000ug/L"));
    client.DisConnect();
    QCOMPARE(CountRows(file), 3);
  }

  // The barcode look-up: the items of a known code, a null text for an
  // unknown one, for a code that only looks like SQL, and without a
  // connection.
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
    client.DisConnect();
    // A database without the barcode table has no record of anything.
    QTemporaryDir dir;
    client.SetFileName(dir.filePath("other.db"));
    QVERIFY(client.ConnectDB());
    QVERIFY(client.GetCodeInfo("ABCDE12345").isNull());
  }
};

QTEST_GUILESS_MAIN(LabDatabaseClientTest)
#include "tst_LabDatabaseClient.moc"
