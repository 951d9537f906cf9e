#pragma once
// The backup copy of a catalogued document, from the name its row holds.
#include <QString>

// True for a bare file name: not empty, no separator, not "." or "..".
// A row written by another tool may hold anything; only a bare name is
// taken as a backup copy inside the backup folder.
bool IsBareFileName(const QString& name);
// The backup folder's path of `name`, or an empty string when the name is
// not a bare file name (the backup then counts as missing).
QString BackupPathOf(const QString& name);
