// Dorvi, the launcher: users, login, and the start of the workstation or
// the launcher window.
#include <QApplication>
#include <memory>

#include "foundation/Presenter.h"
#include "foundation/SharedWorkers.h"
#include "foundation/TestHookPresenter.h"
#include "launcherui/DorviEntry.h"
#include "launcherui/DorviTestHooks.h"
#include "widgets/WidgetPresenter.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  EndSharedWorkersWithApplication();
  InstallWidgetPresenter();
  std::unique_ptr<TestHookPresenter> testPresenter(TestHookPresenter::FromEnvironment());
  if (testPresenter) SetPresenter(testPresenter.get());
  DorviHooks hooks;
  InstallDorviTestHooks(testPresenter.get(), hooks);
  const int code = RunDorvi(app.arguments().mid(1), hooks);
  SetPresenter(nullptr);
  return code;
}
