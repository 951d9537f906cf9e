#include "app/QuitAfterHook.h"

#include <QTimer>

#include "core/Globals.h"
#include "foundation/TestHookPresenter.h"
#include "shell/MainForm.h"

void ApplyQuitAfterHook(TMainForm& window, TestHookPresenter* log) {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("QELTO_QUIT_AFTER_MS", &ok);
  if (!ok) return;
  if (log) {
    log->AppendLine(QStringLiteral("state\tuser=%1\trights=%2\tdebug=%3\tlauncher=%4")
                        .arg(CurrentUserInfo.GetName())
                        .arg(CurrentUserInfo.Rights, 0, 16)
                        .arg(IsDebugMode() ? 1 : 0)
                        .arg(LauncherPath));
  }
  QTimer::singleShot(ms, &window, [&window] { window.close(); });
}
