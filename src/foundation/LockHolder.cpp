/*
 * Checks through /proc whether the process named in a lock file still runs, and takes over the
 * lock when nothing live holds it.
 */
#include "foundation/LockHolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace LockHolder {

bool Runs(const QLockFile& lock, const QString& programName) {
  qint64 pid = 0;
  QString host, application;
  if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return false;
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) return false;
  const QByteArray proc = "/proc/" + QByteArray::number(pid);
  struct stat st {};
  // Process ids are reused, so the owner must match too.
  if (::stat(proc.constData(), &st) != 0 || st.st_uid != ::geteuid()) return false;
  QFile status(QString::fromLatin1(proc + "/stat"));
  if (status.open(QIODevice::ReadOnly)) {
    const QByteArray text = status.readAll();
    // The bracketed name may itself contain ")"; the state letter follows the last one, as in "12
    // (a) b) Z".
    const qsizetype close = text.lastIndexOf(')');
    if (close >= 0 && text.mid(close + 2, 1) == "Z") return false;  // ended, not yet reaped
  }
  if (programName.isEmpty()) return true;
  return QFileInfo(QFile::symLinkTarget(QString::fromLatin1(proc + "/exe"))).fileName() == programName;
}

bool TakeOver(QLockFile& lock, const QString& programName, bool (*stillHeld)()) {
  // Age alone must not make a long-running holder's lock stale.
  lock.setStaleLockTime(0);
  if (lock.tryLock(0)) return true;
  if (lock.error() != QLockFile::LockFailedError) return false;
  if (Runs(lock, programName) || (stillHeld && stillHeld())) return false;
  if (!lock.removeStaleLockFile()) return false;
  // Another process may have been faster, so only this result counts.
  return lock.tryLock(0);
}

}  // namespace LockHolder
