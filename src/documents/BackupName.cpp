/*
 * Appends a bare name directly to BackupFolder(), which must therefore end in a separator; a NUL
 * also disqualifies a name.
 */
#include "BackupName.h"

#include "DocumentFolders.h"

bool IsBareFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".") && name != QStringLiteral("..") &&
         !name.contains(QChar(u'\0'));
}

QString BackupPathOf(const QString& name) { return IsBareFileName(name) ? BackupFolder() + name : QString(); }
