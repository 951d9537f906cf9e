#include "shell/OperationLogSink.h"

#include <QDateTime>

#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "foundation/RunLog.h"

namespace {

QString WriteOperationLog(Session& session, const QString& text) {
  OperationLogDatabase log(OperationLogFileName());
  if (log.Add(QDateTime::currentDateTime(), session.CurrentUserInfo.GetName(), text)) return {};
  const QString why = QStringLiteral("the operation log %1 cannot be written: %2").arg(log.FileName(), log.LastError());
  RunLogText(QStringLiteral("Operation log not written: ") + log.LastError());
  return why;
}

}  // namespace

void InstallOperationLogSink(Session& session) {
  SetOperationLogSink([&session](const QString& text) { return WriteOperationLog(session, text); });
}

void RemoveOperationLogSink() { SetOperationLogSink({}); }
