#pragma once
// Makes a document database: the tables docinfo, category and element and
// the category and element rows the program offers.  Used by the build to
// stage a "data.mdb" and by the tests for their temporary databases.
#include <QList>
#include <QPair>
#include <QString>

namespace SeedDatabase {

using NamedRows = QList<QPair<int, QString>>;

// The category and element rows the staged database carries.
NamedRows DefaultCategories();
NamedRows DefaultElements();

// Creates `file` (which must not exist yet) with the three tables and the
// given rows.  Returns an empty string on success, else the error's text.
QString Create(const QString& file, const NamedRows& categories, const NamedRows& elements);

}  // namespace SeedDatabase
