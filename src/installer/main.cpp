// Brimtallow, the control installer.  Windowless: it shows only the boxes of
// a failed registration.  Exit code 1 after "-u", "-i" or "-r", else 0 (also
// when an error escapes).
#include <QApplication>
#include <exception>
#include <memory>

#include "foundation/Presenter.h"
#include "foundation/SharedWorkers.h"
#include "foundation/TestHookPresenter.h"
#include "installer/ControlInstaller.h"
#include "widgets/WidgetPresenter.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  EndSharedWorkersWithApplication();
  InstallWidgetPresenter();
  std::unique_ptr<TestHookPresenter> testPresenter(TestHookPresenter::FromEnvironment());
  if (testPresenter) SetPresenter(testPresenter.get());
  int code = 0;
  try {
    code = RunInstaller(app.arguments().mid(1), ControlLibraryPath());
  } catch (const std::exception&) {
    PresentMessage(QString(), QStringLiteral("Error"), MB_OK | MB_ICONSTOP);
    code = 0;
  }
  SetPresenter(nullptr);
  return code;
}
