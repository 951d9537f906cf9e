#pragma once
// The build number shown by the splash window and the about box: key "VER"
// of section "SVN_VERSION" in "Build.txt", two folders above the program's
// folder.
#include <QString>

// The build number, "0" when the file, the section or the key is missing.
QString ReadBuildVersion();
// The same with the program's folder given (tests).
QString ReadBuildVersion(const QString& programFolder);
// The same with what a missing file, section or key gives.
QString ReadBuildVersion(const QString& programFolder, const QString& fallback);
