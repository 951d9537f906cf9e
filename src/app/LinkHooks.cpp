#include "app/LinkHooks.h"

#include "core/Globals.h"
#include "core/LiveRing.h"
#include "link/FrameDispatcher.h"
#include "link/TCommThread.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"

GlobalsLinkHooks MakeLinkHooks() {
  GlobalsLinkHooks hooks;
  hooks.CreateLink = [] {
    Comm = new TVtComm32();
    Comm->ContactTime = 5000;  // ms the contact handshake tries
    Comm->SetPortA(SystemParams.Port);
    // Point collection asks the link whether the instrument is online.
    SetLinkConnectedQuery([] { return Comm && Comm->Connected.load(); });
  };
  hooks.StartReceiveThread = [] {
    if (!Comm) return;
    CommThread = new TCommThread(*Comm, true);
    RegisterReplyParsers(CommThread->Dispatcher());
    CommThread->Start();
  };
  hooks.CreateAccessoryLink = [] { SAComm = new TSAComm32(Comm); };
  hooks.StopThreads = [] {
    if (!CommThread) return;
    CommThread->Stop();
    delete CommThread;
    CommThread = nullptr;
  };
  hooks.FreeAccessoryLink = [] {
    delete SAComm;
    SAComm = nullptr;
  };
  hooks.CloseAndFreeLink = [] {
    if (!Comm) return;
    SetLinkConnectedQuery({});
    Comm->Close();
    delete Comm;
    Comm = nullptr;
  };
  return hooks;
}
