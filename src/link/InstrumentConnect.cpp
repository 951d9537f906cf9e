#include "link/InstrumentConnect.h"

#include <QString>
#include <array>
#include <atomic>

#include "foundation/Clock.h"
#include "core/Globals.h"
#include "foundation/MessageTable.h"
#include "link/ConnectHost.h"
#include "foundation/LogCategories.h"
#include "link/ReplyParser.h"
#include "link/TVtComm32.h"

namespace {

constexpr char kFlowSystemFailedText[] =
    "Flow path system connection failed!";                         // _ExceptionFlowSysStr
constexpr char kGasSystemFailedText[] = "Gas connection failed!";  // _ExceptionGasSysStr
constexpr char kNeedleResetFailedText[] =
    "Needle reset command sending failed!";                     // _ExceptionResetPointStr
constexpr char kPressureFormat[] = "Bottle Pressure:%.1f KPa";  // _PressStr

constexpr int kElementNone = 11;

void SetElement(int channel, uint16_t element) {
  std::atomic_ref<uint16_t>(ChannelParams.Element[channel]).store(element);
}

void SetChannelConfig(uint16_t config) {
  std::atomic_ref<uint16_t>(ChannelParams.ChannelConfig).store(config);
}

void NewMeasurement() {
  if (IConnectHost* host = ConnectHost()) host->NewMeasurement();
}

int32_t TruncTenth(uint16_t raw) { return static_cast<int32_t>(raw * 0.1); }

// Sends with `send` and, when the frame went out, waits `seconds` for the
// reply to it (see TVtComm32::Exchange).
template <typename Send>
ExchangeResult Exchange(Send send, int seconds, int tries = 1) {
  if (!Comm) return {LinkError::NotConnected};
  return Comm->Exchange(send, seconds, tries);
}

}  // namespace

void SetOfflineState() {
  SystemParams.InjectorSensorFlag = 1;
  SetChannelConfig(0);
  SetElement(0, kElementNone);
  NewMeasurement();
}

bool ProbeFlowPath() {
  const bool ok = Exchange([](LinkCommands& c) { return c.CheckFlowPath(2); }, 3, 2).Done();
  InstrumentStatus.FlowPathPresent = ok ? 1 : 0;
  if (!ok) ShowError(QString::fromUtf8(kFlowSystemFailedText));
  return ok;
}

bool ProbeGasSystem() {
  const auto probe = [] { return Exchange([](LinkCommands& c) { return c.SetGasFlows(0, 0); }, 3, 2); };
  bool ok = probe().Done();
  if (!ok) {
    Clock::Delay(100);
    ok = probe().Done();
  }
  InstrumentStatus.GasPresent = ok ? 1 : 0;
  if (!ok) ShowError(QString::fromUtf8(kGasSystemFailedText));
  return ok;
}

bool ConnectInstrument(bool showPortMessage) {
  if (!Comm) {
    SetOfflineState();
    return false;
  }
  qCDebug(lcLink).noquote() << "connecting to the instrument on" << SystemParams.Port;
  Comm->Connected = false;
  // The watchdog watches the new line only once it answered a link check:
  // left on from an earlier connection it would take the contact attempts
  // on a silent port for a lost link and ask to reconnect or exit.
  LinkMonitoring = false;
  Comm->SetActive(false);
  Comm->SetPortA(SystemParams.Port);

  if (!Comm->Open()) {
    if (showPortMessage) ShowMessageByCode(11, SystemParams.Port);
    SetOfflineState();
    return false;
  }
  Comm->SetWaitComm();
  LiveRingIndex.store(-1, std::memory_order_release);
  // Read-backs counted from here on come from this connection.
  uint32_t readbacksAtOpen[3];
  for (int k = 0; k < 3; ++k) readbacksAtOpen[k] = CurrentStatus.ReadbackFramesReceived[k].load(std::memory_order_acquire);
  const auto arrived = [&readbacksAtOpen](int kind) {
    return CurrentStatus.ReadbackFramesReceived[kind].load(std::memory_order_acquire) != readbacksAtOpen[kind];
  };

  if (Comm->Contact() == 1) {
    Clock::Delay(1000);
    ShowMessageByCode(12);
    SetOfflineState();
    return false;
  }

  ProbeFlowPath();
  ProbeGasSystem();

  SystemParams.InjectorSensorFlag = InstrumentStatus.InjectorSensorsPresent.load();

  // The method takes the instrument's values only from read-backs of this
  // connection; a kind that did not arrive yet leaves the method's values
  // (zeros or an earlier instrument's values are no reading).
  if (arrived(2)) LampParams.HV = TruncTenth(HighVoltageReadback.load());
  for (int i = 0; i < 3; ++i) {
    if (!arrived(i < 2 ? 0 : 1)) continue;  // A and B come in kind 16, C in kind 32
    LampParams.MainCurrent[i] = TruncTenth(LampCurrentReadback[i].load());
    LampParams.AuxCurrent[i] = TruncTenth(LampCurrentReadback[i + 3].load());
  }

  Comm->Connected = true;
  int mode = DetectChannelMode();
  if (mode < 0) mode = 255;
  SetChannelConfig(static_cast<uint16_t>(mode));
  DetectedChannelMode = mode;

  NewMeasurement();
  return true;
}

int ChannelModeOf(bool a, bool b, bool c) {
  const int mask = (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0);
  // By mask:                       none  A  B  AB C  AC BC ABC
  static constexpr int kMode[8] = {-255, 0, 1, 3, 2, 4, 5, 6};
  return kMode[mask];
}

void TakeReportedElements() {
  for (int channel = 0; channel < 3; ++channel) {
    const int element = ReportedElement[channel].exchange(-1);
    if (element >= 0) SetElement(channel, static_cast<uint16_t>(element));
  }
}

int DetectChannelMode() {
  if (!Comm) return -1;
  bool present[3] = {false, false, false};
  for (int n = 1; n <= 3; ++n) {
    const ExchangeResult r = Comm->Exchange([n](LinkCommands& c) { return c.ReadLampInfo(n, 4); }, 4, 2);
    // Not sent: no lamp there.  Refused or aborted: no answer about it.
    if (r.error == LinkError::NotConnected || r.error == LinkError::WriteFailed ||
        r.error == LinkError::Refused)
      continue;
    if (r.Done()) {
      Clock::Delay(300);
      TakeReportedElements();
      const int code = LastElementCode.load();
      present[n - 1] = code >= 1 && code <= 11;
    } else if (r.error != LinkError::None || r.status != StatusNotAvailable) {
      return -n;
    }
  }
  return ChannelModeOf(present[0], present[1], present[2]);
}

void ShowBottlePressure() {
  if (!Comm || InstrumentGeneration.load() == 3 || InstrumentStatus.FlowPathPresent.load() == 0)
    return;
  if (!Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, 3).Done()) return;
  const QString text = QString::asprintf(kPressureFormat, InstrumentReadings.BottlePressure.load());
  RunOnGuiThread([text] {
    if (IConnectHost* host = ConnectHost()) host->SetPressureText(text);
  });
}

void ResetSamplerNeedle() {
  if (!Comm || MeasureParams.IsASC == 0) return;
  const auto initSampler = [] { return Exchange([](LinkCommands& c) { return c.InitAutoSampler(15); }, 20); };
  const ExchangeResult r = Comm->Exchange([](LinkCommands& c) { return c.ResetNeedle(); }, 5);
  if (r.Done()) {
    if (NeedleState.load() != 0 && !initSampler().Done())
      ShowError(QString::fromUtf8(kNeedleResetFailedText));
    return;
  }
  if (r.error == LinkError::None && r.status == StatusSamplerNeedsInit) {
    for (int attempt = 0; attempt < 2; ++attempt)
      if (initSampler().Done()) return;
    ShowError(QString::fromUtf8(kNeedleResetFailedText));
  }
}

void RefreshLiquidLevels(const std::function<bool()>& stop) {
  if (!Comm) return;
  const auto goOn = [&stop] { return !stop || !stop(); };
  if (InstrumentStatus.FlowPathPresent.load() == 1 && goOn())
    Exchange([](LinkCommands& c) { return c.ReadLiquidLevels(1); }, 2);
  if (InstrumentStatus.InjectorSensorsPresent.load() == 1 && goOn())
    Exchange([](LinkCommands& c) { return c.ReadInjectorLevels(1); }, 2);
}

int AutoAdjustReferenceLight(int channel) {
  if (!Comm || channel < 1 || channel > 3) return ReferenceLightDownFailed | ReferenceLightUpFailed;
  const auto reading = [channel] { return LivePoint.Get(channel - 1); };
  const auto stopButton = [](bool enabled) {
    RunOnGuiThread([enabled] {
      if (IConnectHost* host = ConnectHost()) host->SetStopButtonEnabled(enabled);
    });
  };
  const auto step = [channel](int direction) {
    return Exchange([&](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, direction, 3, 2); }, 2, 2);
  };

  stopButton(false);
  Exchange([channel](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, 0, 400, 5); }, 5);
  int result = 0;

  // Too bright: lower the reading, a few steps at a time.
  for (int steps = 0; reading() > 600; ++steps) {
    if (steps >= ReferenceLightMaxReadings) {
      result += ReferenceLightStuckHigh;
      break;
    }
    if (!step(0).Done()) {
      result += ReferenceLightDownFailed;
      break;
    }
    Clock::Delay(100);
  }

  // Too dark: raise it, keeping the readings; after enough of them go back
  // to the position of the brightest.
  std::array<float, ReferenceLightMaxReadings> readings{};
  int count = 0;
  while (reading() < 300) {
    if (count >= ReferenceLightMaxReadings) {
      result += ReferenceLightStuckLow;
      break;
    }
    if (!step(1).Done()) {
      result += ReferenceLightUpFailed;
      break;
    }
    Clock::Delay(100);
    readings[count++] = reading();
    if (count >= ReferenceLightSearchReadings) {
      int64_t best = 0;
      int p = 0;
      for (int i = 0; i < count; ++i) {
        if (readings[i] > static_cast<float>(best)) {
          best = static_cast<int64_t>(readings[i]);
          p = i;
        }
      }
      const int back = 3 * (count - p);
      if (Exchange([&](LinkCommands& c) { return c.MoveReferenceLightMotor(channel, 0, back, 20); }, 20).Done())
        break;
      result += ReferenceLightBackFailed;
    }
  }

  stopButton(true);
  return result;
}
