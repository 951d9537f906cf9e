#pragma once
// Dorvi's settings file "Dorvi.dat", read from the working folder (with a
// station, from its place there, seeded from the tree's:
// LauncherSettingsPath()):
//   RunAt        not 0: workstation mode (the launcher starts the workstation
//                after login); 0 or absent: launcher-window mode (the
//                delivery's: read from the tree's file when it names it)
//   Version      the version label shown after the product name ("V1.0";
//                the tree's, as RunAt)
//   CurrentUser  the user who last started the workstation (with a station:
//                kept in the account's own registry instead)
//   AdminDigest.2052, AdminDigest
//                digests of the initial administrator password for a
//                Chinese (PRC) locale and for every other locale
#include <QByteArray>
#include <QString>

inline constexpr char kLauncherSettingsFile[] = "Dorvi.dat";

// Where "Dorvi.dat" of the working folder is read and written: the
// station's copy (TreeFiles.h), seeded from the tree's, which keeps what
// the administrator sets (AdminDigest).  The station's copy that is a link
// or open to others is neither read nor written.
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
// The name under CurrentUser; empty when absent or unreadable.  With a
// station it is the account's own (its registry), not the station's
// "Dorvi.dat", which every account of the group shares.
QString ReadCurrentUser();
// Stores `name` under CurrentUser (with a station: in the account's own
// registry) and rewrites "Dorvi.dat" in the saved form
// (keys in byte order, comments dropped); a failed write is shown (and
// logged), naming the file and the reason.  A file that exists but cannot
// be read is left as it is (rewriting it would drop every other setting).
void SaveCurrentUser(const QString& name);

// The settings key holding the initial administrator password's digest for
// the locale identifier `localeId`.
QByteArray AdminDigestKey(int localeId);
