#pragma once
// Values from the instrument taken only when they came after a given
// moment.
//
// The instrument sends its read-backs about once a second and its live
// points all the time; the Status and the live acquisition keep only the
// last of them, and those stay there when the read-backs or the stream stop,
// or when the link dies.  So nothing that judges, shows or stores such a
// value reads it plain: it notes the moment its question was asked
// (Now(), right before or after its command) and asks for a value newer
// than that moment.  There is none, std::nullopt, when
//   - the link is down now (Instrument::Connected),
//   - the link went down and came up again since the moment (its epoch: the
//     contact handshakes so far, TVtComm32::ConnectCount), or
//   - no frame of the value's kind was received since the moment (the
//     read-back frames counted per kind, Status::ReadbackFramesReceived; the
//     live points counted by LiveAcquisition::LivePointsMade).
// A value given is that of the newest frame, which came after the moment.
//
//   const ReadingMoment asked = readings.Now();
//   ... command, settle ...
//   if (const auto hv = readings.HighVoltage(asked)) use(*hv); else "not tested (no new reading)";
//
// Any thread; the values are the receive thread's, read with acquire.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "foundation/Clock.h"

#include "core/SampleRecords.h"

class Instrument;
class LiveAcquisition;

// The kinds of read-back frame, as counted in Status::ReadbackFramesReceived.
enum class ReadbackKind : int {
  LampCurrentsAB = 0,         // main and auxiliary currents of A and B
  LampCurrentsC = 1,          // main and auxiliary current of C
  VoltageTemperatureGas = 2,  // high voltage, atomizer temperature, gas flows
};

// A moment of the link: its epoch, whether it was up, and the frames of
// each kind and the live points received until then.
struct ReadingMoment {
  uint32_t epoch = 0;
  bool up = false;
  uint32_t readbacks[3] = {};
  uint64_t livePoints = 0;
};

class FreshReadings {
 public:
  // `live`: the measurement's live acquisition the instrument's receive
  // thread fills (null: no live point is ever fresh).
  FreshReadings(const Instrument& instrument, const LiveAcquisition* live);

  ReadingMoment Now() const;
  // A frame of `kind` came after `since`, in the same epoch, and the link is
  // up now.
  bool Newer(ReadbackKind kind, const ReadingMoment& since) const;
  bool NewerLivePoint(const ReadingMoment& since) const;
  // A frame of `kind` (a live point) came after `since` and the link is up
  // now, whatever happened to the link in between: what a display asks
  // after the link was lost (the counts go on across reconnects, so such a
  // frame came over the new link).
  bool ArrivedSince(ReadbackKind kind, const ReadingMoment& since) const;
  bool LivePointArrivedSince(const ReadingMoment& since) const;

  // The values, each from a frame newer than `since`.  By default only
  // over the same link as `since` (what a check asks); with
  // LinkSpan::AnyLink a frame over a later link counts too (what a display,
  // or a counter spanning reconnects, asks).
  enum class LinkSpan { SameLink, AnyLink };
  // Negative high voltage (0.1 V), atomizer temperature (degrees).
  std::optional<uint16_t> HighVoltage(const ReadingMoment& since, LinkSpan span = LinkSpan::SameLink) const;
  std::optional<uint16_t> AtomizerTemperature(const ReadingMoment& since,
                                              LinkSpan span = LinkSpan::SameLink) const;
  // Gas flows: main, auxiliary (mL/min).
  std::optional<std::array<uint16_t, 2>> GasFlows(const ReadingMoment& since,
                                                  LinkSpan span = LinkSpan::SameLink) const;
  // Main and auxiliary current (0.1 mA) of channel 0..2.
  std::optional<std::array<uint16_t, 2>> LampCurrents(int channel, const ReadingMoment& since,
                                                      LinkSpan span = LinkSpan::SameLink) const;
  // The last live point (all three channels), and the floating-point
  // filter's shaped point made with it.
  std::optional<DOUBLE_CHANNEL_DATA_STRUCT> LivePoint(const ReadingMoment& since,
                                                      LinkSpan span = LinkSpan::SameLink) const;
  std::optional<DOUBLE_CHANNEL_DATA_STRUCT> SecondLivePoint(const ReadingMoment& since,
                                                            LinkSpan span = LinkSpan::SameLink) const;

  // The kind of frame that carries channel 0..2's lamp currents.
  static ReadbackKind LampCurrentKind(int channel) {
    return channel == 2 ? ReadbackKind::LampCurrentsC : ReadbackKind::LampCurrentsAB;
  }

 private:
  bool SameLink(const ReadingMoment& since) const;
  bool Has(ReadbackKind kind, const ReadingMoment& since, LinkSpan span) const;
  bool HasLivePoint(const ReadingMoment& since, LinkSpan span) const;

  const Instrument& instrument_;
  const LiveAcquisition* live_;
};

// The reading `get` gives (a FreshReadings value newer than a moment),
// waited for up to `waitMs` of program time in short slices when none has
// come yet; none when none came, or once `stop` says true.
//
//   const ReadingMoment moved = readings.Now();  // after the move's reply
//   if (const auto p = AwaitReading([&] { return readings.LivePoint(moved); }, 1000)) ...
template <class Get>
auto AwaitReading(const Get& get, int64_t waitMs, const std::function<bool()>& stop = {}) -> decltype(get()) {
  constexpr int64_t kSliceMs = 20;
  for (int64_t waited = 0;; waited += kSliceMs) {
    if (stop && stop()) return std::nullopt;
    if (auto value = get()) return value;
    if (waited >= waitMs) return std::nullopt;
    Clock::Delay(kSliceMs);
  }
}
