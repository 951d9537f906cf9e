#include "link/Instrument.h"

#include <stdexcept>

#include "core/Globals.h"
#include "link/TCommThread.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"

namespace {
Instrument* g_current = nullptr;
}  // namespace

Instrument::Instrument() : status_(CurrentStatus) {
  if (g_current) throw std::logic_error("only one Instrument may exist at a time");
  RestartStatus();
  LinkMonitoring = false;  // the watchdog watches once a link check was answered
  link_ = std::make_unique<TVtComm32>();
  link_->SetStatus(&status_);
  accessory_ = std::make_unique<TSAComm32>(link_.get());
  thread_ = std::make_unique<TCommThread>(*link_, status_, true);
  g_current = this;
  Comm = link_.get();
  SAComm = accessory_.get();
  CommThread = thread_.get();
}

Instrument::~Instrument() {
  Stop();
  Close();
  if (g_current == this) {
    g_current = nullptr;
    CommThread = nullptr;
    SAComm = nullptr;
    Comm = nullptr;
  }
  thread_.reset();
  accessory_.reset();
  link_.reset();  // joins the reply-timeout thread
  // What this instrument reported goes with it: without an Instrument the
  // status names hold their start values.
  RestartStatus();
}

Instrument* Instrument::Current() { return g_current; }

TVtComm32* LinkOf(Instrument* instrument) { return instrument ? &instrument->Link() : Comm; }
TSAComm32* AccessoryOf(Instrument* instrument) { return instrument ? &instrument->Accessory() : SAComm; }

bool ConnectedOf(Instrument* instrument) {
  const Instrument* i = instrument ? instrument : g_current;
  return i && i->Connected();
}

bool Instrument::Connected() const { return link_->Connected.load(); }

void Instrument::StartReceiving() { thread_->Start(); }

void Instrument::Stop() { thread_->Stop(); }

void Instrument::Close() {
  link_->Connected = false;
  link_->Close();
}
