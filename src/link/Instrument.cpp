/*
 * Owns the link, the accessory link and the receive thread, and turns what arrives on them into
 * signals. Build wires them together, with NoteFrame as an observer of the dispatcher. NoteFrame
 * picks the frames that can alter what is shown, and NoteShownStatus compares a snapshot of the
 * Status with the last one told, so that repeated equal read-backs raise no signal. Connection
 * changes are filtered in the same way by NoteConnection.
 */
#include "link/Instrument.h"


#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/CommandCodes.h"
#include "link/FreshReadings.h"
#include "link/ReplyParser.h"
#include "link/TCommThread.h"
#include "link/TSAComm32.h"
#include "link/TVtComm32.h"

// What the status rows show of the Status and the Measurement, as last told.
struct Instrument::ShownValues {
  uint16_t lampCurrents[6] = {};
  uint16_t highVoltage = 0;
  uint16_t temperature = 0;
  uint16_t gasFlows[2] = {};
  uint16_t levels = 0;  // one bit per liquid-level flag
  float livePoint[3] = {};
  // False only in the initial snapshot, so the first comparison differs and is told even when all
  // values are zero.
  bool told = false;

  bool operator==(const ShownValues&) const = default;

  // The read-back values and the level flags; the live point is the
  // caller's (NoteShownStatus).
  static ShownValues Of(const ::Status& status) {
    ShownValues v;
    const ReadbackValues& r = status.Readbacks;
    for (int i = 0; i < 6; ++i) v.lampCurrents[i] = r.lampCurrent_[i].load();
    v.highVoltage = r.highVoltage_.load();
    v.temperature = r.atomizerTemperature_.load();
    for (int i = 0; i < 2; ++i) v.gasFlows[i] = r.gasFlow_[i].load();
    const LEVEL_FLAGS& f = status.LevelFlags;
    const std::atomic<bool>* flags[] = {&f.WaterAbnormal,           &f.CarrierAbnormal,         &f.ReducerAbnormal,
                                        &f.OxidantAbnormal,         &f.SecondCarrierAbnormal,   &f.FirstWasteAbnormal,
                                        &f.SecondWasteAbnormal,     &f.InjectorCarrierAbnormal, &f.InjectorWasteAbnormal};
    // Flag i sets bit i: water and oxidant abnormal together give 1 + 8 = 9.
    for (int i = 0; i < 9; ++i)
      if (flags[i]->load()) v.levels |= uint16_t(1u << i);
    v.told = true;
    return v;
  }
};

Instrument::Instrument(Method& method, Measurement& measurement, Session& session)
    : method_(method), measurement_(measurement), session_(session) {
  Build();
}

// The order matters: the accessory link and the thread are given the link, so it must exist first,
// and the observers must be in place before StartReceiving.
void Instrument::Build() {
  shownTold_ = std::make_unique<ShownValues>();
  link_ = std::make_unique<TVtComm32>();
  link_->SetStatus(&status_);
  accessory_ = std::make_unique<TSAComm32>(link_.get());
  thread_ = std::make_unique<TCommThread>(method_, measurement_, session_, *link_, status_, true);
  // Runs after the parsers: the Status holds the frame's values already.
  thread_->Dispatcher().AddObserver([this](const LinkFrame& frame) { NoteFrame(frame); });
  thread_->SetConnectionObserver([this](bool connected) { NoteConnection(connected); });
  thread_->SetReconnectRequest([this] { emit ReconnectRequested(); });
}

// The receive thread is stopped before the link it uses is closed, and the objects then go in the
// reverse order of Build, so none outlives the link it was given.
Instrument::~Instrument() {
  Stop();
  Close();
  thread_.reset();
  accessory_.reset();
  link_.reset();
}

bool Instrument::Connected() const { return link_->connected_.load(); }

uint32_t Instrument::LinkEpoch() const { return link_->ConnectCount(); }

void Instrument::StartReceiving() { thread_->Start(); }

void Instrument::Stop() { thread_->Stop(); }

void Instrument::Close() {
  link_->connected_ = false;
  link_->Close();
  NoteConnection(false);
}

void Instrument::SetInstrumentGeneration(uint8_t generation) { status_.InstrumentGeneration = generation; }

void Instrument::SetDetectedChannelMode(int32_t mode) { status_.DetectedChannelMode = mode; }

void Instrument::SetFlowPathPresent(bool present) {
  const uint8_t value = present ? 1 : 0;
  // The exchange stores and compares in one step, so when two threads set the same new value only
  // one of them emits.
  if (status_.InstrumentStatus.FlowPathPresent.exchange(value) != value) emit ShownStatusChanged();
}

void Instrument::SetGasPresent(bool present) { status_.InstrumentStatus.GasPresent = present ? 1 : 0; }

void Instrument::NoteShownStatus() {
  ShownValues now = ShownValues::Of(status_);
  // The live point is looked at only when one came since the last look:
  // the last one of a stream that stopped is no change to tell.
  const FreshReadings readings(*this, &measurement_.Live());
  // Noted before the point is read: a point arriving in between counts as new again at the next
  // look instead of being missed.
  const ReadingMoment look = readings.Now();
  const auto point = readings.SecondLivePoint(shownLook_, FreshReadings::LinkSpan::AnyLink);
  // Without a new point the last told values are copied, so the live point cannot make the
  // comparison below differ.
  for (int ch = 0; ch < 3; ++ch) now.livePoint[ch] = point ? point->Get(ch) : shownTold_->livePoint[ch];
  shownLook_ = look;
  if (now == *shownTold_) return;
  *shownTold_ = now;
  emit ShownStatusChanged();
}

bool Instrument::TakeNewPressureText(const QString& text) {
  IConnectHost* host = connectHost_.load();
  std::lock_guard lock(pressureMutex_);
  // The host is compared as well as the text, so a new host gets the text even when it is
  // unchanged. A true result has already recorded the text as shown, and the next call with the
  // same pair returns false.
  if (host == pressureHost_ && text == pressureShown_) return false;
  pressureHost_ = host;
  pressureShown_ = text;
  return true;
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
        // The channel byte counts from 1, so 1 becomes channel 0, and a byte of 0 becomes -1 and
        // fails the range test.
        const int channel = f[4] - 1;
        if (channel >= 0 && channel < LampInfoCount) {
          emit LampInfoChanged(channel);
        } else if (f[5] == LampItemElement && f[6] >= 1 && f[6] <= 11) {
          emit LampInfoChanged(0);  // an odd channel number's element goes to channel A
        }
        // Lamp info is no part of ShownValues, so the snapshot need not be compared.
        return;
      }
      NoteShownStatus();
      return;
    }
    case kStreamSource:
      // Other stream kinds are passed over, so a new live point is told only with the next
      // read-back or main-unit data reply, not at the pace of the live stream.
      if (f[2] == Code(StreamKind::LampCurrentsAB) || f[2] == Code(StreamKind::LampCurrentsC) ||
          f[2] == Code(StreamKind::VoltageTemperatureGas))
        NoteShownStatus();
      return;
    default:
      return;
  }
}
