// Qelto, the workstation of the atomic fluorescence spectrometer.
#include <memory>

#include "app/LinkHooks.h"
#include "app/TestHookPresenter.h"
#include "core/Presenter.h"
#include "shell/WorkstationEntry.h"

int main(int argc, char* argv[]) {
  std::unique_ptr<TestHookPresenter> testPresenter(TestHookPresenter::FromEnvironment());
  if (testPresenter) SetPresenter(testPresenter.get());

  WorkstationHooks hooks;
  hooks.Link = MakeLinkHooks();
  hooks.MainWindowShown = [&testPresenter](TMainForm& window) { ApplyQuitAfterHook(window, testPresenter.get()); };
  const int code = RunWorkstation(argc, argv, hooks);

  SetPresenter(nullptr);
  return code;
}
