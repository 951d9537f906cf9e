#include "DocumentFolders.h"

#include "foundation/Constants.h"

QString GetProgramFolder() {
  QString folder = ProgramFolder();
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

QString DatabaseFileName() { return GetProgramFolder() + QStringLiteral("/data.mdb"); }

QString BackupFolder() { return GetProgramFolder() + QStringLiteral("/file_backup/"); }
