#include "app/LinkHooks.h"

#include "core/LiveRing.h"
#include "core/Method.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"

GlobalsLinkHooks MakeLinkHooks(Instrument& instrument, Method& method) {
  GlobalsLinkHooks hooks;
  Instrument* i = &instrument;
  Method* m = &method;
  hooks.CreateLink = [i, m] {
    TVtComm32& link = i->Link();
    link.ContactTime = 5000;  // ms the contact handshake tries
    link.SetPortA(m->SystemParams.Port);
    // Point collection asks the link whether the instrument is online.
    SetLinkConnectedQuery([i] { return i->Connected(); });
  };
  hooks.StartReceiveThread = [i] { i->StartReceiving(); };
  hooks.StopThreads = [i] { i->Stop(); };
  hooks.CloseAndFreeLink = [i] {
    SetLinkConnectedQuery({});
    i->Close();
  };
  return hooks;
}
