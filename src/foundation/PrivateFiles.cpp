/*
 * Finds the user's data and runtime folders and closes them, and single files, to other users.
 * NerovaFolder builds on DataHome and MakeOwnerOnlyFolder, and RuntimeFolder falls back on
 * NerovaFolder; a folder that cannot be had comes back as an empty string, so callers test for
 * that before adding a file name. Nothing is cached: each call reads the environment or the file
 * system again.
 */
#include "foundation/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/StationFile.h"

namespace PrivateFiles {
namespace {
constexpr mode_t kOwnerOnlyFolder = 0700;
constexpr mode_t kOwnerOnlyFile = 0600;
}  // namespace

QString DataHome() {
  const QString xdg = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

bool MakeOwnerOnlyFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  if (!QDir::isAbsolutePath(clean)) return false;
  // The missing folders, from the top down.
  QStringList missing;
  struct stat st {};
  // Climbs to the nearest name that exists: with only /home/u there, /home/u/a/b lists a, then b.
  // lstat counts a dangling link as existing, so it is not taken for a missing folder.
  for (QString f = clean; ::lstat(QFile::encodeName(f).constData(), &st) != 0; f = QFileInfo(f).path()) {
    if (errno != ENOENT || f == QLatin1String("/")) return false;
    missing.prepend(f);
  }
  for (const QString& f : missing) {
    const QByteArray path = QFile::encodeName(f);
    // Made with its mode, then set to it: never readable by others, not
    // even for a moment, and no wider or narrower for the umask.
    if (::mkdir(path.constData(), kOwnerOnlyFolder) != 0 && errno != EEXIST) return false;
    // EEXIST above means another process made the name first, so what stands there now is checked
    // before it is used.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 07777) != kOwnerOnlyFolder && ::chmod(path.constData(), kOwnerOnlyFolder) != 0) return false;
  }
  const QByteArray path = QFile::encodeName(clean);
  if (::lstat(path.constData(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Only the bits of group and others count: 0750 & 077 is 050, so it is narrowed, while 0500
  // stays as it is.
  return (st.st_mode & 077) == 0 || ::chmod(path.constData(), kOwnerOnlyFolder) == 0;
}

QString NerovaFolder() {
  const QString folder = DataHome() + QStringLiteral("/Nerova");
  return MakeOwnerOnlyFolder(folder) ? folder : QString();
}

QString RuntimeFolder() {
  const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
  struct stat st {};
  if (QDir::isAbsolutePath(runtime) && ::lstat(QFile::encodeName(runtime).constData(), &st) == 0 &&
      S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0)
    return runtime;
  return NerovaFolder();
}

bool IsPlainOrMissing(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool EnsureOwnerOnly(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile);
  if (fd < 0) return false;
  struct stat st {};
  // Checked and narrowed through the descriptor, so both act on the file that was opened even if
  // the name is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, kOwnerOnlyFile) == 0;
  ::close(fd);
  return ok;
}

bool Write(const QString& path, const QByteArray& data, QString* error) {
  return StationFile::WritePrivate(path, data, error);
}

}  // namespace PrivateFiles
