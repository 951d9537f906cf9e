#pragma once
// Dorvi's settings file "Dorvi.dat", read from the working folder (in
// another user's tree, from its place in the user's own copy, seeded from
// the tree's: LauncherSettingsPath()):
//   RunAt        not 0: workstation mode (the launcher starts the workstation
//                after login); 0 or absent: launcher-window mode
//   Version      the version label shown after the product name ("V1.0")
//   CurrentUser  the user who last started the workstation
//   AdminDigest.2052, AdminDigest
//                digests of the initial administrator password for a
//                Chinese (PRC) locale and for every other locale
#include <QByteArray>
#include <QString>

inline constexpr char kLauncherSettingsFile[] = "Dorvi.dat";

// Where "Dorvi.dat" of the working folder is read and written: the
// station's copy (TreeFiles.h), seeded from the tree's, which keeps what
// the administrator sets (AdminDigest, RunAt) and CurrentUser.
QString LauncherSettingsPath();

// The version label, empty until LoadLauncherSettings read it.
extern QString VersionText;

// Loads "Dorvi.dat", sets VersionText (from the tree's "Dorvi.dat" of the
// working folder, the delivery's) and returns true in workstation mode;
// false (VersionText untouched) when the station's copy cannot be read.
bool LoadLauncherSettings();
// The "Dorvi.dat" that exists but cannot be read (the file Dorvi reads, or
// the tree's own it is copied from), with the reason in `reason`; empty
// when the settings can be read or are missing.
QString UnreadableLauncherSettings(QString* reason);
// The name under CurrentUser; empty when absent or unreadable.
QString ReadCurrentUser();
// Stores `name` under CurrentUser and rewrites "Dorvi.dat" in the saved form
// (keys in byte order, comments dropped); a failed write is logged as a
// warning naming the file.  A file that exists but cannot be read is left
// as it is (rewriting it would drop every other setting).
void SaveCurrentUser(const QString& name);

// The settings key holding the initial administrator password's digest for
// the locale identifier `localeId`.
QByteArray AdminDigestKey(int localeId);
