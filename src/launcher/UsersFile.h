#pragma once
// Dorvi's users file and the accounts read from it.
//
// Layout: "USER DATA" (9 bytes), a checksum byte (the 8-bit sum of every
// byte after it), the signed 32-bit record count, then the USER_INFO records
// in ascending name order.  The file lies in the folder "Nerova" of the
// station (2770), or of the account's data folder ($XDG_DATA_HOME, made
// owner-only) when the tree is its own station (UsersDataFolder):
// "userdata.dat" in workstation mode, "userdata_sa.dat" in launcher-window
// mode.
//
// One file holds the accounts for every user management that works on it,
// in this process or another: each change locks the file, reads it again,
// applies that one change and writes it (ChangeUsersFile), so no change is
// lost to another made meanwhile.
//
// Passwords are kept as the unsalted MD5 digest of their 8-bit bytes, as
// existing users files hold them; digests are compared in constant time
// and never logged.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "launcher/UserInfo.h"
#include "launcher/UsersFolder.h"

class QFile;

inline constexpr char kUsersFileMarker[] = "USER DATA";

// The accounts by name, in byte order of the names.
using UserTableType = std::map<QByteArray, USER_INFO>;
extern UserTableType UserTable;
// The account of the user logged in (NoUser until then).
extern USER_INFO LoginUser;
// The users file chosen by LoadUsers; empty until then.
extern QString UsersFilePath;

// The 8-bit sum of `bytes` (0 for none).
uint8_t ByteSum(const QByteArray& bytes);
// The 32 lowercase hex digits of the MD5 digest of `password`'s bytes.
QByteArray PasswordDigest(const QByteArray& password);
QByteArray PasswordDigest(const QString& password);  // code page 936 bytes
// True when the two digests are equal; takes the same time wherever they
// differ.
bool DigestsEqual(const QByteArray& a, const QByteArray& b);

// True when `text` survives the users file's code page unchanged (no
// character becomes '?').
bool FitsUsersFile(const QString& text);

// Opens `path`, checks its marker and checksum and returns it positioned at
// the record count; null when it is missing, cannot be read or fails a
// check.  When the file exists but cannot be read (no permission, a read
// error, a link or no plain file) `unreadable` gets the reason; it stays
// empty for a missing file and for one that was read and failed a check.
std::unique_ptr<QFile> OpenUsersFile(const QString& path, const QByteArray& marker, QString* unreadable = nullptr);
// ReadUsersFile's results besides 0 (read).
inline constexpr int kUsersFileMissingOrDamaged = 1;
inline constexpr int kUsersFileUnreadable = 2;
// Adds the records of the users file to UserTable (a later record replaces
// an earlier one of the same name).  0 when read; 1 when the file is missing
// or fails its checks; 2 when it exists but cannot be read (the reason in
// `unreadable`).
int ReadUsersFile(QString* unreadable = nullptr);
// The same into `table`, from the file `path`.
int ReadUsersFile(const QString& path, UserTableType& table, QString* unreadable = nullptr);
// The users file's bytes for UserTable.
QByteArray UsersFileBytes();
// Rewrites the users file from UserTable through a temporary file; false
// when writing fails (UserTable keeps its changes; the reason in `error`).
bool WriteUsersFile(QString* error = nullptr);
// How long a change waits for another change of the users file to end, in
// program milliseconds, before it gives up.
inline constexpr int kUsersFileLockWaitMs = 5000;
// The lock file a change of the users file holds: the file's name and
// ".lock".
QString UsersFileLockPath(const QString& usersFile);
// What ChangeUsersFile did.
enum class UsersChange {
  Written,  // the change was applied to the accounts read and written
  Refused,  // `change` refused it; nothing was written
  Failed,   // nothing was written: see `error`
};
// One change of the users file at UsersFilePath, whoever else changes it:
// takes its lock (waiting at most kUsersFileLockWaitMs with the event loop
// running but no user input taken; a lock whose holder has ended is taken
// over), reads the accounts the file holds now, lets `change` apply the one
// change to them (false: refused) and writes them.  Afterwards UserTable
// holds what the file holds: the accounts written, or those read when the
// change was refused or could not be written.  Failed when the lock was not
// had in time, the file is missing, damaged or cannot be read, or the write
// failed; `error` gets the reason, and UserTable stays as it was when
// nothing could be read.
UsersChange ChangeUsersFile(const std::function<bool(UserTableType&)>& change, QString* error = nullptr);
// Chooses the users file of the mode and reads it.  When no account exists
// afterwards the default account "SYSTEM" is made with the initial
// administrator password's digest from the settings (LauncherSettings.h)
// and written, as a change of the file (ChangeUsersFile); the file it
// replaces (damaged, or holding no account) is first renamed aside with a
// warning, and the stored prints its records name go aside with it.  A
// file that exists but cannot be read (no permission, a folder, a link) is
// left as it is: a warning names it and the reason, nothing is made or
// written (UsersFilePath stays empty).  When the users folder is a link
// nothing is read or written and a warning names the folder.
// Without the digest setting no account is made and a warning names the
// missing setting.
void LoadUsers(bool workstationMode);
