#pragma once
// Where the document manager keeps its files: the program's own folder
// (never the working folder), the database beside the program and the
// backup folder below it; in another user's tree, their places in the
// user's own copy (TreeFiles.h), the database seeded from the tree's.
#include <QString>

// The folder of the running program, without a trailing separator.
QString GetProgramFolder();
// GetProgramFolder() + "/data.mdb", through WritablePath.
QString DatabaseFileName();
// GetProgramFolder() + "/file_backup/" (with the trailing separator),
// through WritablePath.
QString BackupFolder();
