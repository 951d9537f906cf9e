#pragma once
// Where the document manager keeps its files: the program's own folder
// (never the working folder), the database beside the program and the
// backup folder below it.
#include <QString>

// The folder of the running program, without a trailing separator.
QString GetProgramFolder();
// GetProgramFolder() + "/data.mdb".
QString DatabaseFileName();
// GetProgramFolder() + "/file_backup/" (with the trailing separator).
QString BackupFolder();
