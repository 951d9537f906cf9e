#pragma once
// A temporary program folder for the document manager's code: the folder
// answers GetProgramFolder(), holds a seeded "data.mdb" (or none) and the
// backup folder.  Rows can be read back and written directly.
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include "documents/seed/SeedDatabase.h"
#include "foundation/Constants.h"

class DocumentsFixture {
 public:
  explicit DocumentsFixture(bool withDatabase = true) {
    SetProgramFolder(dir_.path());
    QDir(dir_.path()).mkdir(QStringLiteral("file_backup"));
    if (withDatabase) Seed(SeedDatabase::DefaultCategories(), SeedDatabase::DefaultElements());
  }
  ~DocumentsFixture() { SetProgramFolder(QString()); }

  QString Folder() const { return dir_.path(); }
  QString Database() const { return dir_.filePath(QStringLiteral("data.mdb")); }
  QString Backup(const QString& name = {}) const { return dir_.filePath(QStringLiteral("file_backup/") + name); }
  QString File(const QString& name) const { return dir_.filePath(name); }

  // Replaces the database with one holding these rows.
  QString Seed(const SeedDatabase::NamedRows& categories, const SeedDatabase::NamedRows& elements) {
    QFile::remove(Database());
    return SeedDatabase::Create(Database(), categories, elements);
  }
  void RemoveDatabase() { QFile::remove(Database()); }

  // Runs a statement directly on the database (outside the program's code).
  bool Exec(const QString& sql, const QVariantList& params = {}) {
    bool ok = false;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
      db.setDatabaseName(Database());
      if (db.open()) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : params) q.addBindValue(v);
        ok = q.exec();
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
  }
  // The rows of a query, each as its values in column order (NULL stays a
  // null QVariant).
  QList<QVariantList> Rows(const QString& sql) {
    QList<QVariantList> rows;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
      db.setDatabaseName(Database());
      if (db.open()) {
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next()) {
          QVariantList row;
          for (int c = 0; c < q.record().count(); ++c) row << q.value(c);
          rows << row;
        }
      }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return rows;
  }
  QList<QVariantList> Documents() {
    return Rows(QStringLiteral("SELECT id, category_id, element_id, file_name, file_path, file_save_name, "
                               "index_key FROM docinfo ORDER BY id"));
  }

 private:
  QTemporaryDir dir_;
};
