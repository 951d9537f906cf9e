#include "DocumentStatements.h"

namespace DocumentStatements {

QString SelectCategories() { return QStringLiteral("SELECT category.category_id, category.name FROM category;"); }

QString SelectElements() { return QStringLiteral("SELECT element.element_id, element.name FROM element;"); }

QString InsertDocument(int categoryId, int elementId) {
  return QStringLiteral(
             "INSERT INTO docinfo (category_id, element_id, file_name, file_path, file_save_name, index_key) "
             "VALUES (%1, %2, ?, ?, ?, ?);")
      .arg(categoryId)
      .arg(elementId);
}

QString UpdateDocument(int id, int categoryId, int elementId) {
  return QStringLiteral("UPDATE docinfo SET category_id=%1, element_id=%2, index_key=? WHERE id=%3")
      .arg(categoryId)
      .arg(elementId)
      .arg(id);
}

Search SearchDocuments(int categoryId, int elementId, const QStringList& pieces) {
  Search search;
  search.sql = QStringLiteral(
      "SELECT id,element.name AS element_name,category.name AS category_name,file_name,file_path,"
      "file_save_name,index_key FROM docinfo,element,category WHERE docinfo.element_id = "
      "element.element_id and docinfo.category_id = category.category_id");
  if (categoryId != 0) search.sql += QStringLiteral(" and docinfo.category_id=%1").arg(categoryId);
  if (elementId != 0) search.sql += QStringLiteral(" and docinfo.element_id=%1").arg(elementId);
  if (!pieces.isEmpty()) {
    search.sql += QStringLiteral(" and (");
    for (int i = 0; i < pieces.size(); ++i) {
      if (i > 0) search.sql += QStringLiteral(" or ");
      search.sql += QStringLiteral("index_key like ?");
      search.params << QVariant(QStringLiteral("%") + pieces.at(i) + QStringLiteral("%"));
    }
    search.sql += QStringLiteral(")");
  }
  return search;
}

QString SelectBackupName(int id) { return QStringLiteral("SELECT [file_save_name] FROM [docinfo] WHERE [id]=%1").arg(id); }

QString DeleteDocument(int id) { return QStringLiteral("DELETE FROM [docinfo] WHERE [id]=%1").arg(id); }

}  // namespace DocumentStatements
