#include "report/ExportLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <dlfcn.h>
#include <mutex>

#include "foundation/Constants.h"

namespace {

struct ExportFunctions {
  ExportWriteXlsxFunction writeXlsx = nullptr;
  ExportAddOdtStylesFunction addOdtStyles = nullptr;
  QString failure;  // why they are missing
};

// Looked up once; the library stays loaded for the rest of the run.
const ExportFunctions& Functions() {
  static ExportFunctions functions;
  // Kept loaded to the end of the run (the hint keeps it mapped even when
  // the object goes at exit).
  static QLibrary library;
  static std::once_flag once;
  std::call_once(once, [] {
    functions.writeXlsx = reinterpret_cast<ExportWriteXlsxFunction>(dlsym(RTLD_DEFAULT, kExportWriteXlsxName));
    functions.addOdtStyles = reinterpret_cast<ExportAddOdtStylesFunction>(dlsym(RTLD_DEFAULT, kExportAddOdtStylesName));
    if (functions.writeXlsx && functions.addOdtStyles) return;
    // Beside the program; a program folder moved elsewhere (a test's own
    // tree) still has the library beside the executable.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    library.setFileName(ProgramFolder() + QLatin1String(kExportLibraryFile));
    if (!library.load() && QCoreApplication::instance()) {
      const QString beside = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kExportLibraryFile);
      if (QFile::exists(beside)) library.setFileName(beside);
    }
    functions.writeXlsx = reinterpret_cast<ExportWriteXlsxFunction>(library.resolve(kExportWriteXlsxName));
    functions.addOdtStyles = reinterpret_cast<ExportAddOdtStylesFunction>(library.resolve(kExportAddOdtStylesName));
    if (!functions.writeXlsx || !functions.addOdtStyles) {
      functions.writeXlsx = nullptr;
      functions.addOdtStyles = nullptr;
      functions.failure = QStringLiteral("the export library cannot be loaded: ") + library.errorString();
    }
  });
  return functions;
}

}  // namespace

namespace ExportLibrary {

bool WriteXlsx(const QString& path, const QList<ExportXlsxCell>& cells, const QList<ExportXlsxColumn>& columns,
               unsigned fillRgb, QString* error) {
  const ExportFunctions& f = Functions();
  if (!f.writeXlsx) {
    if (error) *error = f.failure;
    return false;
  }
  return f.writeXlsx(QFile::encodeName(path).constData(), cells, columns, fillRgb, error);
}

bool AddOdtStyles(const QString& path, const QByteArray& styles, QString* error) {
  const ExportFunctions& f = Functions();
  if (!f.addOdtStyles) {
    if (error) *error = f.failure;
    return false;
  }
  return f.addOdtStyles(QFile::encodeName(path).constData(), styles, error);
}

}  // namespace ExportLibrary
