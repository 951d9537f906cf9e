/*
 * Turns one command-line option into calls of the control library's entry points. RunInstaller
 * picks the option, and RegisterControl and UnregisterControl hand an entry name to CallEntry,
 * which loads and unloads the library around that one call. A failure comes back as false and ends
 * in a box, not in the return code.
 */
#include "installer/ControlInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "foundation/Presenter.h"

namespace {
const char kUninstallFailed[] = "卸载失败！";
const char kInstallFailed[] = "安装控件失败！";

bool CallEntry(const QString& path, const char* entry) {
  QLibrary library(path);
  if (!library.load()) return false;
  using Entry = long (*)();
  const auto call = reinterpret_cast<Entry>(library.resolve(entry));
  // A missing entry leaves `call` null and gives false; otherwise zero and positive results count
  // as success, so 1 passes and -1 fails.
  const bool ok = call && call() >= 0;
  library.unload();
  return ok;
}

void ShowError(const char* text) { PresentMessage(QString::fromUtf8(text), QStringLiteral("Error"), MB_OK); }
}  // namespace

QString ControlLibraryPath() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libFpControl.so"));
}

bool RegisterControl(const QString& library) { return CallEntry(library, "DllRegisterServer"); }

bool UnregisterControl(const QString& library) { return CallEntry(library, "DllUnregisterServer"); }

int RunInstaller(const QStringList& arguments, const QString& library) {
  if (arguments.isEmpty()) return 0;
  const QString option = arguments.first().toLower();
  if (option == QLatin1String("-u")) {
    if (!UnregisterControl(library)) ShowError(kUninstallFailed);
    return 1;
  }
  if (option == QLatin1String("-i")) {
    if (!RegisterControl(library)) ShowError(kInstallFailed);
    return 1;
  }
  if (option == QLatin1String("-r")) {
    if (!UnregisterControl(library)) ShowError(kUninstallFailed);
    if (!RegisterControl(library)) ShowError(kInstallFailed);
    return 1;
  }
  return 0;
}
