#pragma once
// Who holds a lock file (QLockFile), for taking over a lock that nobody
// live holds: an empty or garbled file, one written on another machine, or
// one whose process has ended.
#include <QString>

class QLockFile;

namespace LockHolder {

// True when the lock file names a process of this machine that still runs
// as this user and, when `programName` is given, runs that program (the
// file name of its executable).
bool Runs(const QLockFile& lock, const QString& programName = {});

// Tries to take `lock`; when its file is held by nothing that `Runs`
// (with `programName`) and `stillHeld` (when given) does not say otherwise,
// removes the file and tries once more.  True once the lock is held.
bool TakeOver(QLockFile& lock, const QString& programName = {}, bool (*stillHeld)() = nullptr);

}  // namespace LockHolder
