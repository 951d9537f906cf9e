#include "BackupViewCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/StationFile.h"

QString BackupViewCopy(const QString& backup, QString* error) {
  if (!StationFile::InStation(backup)) return backup;
  // Left behind for the opener, which may read the file long after it was
  // started; the system's temporary folder is cleared in its own time.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lumiscribe-XXXXXX"));
  folder.setAutoRemove(false);
  if (!folder.isValid()) {
    if (error) *error = folder.errorString();
    return {};
  }
  const QString copy = folder.filePath(QFileInfo(backup).fileName());
  QString why;
  if (!StationFile::Copy(backup, copy, false, &why, nullptr, 0600)) {
    QDir(folder.path()).removeRecursively();
    if (error) *error = why.contains(backup) ? why : QStringLiteral("%1: %2").arg(backup, why);
    return {};
  }
  return copy;
}
