// Qelto, the workstation of the atomic fluorescence spectrometer.
#include <memory>

#include "app/LinkHooks.h"
#include "app/ProgramClockHook.h"
#include "app/QuitAfterHook.h"
#include "app/ShownCpuHook.h"
#include "app/TestScript.h"
#include "foundation/Clock.h"
#include "foundation/TestHookPresenter.h"
#include "foundation/Presenter.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "shell/MainForm.h"
#include "shell/OperationLogSink.h"
#include "shell/WorkstationEntry.h"

int main(int argc, char* argv[]) {
  std::unique_ptr<TestHookPresenter> testPresenter(TestHookPresenter::FromEnvironment());
  if (testPresenter) SetPresenter(testPresenter.get());
  // The program's state: the method, the measurement with its sample lists
  // and the session, made before the start-up loads the settings into them,
  // and gone after the instrument (whose receive thread writes the live
  // data).
  Method method;
  Measurement measurement;
  Session session;
  // Every AddOperationLog text goes into "qelto.mdb" beside the program.
  InstallOperationLogSink(session);
  // The one instrument of the program: the start-up sets its line and starts
  // its receive thread, the shutdown stops and closes it; the main window
  // gets it by reference, as it gets the state.
  Instrument instrument(method, measurement, session);
  if (!StartProgramClockFromEnvironment(instrument)) {
    RemoveOperationLogSink();
    SetPresenter(nullptr);
    return 4;
  }
  WorkstationHooks hooks;
  hooks.Link = MakeLinkHooks(instrument, method, measurement);
  hooks.MainWindowShown = [&testPresenter, &instrument, &measurement, &session](TMainForm& window) {
    ApplyQuitAfterHook(session, window, testPresenter.get());
    ApplyShownCpuHook(window);
    TestScript::StartFromEnvironment(instrument, measurement, window, [&window] { return window.StartupDone(); },
                                     testPresenter.get());
  };
  const int code = RunWorkstation(instrument, method, measurement, session, argc, argv, hooks);
  Clock::SetSkipHook({});

  RemoveOperationLogSink();
  SetPresenter(nullptr);
  return code;
}
