/*
 * Reads the build number from an ini file; the shorter overloads only fill in the folder and the
 * fallback.
 */
#include "shell/BuildVersion.h"

#include <QDir>

#include "foundation/Constants.h"
#include "foundation/IniFile.h"

QString ReadBuildVersion(const QString& programFolder, const QString& fallback) {
  // From a program folder "/a/b/c" this gives "/a/Build.txt".
  const QString path =
      QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../../Build.txt")));
  IniFile file;
  if (!file.Load(path)) return fallback;
  return file.ReadString(QStringLiteral("SVN_VERSION"), QStringLiteral("VER"), fallback);
}

QString ReadBuildVersion(const QString& programFolder) {
  return ReadBuildVersion(programFolder, QStringLiteral("0"));
}

QString ReadBuildVersion() { return ReadBuildVersion(ProgramFolder()); }
