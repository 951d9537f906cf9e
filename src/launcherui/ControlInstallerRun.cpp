/*
 * Finds the launcher's folder and runs the installer found there as a child process, blocking the
 * caller. The folder is an override string when one is set, else the application's own directory;
 * setting an empty string restores that default.
 */
#include "launcherui/ControlInstallerRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {
QString& LauncherFolderOverride() {
  static QString folder;
  return folder;
}
}  // namespace

QString LauncherFolder() {
  const QString& folder = LauncherFolderOverride();
  return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetLauncherFolder(const QString& folder) { LauncherFolderOverride() = folder; }

bool RunControlInstaller(const QString& argument) {
  QProcess installer;
  installer.setProgram(QDir(LauncherFolder()).filePath(QStringLiteral("Brimtallow")));
  installer.setArguments({argument});
  installer.setProcessChannelMode(QProcess::ForwardedChannels);
  installer.start();
  // A failed start leaves before the second wait, which would have no process to wait for.
  if (!installer.waitForStarted(-1)) return false;
  installer.waitForFinished(-1);
  return true;
}
