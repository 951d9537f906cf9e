#include "app/QuitAfterHook.h"

#include <QTimer>

#include "core/Session.h"
#include "foundation/TestHookPresenter.h"
#include "shell/MainForm.h"

void ApplyQuitAfterHook(Session& session, TMainForm& window, TestHookPresenter* log) {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("QELTO_QUIT_AFTER_MS", &ok);
  if (!ok) return;
  if (log) {
    log->AppendLine(QStringLiteral("state\tuser=%1\trights=%2\tdebug=%3\tlauncher=%4")
                        .arg(session.CurrentUserInfo.GetName())
                        .arg(session.CurrentUserInfo.Rights, 0, 16)
                        .arg(session.IsDebugMode() ? 1 : 0)
                        .arg(session.LauncherPath));
  }
  QTimer::singleShot(ms, &window, [&window] { window.close(); });
}
