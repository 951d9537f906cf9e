/*
 * Composes every folder and file name anew at each call from one base, so a changed override shows
 * at the next call. Names meant for writing pass through WritablePath; the text folder does not.
 * The override is the only shared state and is touched only under the mutex.
 */
#include "foundation/Constants.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <mutex>

#include "foundation/TreeFiles.h"

namespace {

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

QString& FolderOverride() {
  static QString folder;
  return folder;
}

QString WithSlash(QString folder) {
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString ExecutableFolder() {
  // Dropping the last part turns "/opt/q/app" into "/opt/q"; the caller adds the slash.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // Before the application object exists (static construction, tools).
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

}  // namespace

QString ProgramFolder() {
  {
    std::lock_guard lock(FolderMutex());
    if (!FolderOverride().isEmpty()) return FolderOverride();
  }
  return WithSlash(ExecutableFolder());
}

void SetProgramFolder(const QString& folder) {
  std::lock_guard lock(FolderMutex());
  // Stored with its slash, so ProgramFolder() can return it unchanged; empty means "not set".
  FolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString DataFolder() { return WritablePath(ProgramFolder() + QStringLiteral("Data/")); }
QString TextFolder() { return ProgramFolder() + QStringLiteral("Text/"); }
QString TemporaryFolder() { return WritablePath(ProgramFolder() + QStringLiteral("Temp/"), TreeCopy::Fresh); }
QString IniFileName() { return WritablePath(ProgramFolder() + QStringLiteral("Qelto.ini")); }
QString EmergencyFileName() { return WritablePath(ProgramFolder() + QStringLiteral("QeltoTmp.tmp"), TreeCopy::Fresh); }
