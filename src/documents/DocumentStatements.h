#pragma once
// The statements of the document manager.  Texts the user typed or chose
// travel as bound parameters ("?"); ids are written as decimal numbers.
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace DocumentStatements {

// The category and the element lists.
QString SelectCategories();
QString SelectElements();
// One new catalogue row; the parameters are file name, file path, backup
// name and keywords, in that order.
QString InsertDocument(int categoryId, int elementId);
// Changes a row's category, element and keywords (the one parameter).
QString UpdateDocument(int id, int categoryId, int elementId);

// A search: the statement and its bound values.
struct Search {
  QString sql;
  QVariantList params;
};
// Category and element 0 mean "any"; every keyword piece adds one
// "index_key LIKE ?" with the pattern "%piece%" to an OR group.  The
// columns are read as id, element_name, category_name, file_name,
// file_path, file_save_name, index_key.
Search SearchDocuments(int categoryId, int elementId, const QStringList& pieces);

QString SelectBackupName(int id);
QString DeleteDocument(int id);

}  // namespace DocumentStatements
