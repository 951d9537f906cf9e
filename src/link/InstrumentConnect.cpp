#include "link/InstrumentConnect.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>

#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "link/ConnectHost.h"
#include "link/FreshReadings.h"
#include "link/Instrument.h"
#include "foundation/LogCategories.h"
#include "link/ReplyParser.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"

// The connect routines write what they probed into the instrument's Status.
class InstrumentStatusWriter {
 public:
  static Status& Of(Instrument& instrument) { return instrument.WritableStatus(); }
};

namespace {

constexpr char kFlowSystemFailedText[] =
    "Flow path system connection failed!";                         // _ExceptionFlowSysStr
constexpr char kGasSystemFailedText[] = "Gas connection failed!";  // _ExceptionGasSysStr
constexpr char kNeedleResetFailedText[] =
    "Needle reset command sending failed!";                     // _ExceptionResetPointStr
constexpr char kPressureFormat[] = "Bottle Pressure:%.1f KPa";  // _PressStr

constexpr int kElementNone = 11;

void SetElement(Method& method, int channel, uint16_t element) {
  method.ChannelParams.Element[channel] = element;
}

void SetChannelConfig(Method& method, uint16_t config) {
  method.ChannelParams.ChannelConfig = config;
}

void NewMeasurement(Instrument& instrument) {
  if (IConnectHost* host = instrument.ConnectHost()) host->NewMeasurement();
}

int32_t TruncTenth(uint16_t raw) { return static_cast<int32_t>(raw * 0.1); }

}  // namespace

void SetOfflineState(Instrument& instrument, Method& method, const Measurement& measurement) {
  method.SystemParams.InjectorSensorFlag = 1;
  // Measured rows stay, with the channels they were measured on: the
  // analyst saves, prints or reconnects; only New, Open or Exit drop them.
  if (measurement.HoldsResults()) {
    qCInfo(lcLink) << "offline with measured rows: the measurement is kept";
    return;
  }
  SetChannelConfig(method, 0);
  SetElement(method, 0, kElementNone);
  NewMeasurement(instrument);
}

bool ReconnectInstrument(Instrument& instrument, Method& method, Measurement& measurement, bool showPortMessage) {
  instrument.Link().connected_ = false;
  // The channels are found again from the lamps that answer; over measured
  // rows they stay the run's, and the connect compares them with the lamps.
  if (!measurement.HoldsResults()) {
    SetChannelConfig(method, 0);
    for (int channel = 0; channel < 3; ++channel) SetElement(method, channel, kElementNone);
  }
  return ConnectInstrument(instrument, method, measurement, showPortMessage);
}

QString ChannelsText(const CHANNEL_PARAMS& channels) {
  static constexpr int kMask[7] = {1, 2, 4, 3, 5, 6, 7};
  const int config = channels.ChannelConfig;
  if (config < 0 || config > 6) return QStringLiteral("none");
  QStringList parts;
  for (int channel = 0; channel < 3; ++channel) {
    if (!(kMask[config] & (1 << channel))) continue;
    const int element = channels.Element[channel];
    const QString symbol = element >= 0 && element < 11 ? QString::fromLatin1(ElementSymbols[element]) : QString();
    parts << QString(QChar(u'A' + channel)) + (symbol.isEmpty() ? QString() : QStringLiteral(" ") + symbol);
  }
  return parts.join(QStringLiteral(", "));
}

bool SameChannels(const CHANNEL_PARAMS& run, const CHANNEL_PARAMS& reported) {
  if (run.ChannelConfig != reported.ChannelConfig) return false;
  static constexpr int kMask[7] = {1, 2, 4, 3, 5, 6, 7};
  const int config = run.ChannelConfig;
  if (config < 0 || config > 6) return true;
  for (int channel = 0; channel < 3; ++channel)
    if ((kMask[config] & (1 << channel)) && run.Element[channel] != reported.Element[channel]) return false;
  return true;
}

void TakeReportedChannels(Instrument& instrument, Method& method) {
  std::optional<CHANNEL_PARAMS>& held = instrument.ReportedChannelsHeldBack();
  if (!held) return;
  method.ChannelParams.ChannelConfig = held->ChannelConfig.load();
  for (int channel = 0; channel < 3; ++channel) method.ChannelParams.Element[channel] = held->Element[channel];
  instrument.SetDetectedChannelMode(held->ChannelConfig.load());
  held.reset();
  qCInfo(lcLink) << "the channels the instrument reported are the method's now";
}

bool ProbeFlowPath(Instrument& instrument) {
  const bool ok =
      instrument.Link().Exchange([](LinkCommands& c) { return c.CheckFlowPath(2); }, {.seconds = 3, .tries = 2}).Done();
  instrument.SetFlowPathPresent(ok);
  if (!ok) ShowError(QString::fromUtf8(kFlowSystemFailedText));
  return ok;
}

bool ProbeGasSystem(Instrument& instrument) {
  const bool ok = instrument.Link()
                      .Exchange([](LinkCommands& c) { return c.SetGasFlows(0, 0); },
                                {.seconds = 3, .tries = 2, .again = 1, .pauseMs = 100})
                      .Done();
  instrument.SetGasPresent(ok);
  if (!ok) ShowError(QString::fromUtf8(kGasSystemFailedText));
  return ok;
}

bool ConnectInstrument(Instrument& instrument, Method& method, Measurement& measurement, bool showPortMessage) {
  TVtComm32& link = instrument.Link();
  const Status& status = instrument.Status();
  SYSTEM_PARAMS& system = method.SystemParams;
  qCDebug(lcLink).noquote() << "connecting to the instrument on" << system.Port;
  // A connect over measured rows keeps the run: its rows, its emergency
  // copy and the method they were measured with (channels, elements, lamp
  // settings).  Only New, Open or Exit, each asking first, drop them.
  const bool keepRun = measurement.HoldsResults();
  const CHANNEL_PARAMS runChannels = method.ChannelParams;
  const LAMP_PARAMS runLamps = method.LampParams;
  link.connected_ = false;
  // The watchdog watches the new line only once it answered a link check:
  // left on from an earlier connection it would take the contact attempts
  // on a silent port for a lost link and ask to reconnect or exit.
  instrument.Thread().SuspendLinkWatch();
  link.SetActive(false);
  link.SetPortA(system.Port);

  if (!link.Open()) {
    if (showPortMessage) ShowMessageByCode(11, system.Port);
    SetOfflineState(instrument, method, measurement);
    return false;
  }
  link.SetWaitComm();
  measurement.Live().RestartRing();
  // Read-backs received from here on come from this connection.
  const FreshReadings readings(instrument, nullptr);
  const ReadingMoment opened = readings.Now();

  if (link.Contact() == 1) {
    Clock::Delay(1000);
    ShowMessageByCode(12);
    SetOfflineState(instrument, method, measurement);
    return false;
  }

  ProbeFlowPath(instrument);
  ProbeGasSystem(instrument);

  system.InjectorSensorFlag = status.InstrumentStatus.InjectorSensorsPresent.load();

  link.connected_ = true;
  // The method takes the instrument's values only from read-backs of this
  // connection; a kind that did not arrive yet leaves the method's values
  // (zeros or an earlier instrument's values are no reading).  Any link
  // after `opened`: the contact handshake, which began this one, came later.
  LAMP_PARAMS& lamps = method.LampParams;
  constexpr auto kThisLink = FreshReadings::LinkSpan::AnyLink;
  if (const auto hv = readings.HighVoltage(opened, kThisLink)) lamps.HV = TruncTenth(*hv);
  for (int i = 0; i < 3; ++i) {
    if (const auto currents = readings.LampCurrents(i, opened, kThisLink)) {
      lamps.MainCurrent[i] = TruncTenth((*currents)[0]);
      lamps.AuxCurrent[i] = TruncTenth((*currents)[1]);
    }
  }
  // What the lamps report is read on its own, also over a kept run.
  if (keepRun)
    for (int channel = 0; channel < 3; ++channel) SetElement(method, channel, kElementNone);
  int mode = DetectChannelMode(instrument, method);
  if (mode < 0) mode = 255;
  SetChannelConfig(method, static_cast<uint16_t>(mode));

  if (keepRun) {
    // The measured rows stay with the method they were measured with; the
    // instrument's channels wait for the next new measurement.
    CHANNEL_PARAMS reported = method.ChannelParams;
    method.ChannelParams = runChannels;
    method.LampParams = runLamps;
    instrument.SetDetectedChannelMode(runChannels.ChannelConfig.load());
    // The instrument may have lost every setting (switched off, restarted):
    // nothing is measured until the run's method was sent and taken again.
    instrument.SetRunMethodUnconfirmed(true);
    if (SameChannels(runChannels, reported)) {
      instrument.ReportedChannelsHeldBack().reset();
      qCInfo(lcLink) << "connected over measured rows: the measurement is kept";
    } else {
      instrument.ReportedChannelsHeldBack() = reported;
      qCInfo(lcLink) << "connected over measured rows on other channels: the measurement is kept";
      ShowInfo(ChannelsDifferText(ChannelsText(reported), ChannelsText(runChannels)));
    }
    return true;
  }
  instrument.ReportedChannelsHeldBack().reset();
  instrument.SetDetectedChannelMode(mode);

  NewMeasurement(instrument);
  return true;
}

QString ChannelsDifferText(const QString& reported, const QString& run) {
  return QStringLiteral(
             "The instrument now reports the channels %1; the measured rows were measured on %2.\n"
             "The rows stay on their channels: save them, then choose New to measure on the instrument's "
             "channels (or Open, or Exit).")
      .arg(reported, run);
}

int ChannelModeOf(bool a, bool b, bool c) {
  const int mask = (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0);
  // By mask:                       none  A  B  AB C  AC BC ABC
  static constexpr int kMode[8] = {-255, 0, 1, 3, 2, 4, 5, 6};
  return kMode[mask];
}

void TakeReportedElements(Instrument& instrument, Method& method) {
  for (int channel = 0; channel < 3; ++channel) {
    const int element = InstrumentStatusWriter::Of(instrument).ReportedElement[channel].exchange(-1);
    if (element >= 0) SetElement(method, channel, static_cast<uint16_t>(element));
  }
}

int DetectChannelMode(Instrument& instrument, Method& method, const ExchangeStop* stop) {
  bool present[3] = {false, false, false};
  for (int n = 1; n <= 3; ++n) {
    if (stop && stop->Requested()) return -n;
    const ExchangeResult r = instrument.Link().Exchange([n](LinkCommands& c) { return c.ReadLampInfo(n, 4); },
                                                        {.seconds = 4, .tries = 2, .stop = stop});
    // Not sent: no lamp there.  Refused or aborted: no answer about it.
    if (r.error == LinkError::NotConnected || r.error == LinkError::WriteFailed ||
        r.error == LinkError::Refused)
      continue;
    if (r.Done()) {
      Clock::Delay(300);
      TakeReportedElements(instrument, method);
      const int code = instrument.Status().LastElementCode.load();
      present[n - 1] = code >= 1 && code <= 11;
    } else if (r.error != LinkError::None || r.status != StatusNotAvailable) {
      return -n;
    }
  }
  return ChannelModeOf(present[0], present[1], present[2]);
}

void ShowBottlePressure(Instrument& instrument) {
  const Status& status = instrument.Status();
  if (status.InstrumentGeneration.load() == 3 || status.InstrumentStatus.FlowPathPresent.load() == 0) return;
  if (!instrument.Link().Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, {.seconds = 3}).Done())
    return;
  const QString text = QString::asprintf(kPressureFormat, status.InstrumentReadings.BottlePressure.load());
  if (!instrument.TakeNewPressureText(text)) return;
  RunOnGuiThread(&instrument, [&instrument, text] {
    if (IConnectHost* host = instrument.ConnectHost()) host->SetPressureText(text);
  });
}

void ResetSamplerNeedle(Instrument& instrument, Method& method, const ExchangeStop* stop) {
  if (method.MeasureParams.IsASC == 0) return;
  TVtComm32& link = instrument.Link();
  const auto initSampler = [&link, stop](int again = 0) {
    return link.Exchange([](LinkCommands& c) { return c.InitAutoSampler(15); },
                         {.seconds = 20, .again = again, .stop = stop});
  };
  const ExchangeResult r = link.Exchange([](LinkCommands& c) { return c.ResetNeedle(); }, {.seconds = 5, .stop = stop});
  if (stop && stop->Requested()) return;
  if (r.Done()) {
    if (instrument.Status().NeedleState.load() != 0 && !initSampler().Done() && !(stop && stop->Requested()))
      ShowError(QString::fromUtf8(kNeedleResetFailedText));
    return;
  }
  if (r.error == LinkError::None && r.status == StatusSamplerNeedsInit) {
    if (initSampler(1).Done() || (stop && stop->Requested())) return;
    ShowError(QString::fromUtf8(kNeedleResetFailedText));
  }
}

void RefreshLiquidLevels(Instrument& instrument, const std::function<bool()>& stop) {
  const INSTRUMENT_STATUS& parts = instrument.Status().InstrumentStatus;
  const auto goOn = [&stop] { return !stop || !stop(); };
  if (parts.FlowPathPresent.load() == 1 && goOn())
    instrument.Link().Exchange([](LinkCommands& c) { return c.ReadLiquidLevels(1); }, {.seconds = 2});
  if (parts.InjectorSensorsPresent.load() == 1 && goOn())
    instrument.Link().Exchange([](LinkCommands& c) { return c.ReadInjectorLevels(1); }, {.seconds = 2});
}

int AutoAdjustReferenceLight(Instrument& instrument, Measurement& measurement, int channel,
                             const std::function<bool()>& stop, const ExchangeStop* exchangeStop,
                             bool mainStopButton) {
  if (channel < 1 || channel > 3) return ReferenceLightDownFailed | ReferenceLightUpFailed;
  TVtComm32& link = instrument.Link();
  const FreshReadings readings(instrument, &measurement.Live());
  const auto stopButton = [&instrument, mainStopButton](bool enabled) {
    if (!mainStopButton) return;
    RunOnGuiThread(&instrument, [&instrument, enabled] {
      if (IConnectHost* host = instrument.ConnectHost()) host->SetStopButtonEnabled(enabled);
    });
  };
  const auto stopped = [&stop] { return stop && stop(); };
  const auto step = [channel, &link, exchangeStop](int direction) {
    return link.Exchange([&](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, direction, 3, 2); },
                         {.seconds = 2, .tries = 2, .stop = exchangeStop});
  };
  // The channel's reading from a live point made after `moved` (noted when
  // the last move was answered): a point from before the move would judge
  // where the motor was.  None when none came (the stream stopped, the link
  // lost) or after a stop.
  float level = 0;
  const auto readAfter = [&](const ReadingMoment& moved) {
    const auto point =
        AwaitReading([&] { return readings.LivePoint(moved); }, kReferenceLightWaitMs, stopped);
    if (point) level = point->Get(channel - 1);
    return point.has_value();
  };

  if (stopped()) return 0;
  stopButton(false);
  link.Exchange([channel](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, 0, 400, 5); },
                {.seconds = 5, .stop = exchangeStop});
  int result = 0;
  const auto unread = [&] {
    if (!stopped()) result += ReferenceLightNoReading;
  };
  if (!readAfter(readings.Now())) {
    unread();
    stopButton(true);
    return result;
  }

  // Too bright: lower the reading, a few steps at a time.
  for (int steps = 0; level > 600 && !stopped(); ++steps) {
    if (steps >= ReferenceLightMaxReadings) {
      result += ReferenceLightStuckHigh;
      break;
    }
    if (!step(0).Done()) {
      result += ReferenceLightDownFailed;
      break;
    }
    const ReadingMoment moved = readings.Now();
    Clock::Delay(100);
    if (!readAfter(moved)) {
      unread();
      stopButton(true);
      return result;
    }
  }

  // Too dark: raise it, keeping the readings; after enough of them go back
  // to the position of the brightest.
  std::array<float, ReferenceLightMaxReadings> kept{};
  int count = 0;
  while (level < 300 && !stopped()) {
    if (count >= ReferenceLightMaxReadings) {
      result += ReferenceLightStuckLow;
      break;
    }
    if (!step(1).Done()) {
      result += ReferenceLightUpFailed;
      break;
    }
    const ReadingMoment moved = readings.Now();
    Clock::Delay(100);
    if (!readAfter(moved)) {
      unread();
      break;
    }
    kept[count++] = level;
    if (count >= ReferenceLightSearchReadings) {
      int64_t best = 0;
      int p = 0;
      for (int i = 0; i < count; ++i) {
        if (kept[i] > static_cast<float>(best)) {
          best = static_cast<int64_t>(kept[i]);
          p = i;
        }
      }
      const int back = 3 * (count - p);
      if (link.Exchange([&](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, 0, back, 20); },
                        {.seconds = 20, .stop = exchangeStop})
              .Done())
        break;
      result += ReferenceLightBackFailed;
    }
  }

  stopButton(true);
  return result;
}
