#include "launcher/UsersFileMarks.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Registry.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace {
// The account's own record of the station users files it has read: one
// value per file, named by the file's path in hex (a path holds "/").
constexpr char kMarksKey[] = "HKEY_CURRENT_USER/Software/Nerova/Dorvi/StationUsersFiles";

QString RecordName(const QString& usersFile) { return QString::fromLatin1(QFile::encodeName(usersFile).toHex()); }
}  // namespace

QString UsersFileMarkPath(const QString& usersFile) { return usersFile + QStringLiteral(".existed"); }

bool UsersFileExisted(const QString& usersFile) {
  if (StationIsTree() || usersFile.isEmpty()) return false;
  struct stat st {};
  // Anything at the mark's name counts, a link included (it is never
  // followed).
  if (::lstat(QFile::encodeName(UsersFileMarkPath(usersFile)).constData(), &st) == 0) return true;
  return Registry::IsPrivate() && !Registry::Value(QString::fromLatin1(kMarksKey), RecordName(usersFile)).isEmpty();
}

void MarkUsersFileExists(const QString& usersFile) {
  if (StationIsTree() || usersFile.isEmpty()) return;
  // Made from the station's root, never through a link, group-only like
  // the station's files; anything already there is left as it is.
  StationFile::Open(UsersFileMarkPath(usersFile), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0660, nullptr);
  if (Registry::IsPrivate() &&
      Registry::Value(QString::fromLatin1(kMarksKey), RecordName(usersFile)).isEmpty())
    Registry::SetValue(QString::fromLatin1(kMarksKey), RecordName(usersFile), QStringLiteral("1"));
}
