#include "app/LinkHooks.h"

#include "core/Globals.h"
#include "link/FrameDispatcher.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"

GlobalsLinkHooks MakeLinkHooks() {
  GlobalsLinkHooks hooks;
  hooks.CreateLink = [] {
    Comm = new TVtComm32();
    Comm->SetPortA(SystemParams.Port);
  };
  hooks.StartReceiveThread = [] {
    if (!Comm) return;
    CommThread = new TCommThread(*Comm, true);
    RegisterReplyParsers(CommThread->Dispatcher());
    CommThread->Start();
  };
  // The speciation accessory's link object is added here once it exists.
  hooks.CreateAccessoryLink = [] {};
  hooks.StopThreads = [] {
    if (!CommThread) return;
    CommThread->Stop();
    delete CommThread;
    CommThread = nullptr;
  };
  hooks.FreeAccessoryLink = [] {};
  hooks.CloseAndFreeLink = [] {
    if (!Comm) return;
    Comm->Close();
    delete Comm;
    Comm = nullptr;
  };
  return hooks;
}
