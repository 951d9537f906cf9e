/*
 * Claims a lock file with flock and writes into it who holds it, so that a refused claimant can
 * name the holder. The open descriptor in fd_ is the claim itself: closing it in the destructor
 * gives the lock up, while the file and its text stay behind.
 */
#include "foundation/StationLock.h"

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/StationFile.h"

namespace {
QString AccountName() {
  const passwd* account = ::getpwuid(::geteuid());
  return account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::geteuid());
}
}  // namespace

StationLock::~StationLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool StationLock::Claim(const QString& path) {
  if (fd_ >= 0) return true;
  refusal_.clear();
  QString why;
  // Opened as every file of the station is: never through a link.
  const int fd = StationFile::Open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0660, &why).Release();
  if (fd < 0) {
    refusal_ = QStringLiteral("The instrument's lock %1 cannot be used: %2.").arg(path, why);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since pread and close may overwrite errno before it is examined.
    const int error = errno;
    char holder[512] = {};
    const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
    ::close(fd);
    if (error != EWOULDBLOCK) {
      refusal_ = QStringLiteral("The instrument's lock %1 cannot be taken: %2.")
                     .arg(path, QString::fromLocal8Bit(std::strerror(error)));
      return false;
    }
    // Three tab-separated fields are what a successful claim writes below; anything else, such as
    // a file still empty or a failed read, gives the general wording.
    const QStringList fields = QString::fromUtf8(holder, n > 0 ? n : 0).trimmed().split(u'\t');
    const QString who = fields.size() == 3
                            ? QStringLiteral("the workstation of the account %1 (process %2 on %3)")
                                  .arg(fields[0], fields[1], fields[2])
                            : QStringLiteral("another workstation");
    refusal_ = QStringLiteral("The instrument is in use: %1 holds it. One workstation works with the instrument "
                              "at a time; close that one first.")
                   .arg(who);
    return false;
  }
  const QByteArray holder = (AccountName() + u'\t' + QString::number(::getpid()) + u'\t' +
                             QSysInfo::machineHostName() + u'\n')
                                .toUtf8();
  // Written only once the lock is held, and emptied first so that a shorter line leaves no tail of
  // the previous holder's.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) != holder.size()) {
    // The claim holds without the name; a refused start then says
    // "another workstation".
  }
  // Set last: a refused claim leaves fd_ at -1, so Claim can be tried again.
  fd_ = fd;
  return true;
}
