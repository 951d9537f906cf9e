#pragma once
// Settings, data, the emergency file and logs live in the program's folder,
// so the folder must be writable by the users who run the program.  A
// program started where it is not says so once at start, naming the
// folder, instead of failing only when it first saves.
#include <QString>

// The warning for `folder` (the program's folder when empty); empty when
// the folder is writable.
QString FolderNotWritableText(const QString& folder = {});
// Shows that warning through the presenter, once per process; true when it
// was shown.
bool WarnWhenProgramFolderNotWritable(const QString& caption, const QString& folder = {});
