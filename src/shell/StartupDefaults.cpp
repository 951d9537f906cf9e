// The start-up's ties to the connect dialog, the connect routines and the
// keep-alive thread of the program.
#include <QString>
#include <memory>

#include "core/Globals.h"
#include "link/GasFlowApply.h"
#include "link/InstrumentConnect.h"
#include "shell/TConnectForm.h"
#include "shell/MainForm.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"

StartupHooks DefaultStartupHooks() {
  StartupHooks hooks;
  hooks.RunConnectDialog = [] {
    TConnectForm form(MainForm);
    form.exec();
  };
  hooks.ShowBottlePressure = [] { ShowBottlePressure(); };
  hooks.ApplyGasFlows = [] {
    return ApplyGasFlowTexts(QString::number(SamplingParams.GasAmt), QString::number(SamplingParams.PBGasAmt));
  };
  hooks.MakeKeepAlive = [] { return std::make_unique<TKeepAliveThread>(); };
  return hooks;
}
