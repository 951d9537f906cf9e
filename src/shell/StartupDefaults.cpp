// The start-up's ties to the connect dialog, the connect routines and the
// keep-alive thread of the program.
#include <QString>
#include <memory>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/Method.h"
#include "link/GasFlowApply.h"
#include "link/InstrumentConnect.h"
#include "setup/TASCInitForm.h"
#include "setup/TSetupForm.h"
#include "shell/TConnectForm.h"
#include "widgets/ModalDialogs.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"

StartupHooks DefaultStartupHooks(TMainForm& window, MainPages& pages, uint8_t& initDialogActive) {
  Instrument& instrument = window.GetInstrument();
  StartupHooks hooks;
  hooks.RunConnectDialog = [&window] {
    TConnectForm form(window.GetInstrument(), window.GetMethod(), window.GetMeasurement(), &window);
    form.exec();
  };
  hooks.ShowBottlePressure = [&instrument] { ShowBottlePressure(instrument); };
  hooks.RunInitDialog = [&window, &initDialogActive] {
    TASCInitForm form(window.GetInstrument(), window.GetMethod(), initDialogActive, &window);
    ShowModal(form);
  };
  hooks.InitInProgress = [&initDialogActive] { return initDialogActive != 0; };
  hooks.ApplyLampCurrents = [&pages] {
    return pages.SetupForm && pages.SetupForm->InstrumentSettingsTab().ApplyLampCurrents();
  };
  // The idle gas restore sends what the setup page's edits hold (this runs
  // on the GUI thread); without the page, the stored flows.
  hooks.ApplyGasFlows = [&window, &pages] {
    if (pages.SetupForm) return pages.SetupForm->InstrumentSettingsTab().ApplyGasFlows();
    const SAMPLING_PARAMS& sampling = window.GetMethod().SamplingParams;
    return ApplyGasFlowTexts(window.GetInstrument(), window.GetMethod(), QString::number(sampling.GasAmt),
                             QString::number(sampling.PBGasAmt));
  };
  hooks.MakeKeepAlive = [&window](const std::atomic<uint8_t>& liveShown) {
    return std::make_unique<TKeepAliveThread>(TKeepAliveThread::DefaultOperations(
        window.GetInstrument(), window.GetMethod(), window.GetMeasurement(), window.GetSession(), liveShown));
  };
  return hooks;
}
