/*
 * Decides whether a value is newer than a noted moment by comparing counters, not times. Now
 * copies the link epoch and the frame and live-point counts; the getters compare that copy with
 * the present counts through Has or HasLivePoint and load the value only when the test passes. The
 * class stores no readings of its own, so each call looks at the instrument's state afresh.
 */
#include "link/FreshReadings.h"

#include "core/LiveAcquisition.h"
#include "link/Instrument.h"

FreshReadings::FreshReadings(const Instrument& instrument, const LiveAcquisition* live)
    : instrument_(instrument), live_(live) {}

ReadingMoment FreshReadings::Now() const {
  ReadingMoment m;
  // The epoch first: a reconnect that begins meanwhile makes the moment
  // older, never newer.
  m.epoch = instrument_.LinkEpoch();
  m.up = instrument_.Connected();
  for (int k = 0; k < 3; ++k)
    m.readbacks[k] = instrument_.Status().ReadbackFramesReceived[k].load(std::memory_order_acquire);
  m.livePoints = live_ ? live_->LivePointsMade() : 0;
  return m;
}

bool FreshReadings::SameLink(const ReadingMoment& since) const {
  // A moment noted while the link was down never passes, even when the epoch is still the same.
  return since.up && instrument_.Connected() &&
         instrument_.LinkEpoch() == since.epoch;
}

bool FreshReadings::ArrivedSince(ReadbackKind kind, const ReadingMoment& since) const {
  const int k = static_cast<int>(kind);
  // Counts compared by difference: they may wrap.
  const uint32_t now = instrument_.Status().ReadbackFramesReceived[k].load(std::memory_order_acquire);
  // The signed difference survives a wrap: from 0xFFFFFFFF to 1 it is 2, so two frames came. An
  // equal count gives 0, which means nothing new.
  return instrument_.Connected() && static_cast<int32_t>(now - since.readbacks[k]) > 0;
}

bool FreshReadings::LivePointArrivedSince(const ReadingMoment& since) const {
  // Without a live acquisition this is false, which also keeps LivePoint and SecondLivePoint from
  // using a null live_.
  return live_ && instrument_.Connected() && live_->LivePointsMade() > since.livePoints;
}

bool FreshReadings::Newer(ReadbackKind kind, const ReadingMoment& since) const {
  return SameLink(since) && ArrivedSince(kind, since);
}

bool FreshReadings::NewerLivePoint(const ReadingMoment& since) const {
  return SameLink(since) && LivePointArrivedSince(since);
}

bool FreshReadings::Has(ReadbackKind kind, const ReadingMoment& since, LinkSpan span) const {
  return span == LinkSpan::AnyLink ? ArrivedSince(kind, since) : Newer(kind, since);
}

std::optional<uint16_t> FreshReadings::HighVoltage(const ReadingMoment& since, LinkSpan span) const {
  // The count is tested before the value is loaded. The other way round, an old value could be
  // paired with the count of a newer frame.
  if (!Has(ReadbackKind::VoltageTemperatureGas, since, span)) return std::nullopt;
  return instrument_.Status().Readbacks.highVoltage_.load();
}

std::optional<uint16_t> FreshReadings::AtomizerTemperature(const ReadingMoment& since, LinkSpan span) const {
  if (!Has(ReadbackKind::VoltageTemperatureGas, since, span)) return std::nullopt;
  return instrument_.Status().Readbacks.atomizerTemperature_.load();
}

std::optional<std::array<uint16_t, 2>> FreshReadings::GasFlows(const ReadingMoment& since, LinkSpan span) const {
  if (!Has(ReadbackKind::VoltageTemperatureGas, since, span)) return std::nullopt;
  const ReadbackValues& v = instrument_.Status().Readbacks;
  return std::array<uint16_t, 2>{v.gasFlow_[0].load(), v.gasFlow_[1].load()};
}

std::optional<std::array<uint16_t, 2>> FreshReadings::LampCurrents(int channel, const ReadingMoment& since,
                                                                   LinkSpan span) const {
  // The range test must come first, since the channel indexes the arrays below and LampCurrentKind
  // takes any number but 2 as channel A or B.
  if (channel < 0 || channel > 2 || !Has(LampCurrentKind(channel), since, span)) return std::nullopt;
  const ReadbackValues& v = instrument_.Status().Readbacks;
  // Main currents lie at 0 to 2 and auxiliary ones at 3 to 5, so channel 1 reads elements 1 and 4.
  return std::array<uint16_t, 2>{v.lampCurrent_[channel].load(), v.lampCurrent_[3 + channel].load()};
}

bool FreshReadings::HasLivePoint(const ReadingMoment& since, LinkSpan span) const {
  return span == LinkSpan::AnyLink ? LivePointArrivedSince(since) : NewerLivePoint(since);
}

std::optional<DOUBLE_CHANNEL_DATA_STRUCT> FreshReadings::LivePoint(const ReadingMoment& since, LinkSpan span) const {
  if (!HasLivePoint(since, span)) return std::nullopt;
  return live_->LivePoint();
}

std::optional<DOUBLE_CHANNEL_DATA_STRUCT> FreshReadings::SecondLivePoint(const ReadingMoment& since,
                                                                         LinkSpan span) const {
  if (!HasLivePoint(since, span)) return std::nullopt;
  return live_->SecondLivePoint();
}
