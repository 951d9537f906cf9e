#include "DocumentFolders.h"

#include "foundation/Constants.h"
#include "foundation/TreeFiles.h"

QString GetProgramFolder() {
  QString folder = ProgramFolder();
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

QString DatabaseFileName() { return WritablePath(GetProgramFolder() + QStringLiteral("/data.mdb")); }

QString BackupFolder() { return WritablePath(GetProgramFolder() + QStringLiteral("/file_backup/")); }
