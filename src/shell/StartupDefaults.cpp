// The start-up's ties to the connect dialog, the connect routines and the
// keep-alive thread of the program.
#include <QString>
#include <memory>

#include "core/Globals.h"
#include "link/GasFlowApply.h"
#include "link/InstrumentConnect.h"
#include "setup/TASCInitForm.h"
#include "setup/TSetupForm.h"
#include "shell/TConnectForm.h"
#include "widgets/ModalDialogs.h"
#include "shell/MainForm.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"

StartupHooks DefaultStartupHooks(Instrument& instrument) {
  StartupHooks hooks;
  hooks.RunConnectDialog = [&instrument] {
    TConnectForm form(instrument, MainForm);
    form.exec();
  };
  hooks.ShowBottlePressure = [&instrument] { ShowBottlePressure(instrument); };
  hooks.RunInitDialog = [] {
    TASCInitForm form(MainForm->GetInstrument(), MainForm);
    ShowModal(form);
  };
  hooks.InitInProgress = [] { return InitDialogActive != 0; };
  hooks.ApplyLampCurrents = [] { return SetupForm && SetupForm->ApplyLampCurrents(); };
  // The idle gas restore sends what the setup page's edits hold (this runs
  // on the GUI thread); without the page, the stored flows.
  hooks.ApplyGasFlows = [&instrument] {
    if (SetupForm) return SetupForm->ApplyGasFlows();
    return ApplyGasFlowTexts(instrument, QString::number(SamplingParams.GasAmt),
                             QString::number(SamplingParams.PBGasAmt));
  };
  hooks.MakeKeepAlive = [&instrument] {
    return std::make_unique<TKeepAliveThread>(TKeepAliveThread::DefaultOperations(instrument));
  };
  return hooks;
}
