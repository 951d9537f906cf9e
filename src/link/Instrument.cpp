#include "link/Instrument.h"


#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/CommandCodes.h"
#include "link/ReplyParser.h"
#include "link/TCommThread.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"

Instrument::Instrument(Method& method, Measurement& measurement, Session& session)
    : method_(method), measurement_(measurement), session_(session) {
  Build();
}

void Instrument::Build() {
  link_ = std::make_unique<TVtComm32>();
  link_->SetStatus(&status_);
  accessory_ = std::make_unique<TSAComm32>(link_.get());
  thread_ = std::make_unique<TCommThread>(method_, measurement_, session_, *link_, status_, true);
  // Runs after the parsers: the Status holds the frame's values already.
  thread_->Dispatcher().AddObserver([this](const LinkFrame& frame) { NoteFrame(frame); });
  thread_->SetConnectionObserver([this](bool connected) { NoteConnection(connected); });
  thread_->SetReconnectRequest([this] { emit ReconnectRequested(); });
}

Instrument::~Instrument() {
  Stop();
  Close();
  thread_.reset();
  accessory_.reset();
  link_.reset();  // joins the reply-timeout thread
}

bool Instrument::Connected() const { return link_->connected_.load(); }

void Instrument::StartReceiving() { thread_->Start(); }

void Instrument::Stop() { thread_->Stop(); }

void Instrument::Close() {
  link_->connected_ = false;
  link_->Close();
  NoteConnection(false);
}

void Instrument::NoteConnection(bool connected) {
  if (connectedTold_.exchange(connected) != connected) emit ConnectionChanged(connected);
}

void Instrument::NoteFrame(const LinkFrame& f) {
  switch (f[1]) {
    case kMainUnitAddress: {
      // The dispatcher's rule: data of replies with status 0 or 18 only.
      if ((f[3] != 0 && f[3] != StatusNotAvailable) || !ReplyParser::HasMainUnitData(f[2])) return;
      if (f[2] == Code(MainCommand::ReadLampInfo)) {
        const int channel = f[4] - 1;
        if (channel >= 0 && channel < LampInfoCount) {
          emit LampInfoChanged(channel);
        } else if (f[5] == LampItemElement && f[6] >= 1 && f[6] <= 11) {
          emit LampInfoChanged(0);  // an odd channel number's element goes to channel A
        }
        return;
      }
      emit StatusChanged();
      return;
    }
    case kAccessoryAddress:
      if (f[4] == 0) emit StatusChanged();
      return;
    case kStreamSource:
      if (f[2] == Code(StreamKind::LampCurrentsAB) || f[2] == Code(StreamKind::LampCurrentsC) ||
          f[2] == Code(StreamKind::VoltageTemperatureGas))
        emit StatusChanged();
      return;
    default:
      return;
  }
}
