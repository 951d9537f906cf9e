#include "shell/OperationLogSink.h"

#include <QDateTime>

#include "core/Globals.h"
#include "core/WindowRoutines.h"
#include "platform/OperationLogDatabase.h"
#include "service/OperationLogFile.h"
#include "shell/RunLog.h"

void InstallOperationLogSink() {
  SetOperationLogSink([](const QString& text) {
    OperationLogDatabase log(OperationLogFileName());
    if (!log.Add(QDateTime::currentDateTime(), CurrentUserInfo.GetName(), text))
      RunLogText(QStringLiteral("Operation log not written: ") + log.LastError());
  });
}

void RemoveOperationLogSink() { SetOperationLogSink({}); }
