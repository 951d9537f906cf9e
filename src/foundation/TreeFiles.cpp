#include "foundation/TreeFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "foundation/Presenter.h"
#include "foundation/PrivateFiles.h"

namespace {
constexpr mode_t kStationFolder = 02770;
constexpr mode_t kStationFile = 0660;
constexpr char kStationVariable[] = "QELTO_STATION_DIR";

std::atomic<bool> g_renameFlagRefused{false};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Says once per text what could not be made: a message on the program's
// main thread, a warning on any other.
void ReportOnce(const QString& text) {
  static std::mutex mutex;
  static QSet<QString> reported;
  {
    std::lock_guard lock(mutex);
    if (reported.contains(text)) return;
    reported.insert(text);
  }
  qWarning().noquote() << text;
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) PresentMessage(text, ApplicationTitle(), MB_OK | MB_ICONWARNING);
}

bool CopyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

bool RenameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (g_renameFlagRefused) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

bool FlagRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Moves the finished copy `temp` to `target` unless something is there
// already (another program seeded it first, or a link was planted): the
// copy is then dropped and nothing is replaced.  Where the file system
// refuses the no-replace rename, a file is published by a hard link (which
// never replaces) and the temporary name removed; a folder by a plain
// rename, which refuses a file, a link and a folder that holds anything.
bool Publish(const QByteArray& temp, const QByteArray& target, bool folder) {
  if (RenameNoReplace(temp, target)) return true;
  if (!FlagRefused(errno)) return false;
  if (!folder) {
    if (::link(temp.constData(), target.constData()) != 0) return false;
    ::unlink(temp.constData());
    return true;
  }
  struct stat st {};
  if (::lstat(target.constData(), &st) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return ::rename(temp.constData(), target.constData()) == 0;
}

// A temporary file beside `target`, created 0600 (made 0660 when finished).
int TemporaryBeside(const QString& target, QByteArray* temp) {
  const QFileInfo info(target);
  *temp = Encoded(QDir(info.path()).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
  return ::mkostemp(temp->data(), O_CLOEXEC);
}

bool MakeStationFolder(const QByteArray& path) {
  return ::mkdir(path.constData(), kStationFolder) == 0 && ::chmod(path.constData(), kStationFolder) == 0;
}

bool CopyFileInto(const QString& source, const QString& target);

// Copies what the folder `source` holds into the folder `target` (plain
// files and folders only: whatever else the tree holds is skipped).
bool CopyFolderContents(const QString& source, const QString& target) {
  bool ok = true;
  const QFileInfoList entries =
      QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    const QString to = target + u'/' + entry.fileName();
    if (entry.isDir()) {
      ok = MakeStationFolder(Encoded(to)) && CopyFolderContents(entry.filePath(), to) && ok;
    } else if (entry.isFile()) {
      ok = CopyFileInto(entry.filePath(), to) && ok;
    }
  }
  return ok;
}

bool CopyFileInto(const QString& source, const QString& target) {
  const int from = ::open(Encoded(source).constData(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  QByteArray temp;
  const int to = TemporaryBeside(target, &temp);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    errno = error;
    return false;
  }
  bool ok = ::fchmod(to, kStationFile) == 0 && CopyBytes(from, to) && ::fsync(to) == 0;
  int error = ok ? 0 : errno;
  ::close(from);
  if (::close(to) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && !Publish(temp, Encoded(target), false)) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.constData());
    errno = error;
  }
  return ok;
}

// Seeds the missing `target` with the tree's `source`: a folder is copied
// into a temporary folder first, so another program never sees it half
// made.  A copy that cannot be made is reported, naming it; one that lost
// to another program's copy is not.
void Seed(const QString& source, const QString& target) {
  struct stat st {};
  if (::stat(Encoded(source).constData(), &st) != 0) return;
  bool ok = true;
  if (S_ISREG(st.st_mode)) {
    ok = CopyFileInto(source, target);
  } else if (S_ISDIR(st.st_mode)) {
    QByteArray temp = Encoded(target + QStringLiteral(".seed.XXXXXX"));
    ok = ::mkdtemp(temp.data()) != nullptr && ::chmod(temp.constData(), kStationFolder) == 0;
    if (ok) {
      const QString staging = QFile::decodeName(temp);
      ok = CopyFolderContents(source, staging) && Publish(temp, Encoded(target), true);
      const int saved = errno;
      if (!ok) QDir(staging).removeRecursively();
      errno = saved;
    }
  } else {
    return;
  }
  if (ok || errno == EEXIST || errno == ENOTEMPTY) return;
  ReportOnce(QStringLiteral("The copy %1 of %2 cannot be made: %3.").arg(target, source, Reason(errno)));
}

// Makes the folders from the station's root down to `folder` (2770),
// leaving those that exist as they are.  The root itself is the
// administrator's and never made here.  False, reported, when one cannot be
// made or is no folder (a link is never followed).
bool MakeFoldersDown(const QString& station, const QString& folder) {
  QString path = station;
  const QStringList parts = folder.mid(station.size()).split(u'/', Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    path += u'/' + part;
    const QByteArray name = Encoded(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      ReportOnce(QStringLiteral("The folder %1 cannot be made: something else is there.").arg(path));
      return false;
    }
    if (errno != ENOENT || (!MakeStationFolder(name) && errno != EEXIST)) {
      ReportOnce(QStringLiteral("The folder %1 cannot be made: %2.").arg(path, Reason(errno)));
      return false;
    }
  }
  return true;
}

QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(path)); }

bool SameFolder(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  const QString cb = QFileInfo(b).canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return CleanAbsolute(a) == CleanAbsolute(b);
}

// The folder the tree's "Station.txt" names (its first line), or empty.
QString RecordedStation(const QString& root) {
  QFile file(root + u'/' + QLatin1String(kStationFileName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QFile::decodeName(file.readLine(4096).trimmed());
}

const char kStationCommands[] =
    "groupadd qelto; install -d -m 2770 -g qelto %1; usermod -a -G qelto <account> (then log in anew)";

// The name of the account `uid`, or its number when it has none.
QString UserName(uid_t uid) {
  const struct passwd* entry = ::getpwuid(uid);
  return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

// The name of the group `gid`, or its number when it has none.
QString GroupName(gid_t gid) {
  const struct group* entry = ::getgrgid(gid);
  return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// What keeps the existing station folder `station` (`st`) from being
// shared safely, or what keeps this account from writing it; empty when
// it can be used.  A folder that is not setgid would leave each account's
// files in the account's own group, and one open to others shares the
// instrument's data with every account: both are refused, whoever runs.
QString StationFolderProblem(const QString& station, const struct stat& st) {
  const QString group = GroupName(st.st_gid);
  if ((st.st_mode & S_ISGID) == 0 || (st.st_mode & S_IRWXO) != 0)
    return QStringLiteral("The station folder %1 (group %2) is not setgid or is open to others: its files would not "
                          "stay the group's. An administrator mends it with: chmod 2770 %1")
        .arg(station, group);
  if (::access(Encoded(station).constData(), R_OK | W_OK | X_OK) == 0) return {};
  return QStringLiteral("This account cannot write the station folder %1 (group %2): nothing can be saved. "
                        "An administrator adds the account to the group with: usermod -a -G %2 <account> "
                        "(then log in anew)")
      .arg(station, group);
}
}  // namespace

QString TreeRoot() {
  QString folder = QDir::cleanPath(ProgramFolder());
  const QString parent = QFileInfo(folder).path();
  if (QFileInfo(parent).fileName() == QLatin1String("Software")) folder = QFileInfo(parent).path();
  return folder;
}

QString StationRoot() {
  const QString root = TreeRoot();
  QString station = QFile::decodeName(qgetenv(kStationVariable)).trimmed();
  if (station.isEmpty()) station = RecordedStation(root);
  return station.isEmpty() ? root : CleanAbsolute(station);
}

bool StationIsTree() { return SameFolder(StationRoot(), TreeRoot()); }

QString OpenStation() {
  if (StationIsTree()) {
    const QString root = TreeRoot();
    // Such a tree serves one account, its owner: another account would
    // keep users of its own and make files its owner cannot change.
    struct stat tree {};
    if (::stat(Encoded(root).constData(), &tree) == 0 && tree.st_uid != ::geteuid())
      return QStringLiteral(
                 "The tree %1 names no station folder, so it serves one account only: %2, who owns it. Another "
                 "account would keep users of its own there and leave files %2 cannot change. To share the "
                 "instrument, name a station folder that every account of the instrument writes: the build option "
                 "-DQELTO_STATION_DIR=<folder> or the environment variable QELTO_STATION_DIR.")
          .arg(root, UserName(tree.st_uid));
    if (::access(Encoded(root).constData(), W_OK | X_OK) == 0) return {};
    return QStringLiteral(
               "This account cannot write the tree %1, and the tree names no station folder: nothing can be saved. "
               "Name a station folder that every account of the instrument writes: the build option "
               "-DQELTO_STATION_DIR=<folder> or the environment variable QELTO_STATION_DIR.")
        .arg(root);
  }
  ::umask(007);
  const QString station = StationRoot();
  struct stat st {};
  const QByteArray name = Encoded(station);
  if (::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return StationFolderProblem(station, st);
  return QStringLiteral("The station folder %1 is missing or no folder: nothing can be saved. "
                        "An administrator makes it with: %2")
      .arg(station, QString::fromLatin1(kStationCommands).arg(station));
}

QString StationPath(const QString& treePath) {
  const QString root = TreeRoot();
  const QString clean = QDir::cleanPath(treePath);
  if (!clean.startsWith(root + u'/') || StationIsTree()) return treePath;
  const QString place = StationRoot() + u'/' + clean.mid(root.size() + 1);
  return treePath.endsWith(u'/') ? place + u'/' : place;
}

QString WritablePath(const QString& treePath, TreeCopy copy) {
  const QString place = StationPath(treePath);
  if (place == treePath) return treePath;
  const QString clean = QDir::cleanPath(place);
  const bool folder = treePath.endsWith(u'/');
  const QString station = StationRoot();
  if (MakeFoldersDown(station, QFileInfo(clean).path())) {
    struct stat st {};
    if (::lstat(Encoded(clean).constData(), &st) != 0 && errno == ENOENT) {
      if (copy == TreeCopy::Seeded) Seed(QDir::cleanPath(treePath), clean);
      if (folder) MakeFoldersDown(station, clean);
    }
  }
  return place;
}

QString UsersDataFolderName() {
  if (StationIsTree()) return PrivateFiles::DataHome() + QStringLiteral("/Nerova");
  return StationRoot() + QStringLiteral("/Nerova");
}

QString UsersDataFolder() {
  if (StationIsTree()) return PrivateFiles::NerovaFolder();
  const QString folder = QDir::cleanPath(WritablePath(TreeRoot() + QStringLiteral("/Nerova/"), TreeCopy::Fresh));
  struct stat st {};
  if (::lstat(Encoded(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 007) != 0) return {};
  return folder;
}

void SetRenameFlagRefusedForTests(bool refused) { g_renameFlagRefused = refused; }
