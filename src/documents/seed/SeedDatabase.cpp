#include "SeedDatabase.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace SeedDatabase {

NamedRows DefaultCategories() {
  return {{1, QStringLiteral("环境监测")}, {2, QStringLiteral("食品安全")}, {3, QStringLiteral("地质矿产")},
          {4, QStringLiteral("中药")},     {5, QStringLiteral("化妆品")},   {6, QStringLiteral("冶金")},
          {7, QStringLiteral("医疗卫生")}, {8, QStringLiteral("农业")},     {9, QStringLiteral("其他")}};
}

NamedRows DefaultElements() {
  return {{1, QStringLiteral("砷")}, {2, QStringLiteral("汞")},  {3, QStringLiteral("硒")},
          {4, QStringLiteral("锑")}, {5, QStringLiteral("铋")},  {6, QStringLiteral("铅")},
          {7, QStringLiteral("锡")}, {8, QStringLiteral("碲")},  {9, QStringLiteral("锗")},
          {10, QStringLiteral("镉")}, {11, QStringLiteral("锌")}, {12, QStringLiteral("金")},
          {13, QStringLiteral("多元素")}};
}

QString Create(const QString& file, const NamedRows& categories, const NamedRows& elements) {
  if (QFileInfo::exists(file)) return QStringLiteral("the file exists already: %1").arg(file);
  const QString name = QStringLiteral("lumiscribe-seed");
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (!db.open()) {
      error = db.lastError().text();
    } else {
      QSqlQuery q(db);
      const char* const tables[] = {
          "CREATE TABLE docinfo (id INTEGER PRIMARY KEY AUTOINCREMENT, category_id INTEGER, "
          "element_id INTEGER, file_name TEXT, file_path TEXT, file_save_name TEXT, index_key TEXT)",
          "CREATE TABLE category (category_id INTEGER PRIMARY KEY, name TEXT)",
          "CREATE TABLE element (element_id INTEGER PRIMARY KEY, name TEXT)"};
      db.transaction();
      for (const char* sql : tables)
        if (error.isEmpty() && !q.exec(QString::fromLatin1(sql))) error = q.lastError().text();
      const auto insert = [&](const char* sql, const NamedRows& rows) {
        for (const auto& row : rows) {
          if (!error.isEmpty()) return;
          q.prepare(QString::fromLatin1(sql));
          q.addBindValue(row.first);
          q.addBindValue(row.second);
          if (!q.exec()) error = q.lastError().text();
        }
      };
      insert("INSERT INTO category (category_id, name) VALUES (?, ?)", categories);
      insert("INSERT INTO element (element_id, name) VALUES (?, ?)", elements);
      if (error.isEmpty()) db.commit(); else db.rollback();
      q = QSqlQuery();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return error;
}

}  // namespace SeedDatabase
