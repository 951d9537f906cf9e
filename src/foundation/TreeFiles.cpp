#include "foundation/TreeFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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
#include "foundation/StationFile.h"

namespace {
constexpr mode_t kStationFolder = 02770;
constexpr mode_t kStationFile = 0660;
constexpr char kStationVariable[] = "QELTO_STATION_DIR";

std::atomic<bool> g_renameFlagRefused{false};

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Says once per text what could not be made: a message on the program's
// main thread (`queued`: from its event loop, whichever thread asks), a
// warning on any other.
void ReportOnce(const QString& text, bool queued = false) {
  static std::mutex mutex;
  static QSet<QString> reported;
  {
    std::lock_guard lock(mutex);
    if (reported.contains(text)) return;
    reported.insert(text);
  }
  qWarning().noquote() << text;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  const auto present = [text] { PresentMessage(text, ApplicationTitle(), MB_OK | MB_ICONWARNING); };
  if (queued)
    QMetaObject::invokeMethod(app, present, Qt::QueuedConnection);
  else if (QThread::currentThread() == app->thread())
    present();
}

// Moves the finished folder `temp` to `name` (both in `parent`) unless
// something is there already (another program seeded it first, or a link
// was planted): nothing is then replaced.  Where the file system refuses
// the no-replace rename, a plain rename stands in, which refuses a file, a
// link and a folder that holds anything.
bool PublishFolder(int parent, const QByteArray& temp, const QByteArray& name) {
  if (!g_renameFlagRefused && ::renameat2(parent, temp.constData(), parent, name.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (!g_renameFlagRefused && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  struct stat st {};
  if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return ::renameat(parent, temp.constData(), parent, name.constData()) == 0;
}

// Copies the tree's file `source` to `target` in the station unless
// something is there already (`existed`); a failure is reported.
bool CopyFileInto(const QString& source, const QString& target, bool* existed) {
  QString error;
  if (StationFile::Copy(source, target, false, &error, existed, kStationFile) || *existed) return true;
  ReportOnce(QStringLiteral("The copy %1 of %2 cannot be made: %3.").arg(target, source, error));
  return false;
}

// Copies what the folder `source` holds into the folder `target` (plain
// files and folders only: whatever else the tree holds is skipped).
bool CopyFolderContents(const QString& source, const QString& target) {
  bool ok = true;
  const QFileInfoList entries =
      QDir(source).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    const QString to = target + u'/' + entry.fileName();
    bool existed = false;
    if (entry.isDir()) {
      QString error;
      const bool made = StationFile::OpenFolder(to, true, &error).IsOpen();
      if (!made) ReportOnce(QStringLiteral("The folder %1 cannot be made: %2.").arg(to, error));
      ok = made && CopyFolderContents(entry.filePath(), to) && ok;
    } else if (entry.isFile()) {
      ok = CopyFileInto(entry.filePath(), to, &existed) && ok;
    }
  }
  return ok;
}

// Seeds the missing `target` (its name `name` in the station's folder
// `parent`) with the tree's `source`: a folder is copied into a temporary
// folder first, so another program never sees it half made.  A copy that
// cannot be made is reported, naming it; one that lost to another
// program's copy, or to anything already there, is not.
void Seed(const QString& source, const QString& target, int parent, const QByteArray& name) {
  struct stat st {};
  if (::stat(Encoded(source).constData(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    bool existed = false;
    CopyFileInto(source, target, &existed);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  QByteArray temp;
  for (int attempt = 0; attempt < 100 && temp.isEmpty(); ++attempt) {
    const QByteArray candidate =
        name + ".seed." + QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 36);
    if (::mkdirat(parent, candidate.constData(), 0700) == 0)
      temp = candidate;
    else if (errno != EEXIST)
      break;
  }
  const QString staging = QFileInfo(target).path() + u'/' + QFile::decodeName(temp);
  bool ok = !temp.isEmpty();
  int error = ok ? 0 : errno;
  if (ok) {
    // Made 0700 and opened without following a link, then widened: nobody
    // else can have put anything in it meanwhile.
    const int fd = ::openat(parent, temp.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ok = fd >= 0 && ::fchmod(fd, kStationFolder) == 0;
    error = ok ? 0 : errno;
    if (fd >= 0) ::close(fd);
  }
  if (ok) ok = CopyFolderContents(source, staging);
  if (ok && !PublishFolder(parent, temp, name)) {
    ok = false;
    error = errno;
  }
  if (!ok && !temp.isEmpty()) QDir(staging).removeRecursively();
  if (ok || error == 0 || error == EEXIST || error == ENOTEMPTY) return;
  ReportOnce(QStringLiteral("The copy %1 of %2 cannot be made: %3.").arg(target, source, Reason(error)));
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
  const QFileInfo info(clean);
  QString error;
  // The folders on the way are made, and the name looked at, without
  // following a link: what is planted there is left to the writer, which
  // refuses it.
  const StationFile::Descriptor parent = StationFile::OpenFolder(info.path(), true, &error);
  if (!parent.IsOpen()) {
    ReportOnce(QStringLiteral("The folder %1 cannot be made: %2.").arg(info.path(), error));
    return place;
  }
  const QByteArray name = Encoded(info.fileName());
  struct stat st {};
  if (::fstatat(parent.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    if (copy == TreeCopy::Seeded) Seed(QDir::cleanPath(treePath), clean, parent.Get(), name);
    if (treePath.endsWith(u'/') && !StationFile::OpenFolder(clean, true, &error).IsOpen())
      ReportOnce(QStringLiteral("The folder %1 cannot be made: %2.").arg(clean, error));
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

void ReportFileProblemOnce(const QString& text) { ReportOnce(text, true); }

void SetRenameFlagRefusedForTests(bool refused) {
  g_renameFlagRefused = refused;
  StationFile::SetNoReplaceRenameRefusedForTests(refused);
}
