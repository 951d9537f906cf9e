// lumiscribe-seed <file>: makes a document database with the three tables
// and the default category and element rows.
#include <QCoreApplication>
#include <QTextStream>

#include "SeedDatabase.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    QTextStream(stderr) << "usage: lumiscribe-seed <database file>\n";
    return 2;
  }
  const QString error = SeedDatabase::Create(args.at(1), SeedDatabase::DefaultCategories(),
                                             SeedDatabase::DefaultElements());
  if (!error.isEmpty()) {
    QTextStream(stderr) << "lumiscribe-seed: " << error << "\n";
    return 1;
  }
  return 0;
}
