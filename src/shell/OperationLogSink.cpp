/*
 * Turns each operation text into a database row with the current time and the user's name. The
 * name is read from the session at each write, so a later login needs no new installation. The
 * database object lives for one text only.
 */
#include "shell/OperationLogSink.h"

#include <QDateTime>

#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "foundation/RunLog.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"

namespace {

QString WriteOperationLog(Session& session, const QString& text) {
  const QString file = OperationLogFileName();
  // A file planted in the station is refused and named once.
  const QString refused = StationFile::CheckDatabase(file);
  if (!refused.isEmpty()) ReportFileProblemOnce(QStringLiteral("The operation log %1 cannot be written: %2.").arg(file, refused));
  OperationLogDatabase log(file);
  // An empty string tells the caller that the row was written; otherwise the text is the reason.
  if (log.Add(QDateTime::currentDateTime(), session.CurrentUserInfo.GetName(), text)) return {};
  RunLogText(QStringLiteral("Operation log not written: ") + log.LastError());
  return QStringLiteral("the operation log %1 cannot be written: %2").arg(file, log.LastError());
}

}  // namespace

void InstallOperationLogSink(Session& session) {
  SetOperationLogSink([&session](const QString& text) { return WriteOperationLog(session, text); });
}

void RemoveOperationLogSink() { SetOperationLogSink({}); }
