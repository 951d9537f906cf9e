#include "foundation/StationFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/TreeFiles.h"

namespace StationFile {

namespace {

constexpr mode_t kStationFolder = 02770;

std::atomic<bool> g_noReplaceRefused{false};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool Fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

QString Absolute(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// The station's root as the path names it, when the path lies in a station
// apart from the tree; the names below the root in `names`.  The root is
// recognised as named and as resolved (a file dialog may hand either).
bool Split(const QString& clean, QString* root, QStringList* names) {
  if (StationIsTree()) return false;
  const QString named = StationRoot();
  const QString resolved = QFileInfo(named).canonicalFilePath();
  for (const QString& candidate : {named, resolved}) {
    if (candidate.isEmpty()) continue;
    if (clean == candidate || clean.startsWith(candidate + u'/')) {
      *root = candidate;
      *names = clean.mid(candidate.size()).split(u'/', Qt::SkipEmptyParts);
      return true;
    }
  }
  return false;
}

// Why `name` in the folder `dir` could not be opened (`error` from the
// open), naming `shown`.
QString Refusal(int dir, const QByteArray& name, const QString& shown, int error, bool wantFolder) {
  struct stat st {};
  if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode))
      return QStringLiteral("%1 is a symbolic link, and no link in the station folder is followed").arg(shown);
    if (wantFolder && !S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(shown);
  }
  return Reason(error);
}

// One step down from `dir` to its folder `name`, made (2770) when missing
// and `make` is set; never through a link.
Descriptor StepDown(int dir, const QString& name, const QString& shown, bool make, QString* error) {
  const QByteArray encoded = Encoded(name);
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, encoded.constData(), kFlags);
  if (fd < 0 && errno == ENOENT && make) {
    const bool made = ::mkdirat(dir, encoded.constData(), kStationFolder) == 0;
    if (!made && errno != EEXIST) {
      Fail(error, Reason(errno));
      return {};
    }
    fd = ::openat(dir, encoded.constData(), kFlags);
    // The setgid bit is not granted by mkdir's mode everywhere.
    if (fd >= 0 && made && ::fchmod(fd, kStationFolder) != 0) {
      const int saved = errno;
      ::close(fd);
      Fail(error, Reason(saved));
      return {};
    }
  }
  if (fd < 0) {
    const int saved = errno;
    Fail(error, Refusal(dir, encoded, shown, saved, true));
    errno = saved;
  }
  return Descriptor(fd);
}

Descriptor OpenRoot(const QString& root, QString* error) {
  const int fd = ::open(Encoded(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int saved = errno;
    Fail(error, Reason(saved));
    errno = saved;
  }
  return Descriptor(fd);
}

// A folder outside the station, as the system resolves it.
Descriptor OpenPlainFolder(const QString& folder, bool make, QString* error) {
  if (make && !QDir().mkpath(folder)) {
    Fail(error, QStringLiteral("the folder cannot be made"));
    return {};
  }
  const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(error, Reason(errno));
  return Descriptor(fd);
}

Descriptor OpenCleanFolder(const QString& clean, bool make, QString* error) {
  QString root;
  QStringList names;
  if (!Split(clean, &root, &names)) return OpenPlainFolder(clean, make, error);
  Descriptor dir = OpenRoot(root, error);
  QString shown = root;
  for (const QString& name : names) {
    if (!dir.IsOpen()) break;
    shown += u'/' + name;
    dir = StepDown(dir.Get(), name, shown, make, error);
  }
  return dir;
}

// The folder of a file and the file's name in it.
struct Place {
  Descriptor folder;
  QByteArray name;
  QString shown;         // the whole path, for messages
  bool inStation = false;
};

bool OpenPlace(const QString& path, bool make, Place* place, QString* error) {
  const QString clean = Absolute(path);
  const QFileInfo info(clean);
  if (info.fileName().isEmpty()) return Fail(error, QStringLiteral("%1 names no file").arg(path));
  place->shown = clean;
  place->name = Encoded(info.fileName());
  place->inStation = InStation(clean);
  place->folder = OpenCleanFolder(info.path(), make, error);
  return place->folder.IsOpen();
}

// The file at a place, not followed when it is a link: 0 when there is
// none, else its mode (ENOENT aside, a failure is -1 with errno set).
int ModeAt(const Place& place, struct stat* st) {
  if (::fstatat(place.folder.Get(), place.name.constData(), st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
  return errno == ENOENT ? 0 : -1;
}

// Refuses, in the station, a name that is not a plain file.
bool PlainOrMissing(const Place& place, bool* exists, struct stat* st, QString* error) {
  const int found = ModeAt(place, st);
  if (found < 0) return Fail(error, Reason(errno));
  *exists = found == 1;
  if (!*exists) return true;
  if (S_ISLNK(st->st_mode) && place.inStation)
    return Fail(error,
                QStringLiteral("%1 is a symbolic link, and no link in the station folder is followed").arg(place.shown));
  if (S_ISDIR(st->st_mode)) return Fail(error, QStringLiteral("%1 is a folder").arg(place.shown));
  if (!S_ISREG(st->st_mode) && !S_ISLNK(st->st_mode) && place.inStation)
    return Fail(error, QStringLiteral("%1 is not a plain file").arg(place.shown));
  return true;
}

bool WriteAll(int fd, const char* data, qint64 size, QString* reason) {
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = Reason(errno);
      return false;
    }
    // A short count (the disk filled up, a size limit) sets no error.
    if (n == 0) {
      *reason = QStringLiteral("The file could not be written completely (disk full?)");
      return false;
    }
    done += n;
  }
  return true;
}

// A new temporary file beside the place's name, created with `mode`
// (narrowed by the umask) and never through a link.
Descriptor TemporaryBeside(const Place& place, mode_t mode, QByteArray* temp, QString* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = '.' + place.name + '.' +
            QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 36);
    const int fd =
        ::openat(place.folder.Get(), temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return Descriptor(fd);
    if (errno != EEXIST) break;
  }
  Fail(error, Reason(errno));
  return {};
}

bool NoReplaceRename(int fromDir, const char* from, int toDir, const char* to) {
  if (g_noReplaceRefused) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0;
}

// Moves the finished temporary `temp` to the place's name.  Without
// `replace`, anything already there (another program's copy, a planted
// link) is kept and errno is EEXIST; where the file system refuses the
// no-replace rename a hard link stands in (it never replaces either).
bool Publish(const Place& place, const QByteArray& temp, bool replace) {
  const int dir = place.folder.Get();
  if (replace) return ::renameat(dir, temp.constData(), dir, place.name.constData()) == 0;
  if (NoReplaceRename(dir, temp.constData(), dir, place.name.constData())) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (::linkat(dir, temp.constData(), dir, place.name.constData(), 0) != 0) return false;
  ::unlinkat(dir, temp.constData(), 0);
  return true;
}

// Writes what `fill` puts into a temporary file beside the place and
// publishes it; nothing is left behind on failure.
// How a file is written beside its name.
struct Policy {
  bool replace = true;   // else anything already there is kept (EEXIST)
  int mode = -1;         // the file's mode; -1: a replaced file's, else 0666 less the umask
  bool plainOnly = false;  // a link at the name is refused outside the station too
};

// Without `replace`, `failure` is EEXIST when something was there already.
template <typename Fill>
bool WriteBeside(const Place& place, const Policy& policy, QString* error, int* failure, Fill fill) {
  struct stat st {};
  bool exists = false;
  const bool usable = PlainOrMissing(place, &exists, &st, error);
  if (exists && !policy.replace) {
    *failure = EEXIST;
    return Fail(error, Reason(EEXIST));
  }
  if (!usable) return false;
  if (exists && policy.plainOnly && !S_ISREG(st.st_mode))
    return Fail(error, QStringLiteral("%1 is not a plain file").arg(place.shown));
  mode_t mode = 0;
  if (policy.mode >= 0)
    mode = mode_t(policy.mode);
  else if (place.inStation)
    mode = 0660;  // the group's, whatever the umask or a mode given by hand
  else if (exists && S_ISREG(st.st_mode))
    mode = st.st_mode & 07777;
  // Made owner-only, then given its mode: never wider than it ends up.
  QByteArray temp;
  Descriptor file = TemporaryBeside(place, mode != 0 ? 0600 : 0666, &temp, error);
  if (!file.IsOpen()) return false;
  QString reason;
  bool ok = true;
  if (mode != 0 && ::fchmod(file.Get(), mode) != 0) {
    ok = false;
    reason = Reason(errno);
  }
  ok = ok && fill(file.Get(), &reason);
  if (ok && ::fsync(file.Get()) != 0) {
    ok = false;
    reason = Reason(errno);
  }
  if (::close(file.Release()) != 0 && ok) {
    ok = false;
    reason = Reason(errno);
  }
  if (ok && !Publish(place, temp, policy.replace)) {
    ok = false;
    *failure = errno;
    reason = Reason(errno);
  }
  if (!ok) {
    ::unlinkat(place.folder.Get(), temp.constData(), 0);
    return Fail(error, reason);
  }
  return true;
}

bool CopyBytes(int from, int to, QString* reason) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = Reason(errno);
      return false;
    }
    if (!WriteAll(to, buffer, n, reason)) return false;
  }
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

bool InStation(const QString& path) {
  QString root;
  QStringList names;
  return Split(Absolute(path), &root, &names);
}

Descriptor OpenFolder(const QString& folder, bool make, QString* error) {
  return OpenCleanFolder(Absolute(folder), make, error);
}

namespace {

// Opens the name at `place` in the station: `created` says whether this
// open made the file.
int OpenInStation(const Place& place, int flags, mode_t mode, bool* created) {
  const char* name = place.name.constData();
  // Non-blocking until it is known to be a plain file: a planted pipe
  // would hang the open.
  flags |= O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  *created = false;
  if ((flags & O_CREAT) == 0 || (flags & O_EXCL) != 0) {
    const int fd = ::openat(place.folder.Get(), name, flags, mode);
    *created = fd >= 0 && (flags & O_CREAT) != 0;
    return fd;
  }
  // Made here, or opened as it is: a file this open made gets its mode
  // whatever the umask.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::openat(place.folder.Get(), name, flags | O_EXCL, mode);
    if (fd >= 0) {
      *created = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = ::openat(place.folder.Get(), name, flags & ~O_CREAT, mode);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace

Descriptor Open(const QString& path, int flags, mode_t mode, QString* error) {
  Place place;
  if (!OpenPlace(path, false, &place, error)) return {};
  if (!place.inStation) {
    const int fd = ::openat(place.folder.Get(), place.name.constData(), flags | O_CLOEXEC, mode);
    if (fd < 0) {
      const int saved = errno;
      Fail(error, (flags & O_NOFOLLOW) != 0 ? Refusal(place.folder.Get(), place.name, place.shown, saved, false)
                                            : Reason(saved));
      errno = saved;
    }
    return Descriptor(fd);
  }
  bool created = false;
  const int fd = OpenInStation(place, flags, mode, &created);
  if (fd < 0) {
    const int saved = errno;
    Fail(error, Refusal(place.folder.Get(), place.name, place.shown, saved, false));
    errno = saved;
    return {};
  }
  Descriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Fail(error, Reason(errno));
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(error, QStringLiteral("%1 is not a plain file").arg(place.shown));
    errno = EINVAL;
    return {};
  }
  // Never wider than the group's, and never narrower for the umask.
  if (created && ::fchmod(fd, mode & 0660) != 0) {
    Fail(error, Reason(errno));
    return {};
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

bool Read(const QString& path, QByteArray* data, QString* error, qint64 maxBytes, bool plainOnly) {
  const Descriptor file = Open(path, O_RDONLY | (plainOnly ? O_NOFOLLOW | O_NONBLOCK : 0), 0, error);
  if (!file.IsOpen()) return false;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return Fail(error, Reason(errno));
  if (plainOnly && !S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return Fail(error, QStringLiteral("%1 is not a plain file").arg(Absolute(path)));
  }
  if (maxBytes >= 0 && st.st_size > maxBytes) {
    errno = EFBIG;
    return Fail(error, QStringLiteral("%1 is larger than %2 bytes").arg(Absolute(path)).arg(maxBytes));
  }
  if (plainOnly) ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, Reason(errno));
    bytes.append(buffer, n);
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
      errno = EFBIG;
      return Fail(error, QStringLiteral("%1 is larger than %2 bytes").arg(Absolute(path)).arg(maxBytes));
    }
  }
  *data = bytes;
  return true;
}

bool MakeFolder(const QString& folder, QString* error) {
  Place place;
  if (!OpenPlace(folder, false, &place, error)) return false;
  if (!place.inStation) {
    if (::mkdirat(place.folder.Get(), place.name.constData(), 0777) == 0 || errno == EEXIST) {
      struct stat st {};
      if (::fstatat(place.folder.Get(), place.name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode)) return true;
      return Fail(error, QStringLiteral("%1 is not a folder").arg(place.shown));
    }
    return Fail(error, Reason(errno));
  }
  return StepDown(place.folder.Get(), QFile::decodeName(place.name), place.shown, true, error).IsOpen();
}

bool Write(const QString& path, const QByteArray& data, QString* error) {
  QString target = Absolute(path);
  // Outside the station a link at the name is written through, as the
  // account's own links always were.
  if (!InStation(target)) {
    const QFileInfo info(target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) target = info.canonicalFilePath();
  }
  Place place;
  if (!OpenPlace(target, false, &place, error)) return false;
  int failure = 0;
  return WriteBeside(place, Policy{}, error, &failure, [&](int fd, QString* reason) {
    return WriteAll(fd, data.constData(), data.size(), reason);
  });
}

bool WritePrivate(const QString& path, const QByteArray& data, QString* error) {
  Place place;
  if (!OpenPlace(path, false, &place, error)) return false;
  struct stat folder {};
  Policy policy;
  policy.plainOnly = true;
  policy.mode = ::fstat(place.folder.Get(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0 ? 0660 : 0600;
  int failure = 0;
  return WriteBeside(place, policy, error, &failure, [&](int fd, QString* reason) {
    return WriteAll(fd, data.constData(), data.size(), reason);
  });
}

bool Append(const QString& path, const QByteArray& data, QString* error, qint64* size) {
  const Descriptor file = Open(path, O_WRONLY | O_APPEND | O_CREAT, 0666, error);
  if (!file.IsOpen()) return false;
  QString reason;
  if (!WriteAll(file.Get(), data.constData(), data.size(), &reason))
    return Fail(error, reason);
  if (size) {
    struct stat st {};
    *size = ::fstat(file.Get(), &st) == 0 ? qint64(st.st_size) : 0;
  }
  return true;
}

QString Check(const QString& path) {
  QString error;
  if (!InStation(path)) return {};
  Place place;
  if (!OpenPlace(path, false, &place, &error)) return error;
  struct stat st {};
  bool exists = false;
  if (!PlainOrMissing(place, &exists, &st, &error)) return error;
  return {};
}

QString CheckDatabase(const QString& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const QString refused = Check(path + QLatin1String(suffix));
    if (!refused.isEmpty()) return refused;
  }
  return {};
}

bool Rename(const QString& from, const QString& to, QString* error) {
  Place source, target;
  if (!OpenPlace(from, false, &source, error) || !OpenPlace(to, false, &target, error)) return false;
  struct stat st {};
  bool exists = false;
  if (!PlainOrMissing(source, &exists, &st, error)) return false;
  if (!exists) return Fail(error, Reason(ENOENT));
  if (target.inStation && ModeAt(target, &st) == 1 && S_ISDIR(st.st_mode))
    return Fail(error, QStringLiteral("%1 is a folder").arg(target.shown));
  if (::renameat(source.folder.Get(), source.name.constData(), target.folder.Get(), target.name.constData()) != 0)
    return Fail(error, Reason(errno));
  return true;
}

bool Remove(const QString& path, QString* error) {
  Place place;
  if (!OpenPlace(path, false, &place, error)) return false;
  if (::unlinkat(place.folder.Get(), place.name.constData(), 0) != 0)
    return Fail(error, Reason(errno));
  return true;
}

bool Copy(const QString& from, const QString& to, bool replace, QString* error, bool* existed, mode_t mode) {
  if (existed) *existed = false;
  const Descriptor source = Open(from, O_RDONLY, 0, error);
  if (!source.IsOpen()) return false;
  Place place;
  if (!OpenPlace(to, false, &place, error)) return false;
  int published = 0;
  Policy policy;
  policy.replace = replace;
  if (mode != 0) policy.mode = int(mode);
  const bool ok = WriteBeside(place, policy, error, &published,
                              [&](int fd, QString* reason) { return CopyBytes(source.Get(), fd, reason); });
  if (existed) *existed = !ok && published == EEXIST;
  return ok;
}

mode_t NewFileMode() {
  // Read where the system shows it: asking umask(2) sets it, for a moment,
  // for every thread.
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return mode_t(0666 & ~mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

void SetNoReplaceRenameRefusedForTests(bool refused) { g_noReplaceRefused = refused; }

}  // namespace StationFile
