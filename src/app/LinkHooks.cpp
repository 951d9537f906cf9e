#include "app/LinkHooks.h"

#include "core/Measurement.h"
#include "core/Method.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"

WorkstationLinkHooks MakeLinkHooks(Instrument& instrument, Method& method, Measurement& measurement) {
  WorkstationLinkHooks hooks;
  Instrument* i = &instrument;
  Method* m = &method;
  Measurement* measured = &measurement;
  hooks.CreateLink = [i, m, measured] {
    TVtComm32& link = i->Link();
    link.SetContactTime(5000);  // ms the contact handshake tries
    link.SetPortA(m->SystemParams.Port);
    // Point collection asks the link whether the instrument is online.
    measured->LinkUpQuery = [i] { return i->Connected(); };
  };
  hooks.StartReceiveThread = [i] { i->StartReceiving(); };
  hooks.StopThreads = [i] { i->Stop(); };
  hooks.CloseAndFreeLink = [i, measured] {
    measured->LinkUpQuery = nullptr;
    i->Close();
  };
  return hooks;
}
