#pragma once
// Files that hold secrets or user data outside the program's folder (the
// launcher's users files, the registry stand-in) and the launcher's own
// settings: owner-only from the moment they exist, never reached through a
// symbolic link.
#include <QByteArray>
#include <QString>

namespace PrivateFiles {

// The user's data folder: $XDG_DATA_HOME when it is an absolute path (a
// relative one is ignored), else ~/.local/share.
QString DataHome();
// Makes `folder` and every missing folder above it owner-only (0700,
// whatever the umask: ~/.local and ~/.local/share made on the way are no
// wider), leaving folders that exist as they are, except `folder` itself,
// which is narrowed to 0700 when wider.  False when `folder` is a symbolic
// link, not a folder, not the user's own, or cannot be made.
bool MakeOwnerOnlyFolder(const QString& folder);
// The folder "Nerova" in the data folder, made as MakeOwnerOnlyFolder does.
// Empty when it is a symbolic link, not a folder, not the user's own, or
// cannot be made.
QString NerovaFolder();
// The folder for the user's single-instance locks: $XDG_RUNTIME_DIR when it
// is the user's own and closed to others, else NerovaFolder().  Never a
// shared folder such as /tmp, where another user could plant a lock.  Empty
// when neither can be had.
QString RuntimeFolder();
// True when `path` does not exist or is a plain file (not a link).
bool IsPlainOrMissing(const QString& path);
// Makes `path` an empty owner-only file when it does not exist; narrows an
// existing plain file to owner-only.  False for a link or on failure.
bool EnsureOwnerOnly(const QString& path);
// Writes `data` to `path` through a temporary file created owner-only (0600)
// beside it and a rename; in a setgid folder (the station's) the file is
// group-only instead (0660).  A link at `path` is refused, never followed.
// False (with the reason in `error`) leaves any existing file untouched.
bool Write(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace PrivateFiles
