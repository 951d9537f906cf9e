#pragma once
// A laboratory database file in a temporary folder with both tables: the
// barcode table filled from `records` (barcode -> items joined by "_") and
// an empty results table (the one the laboratory provides, unless
// `resultsTable` gives another definition or an empty text leaves it out).
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

class LabDatabaseFixture {
 public:
  static QString StandardResultsTable() {
    return QStringLiteral(
        "CREATE TABLE Results (SampleCode TEXT NOT NULL, Element TEXT NOT NULL, Concentration TEXT NOT NULL, "
        "UploadedAt TEXT NOT NULL)");
  }

  explicit LabDatabaseFixture(const QMap<QString, QString>& records = {},
                              const QString& resultsTable = StandardResultsTable()) {
    const QString connection = QStringLiteral("lab-fixture");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      db.setDatabaseName(File());
      ok_ = db.open();
      QSqlQuery q(db);
      ok_ = ok_ && q.exec(QStringLiteral("CREATE TABLE Barcodes (Barcode TEXT PRIMARY KEY, Items TEXT)"));
      if (!resultsTable.isEmpty()) ok_ = ok_ && q.exec(resultsTable);
      for (auto it = records.begin(); ok_ && it != records.end(); ++it) {
        ok_ = q.prepare(QStringLiteral("INSERT INTO Barcodes (Barcode, Items) VALUES (?, ?)"));
        q.addBindValue(it.key());
        q.addBindValue(it.value());
        ok_ = ok_ && q.exec();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(connection);
  }
  bool Ok() const { return ok_ && dir_.isValid(); }
  QString File() const { return dir_.filePath(QStringLiteral("lab.db")); }

 private:
  QTemporaryDir dir_;
  bool ok_ = false;
};
