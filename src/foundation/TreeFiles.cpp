#include "foundation/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Constants.h"
#include "foundation/PrivateFiles.h"

namespace {
constexpr mode_t kOwnerOnlyFolder = 0700;

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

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

// Moves the finished copy `temp` to `target` unless something is there
// already (another program of the user seeded it first, or a link was
// planted): the copy is then dropped and nothing is replaced.
bool Publish(const QByteArray& temp, const QByteArray& target) {
  return ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
}

// A temporary file beside `target`, created owner-only (0600).
int TemporaryBeside(const QString& target, QByteArray* temp) {
  const QFileInfo info(target);
  *temp = Encoded(QDir(info.path()).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
  return ::mkostemp(temp->data(), O_CLOEXEC);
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
      const QByteArray path = Encoded(to);
      ok = ::mkdir(path.constData(), kOwnerOnlyFolder) == 0 && ::chmod(path.constData(), kOwnerOnlyFolder) == 0 &&
           CopyFolderContents(entry.filePath(), to) && ok;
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
  bool ok = to >= 0 && CopyBytes(from, to) && ::fsync(to) == 0;
  ::close(from);
  if (to >= 0 && ::close(to) != 0) ok = false;
  ok = ok && Publish(temp, Encoded(target));
  if (!ok && to >= 0) ::unlink(temp.constData());
  return ok;
}

// Seeds the missing `target` with the tree's `source`: a folder is copied
// into a temporary folder first, so another program of the user never sees
// it half made.
void Seed(const QString& source, const QString& target) {
  struct stat st {};
  if (::stat(Encoded(source).constData(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    CopyFileInto(source, target);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  // mkdtemp makes the folder 0700 whatever the umask.
  QByteArray temp = Encoded(target + QStringLiteral(".seed.XXXXXX"));
  if (::mkdtemp(temp.data()) == nullptr) return;
  const QString staging = QFile::decodeName(temp);
  if (!CopyFolderContents(source, staging) || !Publish(temp, Encoded(target))) QDir(staging).removeRecursively();
}

}  // namespace

QString TreeRoot() {
  QString folder = QDir::cleanPath(ProgramFolder());
  const QString parent = QFileInfo(folder).path();
  if (QFileInfo(parent).fileName() == QLatin1String("Software")) folder = QFileInfo(parent).path();
  return folder;
}

bool TreeIsOwn() {
  struct stat st {};
  // A tree that cannot be looked at is taken as the user's: its writers then
  // fail in place, naming the file.
  return ::stat(Encoded(TreeRoot()).constData(), &st) != 0 || st.st_uid == ::geteuid();
}

QString UserTreeFolder() { return PrivateFiles::DataHome() + QStringLiteral("/QeltoSuite"); }

QString WritablePath(const QString& treePath, TreeCopy copy) {
  if (TreeIsOwn()) return treePath;
  const QString root = TreeRoot();
  const QString clean = QDir::cleanPath(treePath);
  if (!clean.startsWith(root + u'/')) return treePath;
  const bool folder = treePath.endsWith(u'/');
  const QString relative = clean.mid(root.size() + 1);
  const QString user = UserTreeFolder() + u'/' + relative;

  if (PrivateFiles::MakeOwnerOnlyFolder(QFileInfo(user).path())) {
    struct stat st {};
    if (::lstat(Encoded(user).constData(), &st) != 0 && errno == ENOENT) {
      if (copy == TreeCopy::Seeded) Seed(clean, user);
      if (folder) PrivateFiles::MakeOwnerOnlyFolder(user);
    }
  }
  return folder ? user + u'/' : user;
}
