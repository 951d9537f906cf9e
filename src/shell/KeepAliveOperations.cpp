// The keep-alive thread's default work: the Instrument's link, the connect
// routines' polls and the lamp information of the replies.
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "link/FreshReadings.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/ReplyParser.h"
#include "link/TVtComm32.h"
#include "shell/TKeepAliveThread.h"

namespace {

// The lamp-information polls run with three tries; true when the instrument
// confirmed.  A poll refused because the link is busy is skipped (the thread
// tries again at its next round).
constexpr ExchangeTries kPollTries{.seconds = 3, .tries = 3};

}  // namespace

TKeepAliveThread::Operations TKeepAliveThread::DefaultOperations(Instrument& instrument, Method& method,
                                                                 Measurement& measurement, Session& session,
                                                                 const std::atomic<uint8_t>& liveShown) {
  Operations ops;
  ops.Connected = [&instrument] { return instrument.Connected(); };
  ops.Busy = [&measurement, &session, &liveShown] {
    // A close deciding counts as busy: its stop is the last thing the
    // instrument hears, and if the program goes on the periods are booked then.
    return liveShown.load() != 0 || measurement.Measuring.load() != 0 || measurement.Live().ReadingOn() ||
           measurement.Live().RealTimeScan() || measurement.KeepAlivePaused.load() != 0 ||
           session.ExitRequested.load();
  };
  // Between its exchanges the poll asks again: a close or an operation that
  // began meanwhile hears nothing more of it.
  ops.Poll = [&instrument, busy = ops.Busy] {
    ShowBottlePressure(instrument);
    if (!busy()) RefreshLiquidLevels(instrument, busy);
  };
  ops.Channels = [&method] {
    // The GUI thread changes the configuration (an atomic member).
    return ChannelsOfConfig(method.ChannelParams.ChannelConfig);
  };
  ops.ReadUsedTime = [&instrument](int channel) {
    // An aborted exchange is no answer: no used time was read then.
    return instrument.Link()
        .Exchange([channel](LinkCommands& c) { return c.ReadLampInfo(channel + 1, kLampUsedTimeItem); },
                  kPollTries)
        .Done();
  };
  ops.WriteUsedTime = [&instrument](int channel, uint16_t value) {
    return instrument.Link()
        .Exchange(
            [channel, value](LinkCommands& c) {
              // The used time travels as the item's first value (d2-d3).
              return c.WriteLampInfo(channel + 1, kLampUsedTimeItem, value, 0, 0);
            },
            kPollTries)
        .Done();
  };
  ops.UsedTime = [&instrument](int channel) {
    return (channel >= 0 && channel < LampInfoCount) ? instrument.Status().LampInfo[channel].UsedTime.load() : 0.0;
  };
  ops.AbortExchange = [&instrument] { instrument.Link().Abort(); };
  // Each channel's read-back is taken from a frame received since the
  // channel's last booking (over whatever link: the period spans
  // reconnects), so a lamp whose read-backs stopped is not booked on an old
  // current.  Only the keep-alive thread uses the moments.
  auto booked = std::make_shared<std::array<ReadingMoment, 3>>();
  const FreshReadings readings(instrument, &measurement.Live());
  booked->fill(readings.Now());
  ops.MainCurrentReadback = [readings, booked](int channel) -> std::optional<double> {
    if (channel < 0 || channel > 2) return std::nullopt;
    const ReadingMoment now = readings.Now();
    const auto currents = readings.LampCurrents(channel, (*booked)[channel], FreshReadings::LinkSpan::AnyLink);
    if (!currents) return std::nullopt;
    (*booked)[channel] = now;
    return double((*currents)[0]);
  };
  return ops;
}
