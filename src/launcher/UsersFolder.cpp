#include "launcher/UsersFolder.h"

#include <QFile>
#include <sys/stat.h>

#include "foundation/PrivateFiles.h"
#include "foundation/TreeFiles.h"

QString UsersFolder() {
  // A tree that names a station keeps its users there, for every account.
  if (!StationIsTree()) return UsersDataFolder();
  const QString own = PrivateFiles::NerovaFolder();
  if (!own.isEmpty()) return own;
  // Another owner's folder is read and written as its modes allow, never
  // through a link.
  const QString folder = PrivateFiles::DataHome() + QStringLiteral("/Nerova");
  struct stat st {};
  if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
  return {};
}
