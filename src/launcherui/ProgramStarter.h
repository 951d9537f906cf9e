#pragma once
// Starting the programs the launcher hands over to (the workstation, the
// other programs of the launcher window, a new launcher at log-out): each in
// its own process, detached, in the given folder (empty: the current one).
// The outcome is not waited for.  Tests put their own starter in.
#include <QString>
#include <QStringList>
#include <functional>

using ProgramStarterFn =
    std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;

// Starts `program` with the starter in place; true when it was started.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& folder);
// Replaces the starter; an empty function restores StartDetachedProgram.
void SetProgramStarter(ProgramStarterFn starter);
// The starter of the real program; `pid` (when given) gets the new
// process's id, or 0.
bool StartDetachedProgram(const QString& program, const QStringList& arguments, const QString& folder,
                          qint64* pid = nullptr);
