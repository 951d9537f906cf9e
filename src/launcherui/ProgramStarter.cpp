/*
 * Starts detached programs through one replaceable function kept for the whole process, with
 * QProcess as the default.
 */
#include "launcherui/ProgramStarter.h"

#include <QProcess>

namespace {
ProgramStarterFn& StarterInPlace() {
  // Made on first use and empty until set, which StartProgram takes as the sign to use the
  // default.
  static ProgramStarterFn starter;
  return starter;
}
}  // namespace

bool StartDetachedProgram(const QString& program, const QStringList& arguments, const QString& folder, qint64* pid) {
  qint64 started = 0;
  const bool ok = QProcess::startDetached(program, arguments, folder, &started);
  // Callers that pass a pid never see a leftover value after a failed start.
  if (pid) *pid = ok ? started : 0;
  return ok;
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& folder) {
  const ProgramStarterFn& starter = StarterInPlace();
  if (starter) return starter(program, arguments, folder);
  return StartDetachedProgram(program, arguments, folder);
}

void SetProgramStarter(ProgramStarterFn starter) { StarterInPlace() = std::move(starter); }
