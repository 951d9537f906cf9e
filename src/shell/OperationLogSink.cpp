#include "shell/OperationLogSink.h"

#include <QDateTime>

#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "foundation/RunLog.h"

namespace {

void WriteOperationLog(Session& session, const QString& text) {
  OperationLogDatabase log(OperationLogFileName());
  if (!log.Add(QDateTime::currentDateTime(), session.CurrentUserInfo.GetName(), text))
    RunLogText(QStringLiteral("Operation log not written: ") + log.LastError());
}

}  // namespace

void InstallOperationLogSink(Session& session) {
  SetOperationLogSink([&session](const QString& text) { WriteOperationLog(session, text); });
}

void RemoveOperationLogSink() { SetOperationLogSink({}); }
