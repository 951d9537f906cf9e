/*
 * Carries out the main window's instrument commands: a handler sends a command over the link,
 * waits for the reply and then brings the button, the log and the measurement state into line with
 * it. The buttons themselves hold the on/off state, as an image number or a caption, so a handler
 * reads the button to choose its direction. Longer runs go through a LongOperation, which has a
 * form with a stop and a list of steps that leave the instrument in a known state. Handlers that
 * would disturb a reading return at once while a measurement runs.
 */
#include "shell/InstrumentCommands.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Calibration.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "shell/ShellImages.h"
#include "stationwidgets/EscWatcher.h"
#include "widgets/TLongOperationForm.h"
#include "widgets/TManualWarnForm.h"
#include "widgets/WaitCursor.h"

namespace {

// Captions of the on/off buttons.
constexpr char _IgniteStr[] = "Ignite";
constexpr char _OffFireStr[] = "Fire Off";
constexpr char _HeatOnStr[] = "Heater On";
constexpr char _HeatOffStr[] = "Heater Off";
constexpr char _OpenRefriStr[] = "Start cooling";
constexpr char _CloseRefrigerationStr[] = "Stop cooling";
constexpr char _OpenMixingStr[] = "Start Stirring";
constexpr char _CloseMixingStr[] = "Stop Stirring";
constexpr char _UVLampOn[] = "UV Lamp On";
constexpr char _UVLampOff[] = "UV Lamp Off";
constexpr char _LampOffStr[] = "Lamp Off";
constexpr char _LampOnStr[] = "Lamp On";
constexpr char _SingleBeamStr[] = "Single beam ";
constexpr char _TwinBeamStr[] = "Double beam";

constexpr int kMessageWrongCommand = 1;
constexpr int kMessageClearResults = 37;
constexpr int kRightIgnite = 4;
// Put into all three channel elements before the lamps' channels are detected, so that no element
// of the old lamps remains.
constexpr int kNullElement = 11;
// Stored as the channel configuration when the detection returns a negative mode.
constexpr int kNoChannelConfig = 255;


bool MeasurementRuns(const Measurement& measurement) { return measurement.Measuring.load() != 0; }

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

void SetCaption(QAction* button, const char* caption) {
  if (button) button->setText(Text(caption));
}
void SetDown(QAction* button, bool down) {
  if (!button) return;
  // Qt lets only checkable actions be checked, so this has to come before setChecked.
  button->setCheckable(true);
  button->setChecked(down);
}
void SetEnabled(QAction* item, bool on) {
  if (item) item->setEnabled(on);
}

}  // namespace

void IInstrumentHost::OperationLog(const QString& text) { AddOperationLog(text); }

// Reads back the number SetButtonImage stored. A null button gives -1, an action that was never
// given an image gives 0.
int ButtonImage(const QAction* button) { return button ? button->data().toInt() : -1; }

void SetButtonImage(QAction* button, int image) {
  if (!button) return;
  // Number and icon are set together because the handlers take the number for the state of the
  // device; an icon changed alone would make the next click go the wrong way.
  button->setData(image);
  button->setIcon(ToolImage(image));
}

// One on/off device as data for RunSwitch: what to send, how long to wait, and how the button
// looks in either state. The captions name what the next click does, so `captionOff` of the heater
// is "Heater On".
struct InstrumentCommands::SwitchSpec {
  int offImage;
  int onImage;
  const char* captionOff;  // shown while off
  const char* captionOn;   // shown while on
  TVtComm32::Sender sendOn;
  TVtComm32::Sender sendOff;
  int waitSeconds;
  int pauseMs;          // after a confirmed reply
  const char* logOn;    // null: nothing logged
  const char* logOff;
  QString failOn;
  QString failOff;
};

TVtComm32& InstrumentCommands::Link() const { return instrument_.Link(); }

InstrumentCommands::InstrumentCommands(Instrument& instrument, Method& method, Measurement& measurement,
                                       Session& session, const InstrumentControls& controls, IInstrumentHost* host)
    : c_(controls),
      instrument_(instrument),
      host_(host ? host : &defaultHost_),
      method_(method),
      measurement_(measurement),
      session_(session) {
  // The emptying runs while Esc is not held: the Esc watcher follows it.
  InstallAbortKeyFilter();
}

InstrumentCommands::~InstrumentCommands() {
  // The pointer may be empty here, as PumpStopItemClick clears it; deleting null does nothing.
  delete BusyWindow.data();
}

bool InstrumentCommands::RunSwitch(QAction* button, const SwitchSpec& spec, bool on) {
  // The button changes only after a confirmed reply. On failure it keeps its look, so the next
  // click sends the same command again.
  if (!Link().Exchange(on ? spec.sendOn : spec.sendOff, {.seconds = spec.waitSeconds}).Done()) {
    ShowError(on ? spec.failOn : spec.failOff);
    return false;
  }
  // For the heater: a click on the off image sends HeaterOn, waits up to 3 seconds for the reply,
  // pauses 100 ms, and then shows "Heater Off" with the on image.
  if (spec.pauseMs > 0) Delay(spec.pauseMs);
  SetCaption(button, on ? spec.captionOn : spec.captionOff);
  SetDown(button, on);
  SetButtonImage(button, on ? spec.onImage : spec.offImage);
  const char* log = on ? spec.logOn : spec.logOff;
  if (log) host_->OperationLog(Text(log));
  return true;
}

// ---- A. Switch commands ------------------------------------------------------

void InstrumentCommands::FireItemClick() {
  if (MeasurementRuns(measurement_)) return;
  if (!CheckPermission(session_, kRightIgnite)) return;
  WaitCursor cursor;
  static const SwitchSpec spec{ImgFireOff, ImgFireOn, _IgniteStr, _OffFireStr,
                               [](LinkCommands& c) { return c.IgniteOn(); },
                               [](LinkCommands& c) { return c.IgniteOff(); },
                               3, 0, "Fire", "Fire off",
                               QStringLiteral("Send the ignition command failed!"),
                               QStringLiteral("Send the fire off command failed!")};
  // The igniter's state is told by the caption.
  const bool on = c_.FireBtn && c_.FireBtn->text() == Text(_IgniteStr);
  if (!RunSwitch(c_.FireBtn, spec, on)) return;
  // The two menu entries exclude each other: after a confirmed ignition `on` is true, so FireItem
  // is disabled and OffFireItem enabled. A failed command returns above and leaves both as they
  // were.
  SetEnabled(c_.FireItem, !on);
  SetEnabled(c_.OffFireItem, on);
}

void InstrumentCommands::OffFireItemClick() {
  if (MeasurementRuns(measurement_)) return;
  WaitCursor cursor;
  if (!Link().Exchange([](LinkCommands& c) { return c.IgniteOff(); }, {.seconds = 3}).Done()) {
    ShowMessageByCode(kMessageWrongCommand);
    // Without a confirmed reply the flame has to be taken as still burning, so the entry that puts
    // it out stays available for another try.
    SetEnabled(c_.FireItem, false);
    SetEnabled(c_.OffFireItem, true);
    return;
  }
  Delay(100);
  SetButtonImage(c_.FireBtn, ImgFireOff);
  // FireItemClick takes its direction from this caption; without it the next click on the button
  // would send "off" again.
  SetCaption(c_.FireBtn, _IgniteStr);
  SetEnabled(c_.FireItem, true);
  SetEnabled(c_.OffFireItem, false);
}

void InstrumentCommands::HeatBtnClick() {
  if (MeasurementRuns(measurement_)) return;
  WaitCursor cursor;
  // Being static, the spec is built on the first click, and the two message texts looked up then
  // are kept for all later clicks.
  static const SwitchSpec spec{ImgHeatOff, ImgHeatOn, _HeatOnStr, _HeatOffStr,
                               [](LinkCommands& c) { return c.HeaterOn(); },
                               [](LinkCommands& c) { return c.HeaterOff(); },
                               3, 100, "The temperature control on", "Temperature control off",
                               MessageText(kMessageWrongCommand), MessageText(kMessageWrongCommand)};
  // The off image asks for "on", and any other image for "off". The argument is worked out before
  // RunSwitch changes the image.
  RunSwitch(c_.HeatBtn, spec, ButtonImage(c_.HeatBtn) == ImgHeatOff);
}

void InstrumentCommands::CoolingToolButtonClick() {
  if (MeasurementRuns(measurement_)) return;
  static const SwitchSpec spec{ImgCoolingOff, ImgCoolingOn, _OpenRefriStr, _CloseRefrigerationStr,
                               [](LinkCommands& c) { return c.CoolingOn(); },
                               [](LinkCommands& c) { return c.CoolingOff(); },
                               5, 0, "Cooling on", "Cooling off",
                               QStringLiteral("Peltier start command failed"),
                               QStringLiteral("Peltier stop command failed")};
  RunSwitch(c_.CoolingToolButton, spec, ButtonImage(c_.CoolingToolButton) == ImgCoolingOff);
}

void InstrumentCommands::StirToolButtonClick() {
  // The reading switches the stirrer itself.
  if (MeasurementRuns(measurement_)) return;
  // The null log texts make RunSwitch skip the operation log for the stirrer.
  static const SwitchSpec spec{ImgStirOff, ImgStirOn, _OpenMixingStr, _CloseMixingStr,
                               [](LinkCommands& c) { return c.StirOn(); },
                               [](LinkCommands& c) { return c.StirOff(); },
                               5, 0, nullptr, nullptr,
                               QStringLiteral("magnetic stirring start command failed"),
                               QStringLiteral("magnetic stirring stop command failed")};
  RunSwitch(c_.StirToolButton, spec, ButtonImage(c_.StirToolButton) == ImgStirOff);
}

void InstrumentCommands::LightenBtnClick() {
  const SwitchSpec spec{ImgUVOff, ImgUVOn, _UVLampOn, _UVLampOff,
                        [](LinkCommands& c) { return c.Accessory().UVLampOn(); },
                        [](LinkCommands& c) { return c.Accessory().UVLampOff(); },
                               5, 0, "Turn on the lamp", "Turn Off the lamp",
                               QStringLiteral("Turn on the UV lamp fail!"),
                               QStringLiteral("Power off the UV lamp fail!")};
  RunSwitch(c_.LightenBtn, spec, ButtonImage(c_.LightenBtn) == ImgUVOff);
}

// ---- C. Lamp change ------------------------------------------------------------

void InstrumentCommands::TurnLampBtnClick() {
  // The image on the button says which half of the lamp change comes next, so without a button
  // there is nothing to go by.
  if (MeasurementRuns(measurement_) || !c_.TurnLampBtn) return;
  QAction* button = c_.TurnLampBtn;
  const int image = ButtonImage(button);
  if (image == ImgLampsLit) {
    if (ShowMessageByCode(kMessageClearResults) != IDOK) return;
    button->setEnabled(false);
    {
      // The block ends the life of the cursor object before the button is enabled again.
      WaitCursor cursor;
      if (!Link().Exchange([](LinkCommands& c) { return c.LampsOff(); }, {.seconds = 3}).Done()) {
        ShowError(QStringLiteral("Ready for lamp changing command sending failed!"));
      } else {
        host_->OperationLog(QStringLiteral("Ready for lamp changing"));
        SetDown(button, true);
        // From here on a click enters the second half. A failed LampsOff leaves the image at
        // ImgLampsLit, so the first half is offered again.
        SetButtonImage(button, ImgLampChange);
        SetCaption(button, _LampOnStr);
      }
    }
    button->setEnabled(true);
  } else if (image == ImgLampChange) {
    const int answer =
        PresentMessage(QStringLiteral("The lamp replacement is completed,enter the initial interface or not?"),
                       QString::fromUtf8(_Prompt), MB_YESNO | MB_ICONINFORMATION);
    // Any answer but Yes changes nothing: the image stays at ImgLampChange and the next click asks
    // again.
    if (answer == IDYES) {
      button->setEnabled(false);
      WaitCursor cursor;
      // The lamps on and their channels read: one long operation.  After a
      // stop the channels stay as they were and the button still offers the
      // end of the lamp change, which reads them again.
      LongOperation operation(instrument_, &measurement_, QStringLiteral("The channel detection"));
      // The stop callback refers to the local `operation`, so the form must not outlive it;
      // handing the form over as a unique_ptr ties it to the operation.
      operation.SetView(std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); }, c_.Owner));
      operation.SetSafeState({{QStringLiteral("the channels not read (press the lamp button again to read them)"), {}}});
      operation.ShowStep(QStringLiteral("Detecting the channels..."));
      // The copy is taken before the detection overwrites the elements. It is put back after a
      // stop, and also when measured results keep their channels.
      const CHANNEL_PARAMS run = method_.ChannelParams;
      int mode = -255;
      const bool lit = operation.Exchange([](LinkCommands& c) { return c.LampsOn(); }, {.seconds = 3}).Done();
      if (lit) {
        for (int channel = 0; channel < 3; ++channel)
          method_.ChannelParams.Element[channel] = kNullElement;
        mode = host_->DetectChannelMode(operation.StopSignal());
      }
      // The stop is tested first because it can also leave `lit` false, and it must not be
      // reported as a failed command. When the lamps were not lit the elements were not touched,
      // so that branch has nothing to restore.
      if (operation.Stopped()) {
        method_.ChannelParams = run;
      } else if (!lit) {
        ShowError(QStringLiteral("Lamp changing complete command sending failed!"));
      } else {
        // Measured rows keep the channels they were measured on until the
        // new measurement below goes ahead; the new lamps' channels wait
        // for it (a kept measurement keeps its channels).
        const bool keepRun = measurement_.HoldsResults();
        // A detected mode of 2 is stored as 2, a negative one as 255; the cast alone would turn -1
        // into 65535.
        method_.ChannelParams.ChannelConfig = static_cast<uint16_t>(mode < 0 ? kNoChannelConfig : mode);
        if (keepRun) {
          // The order matters: the detected channels are set aside first, then `run` replaces
          // them. The other way round the detection would be lost.
          instrument_.ReportedChannelsHeldBack() = method_.ChannelParams;
          method_.ChannelParams = run;
        } else {
          // With no results to protect, the detected channels apply at once. Channels still held
          // back from an earlier lamp change are dropped, so they cannot replace the newer ones.
          instrument_.ReportedChannelsHeldBack().reset();
          instrument_.SetDetectedChannelMode(method_.ChannelParams.ChannelConfig);
        }
        host_->SetElementBarsInUse();
        // Comes after the held-back channels are set, since these wait for the new measurement to
        // go ahead.
        host_->NewMeasurement();
        host_->OperationLog(QStringLiteral("Change lamp"));
        SetDown(button, false);
        SetButtonImage(button, ImgLampsLit);
        SetCaption(button, _LampOffStr);
      }
    }
    button->setEnabled(true);
  }
}

// ---- D. Recalculation ----------------------------------------------------------

void InstrumentCommands::ReCalBtnClick() {
  // The readings of the running measurement are still being written.
  if (MeasurementRuns(measurement_)) return;
  // The count is tested before GetLast, so an empty list is not asked for its last entry. The
  // curve is refitted only when the last standard has been measured, and before the samples are
  // worked out again.
  if (measurement_.StdList.Count() > 0 && measurement_.StdList.GetLast()->Measured == 1) FitCalibration(method_, measurement_);
  // The limit is the size of `values` below; a larger repeat setting would write past its end.
  const int repeat = std::min<int>(method_.MeasureParams.UnkRepeat, SAMPLE_PARAMS::kMaxReadings);
  for (int i = 0; i < measurement_.UnkList.Count(); ++i) {
    SAMPLE_PARAMS* sample = measurement_.UnkList.GetItems(i);
    // A sample keeps the results it has until it is measured; a partly
    // measured one is averaged over the readings it has.
    if (!sample || sample->Measured != 1) continue;
    // With 5 repeats set and 3 entries in DataList, `n` becomes 3 and the mean is taken over three
    // readings. A sample without entries keeps the full repeat count.
    int n = repeat;
    if (sample->DataList && sample->DataList->Count() > 0) n = std::min(n, sample->DataList->Count());
    // A repeat setting of zero would leave nothing to average; the sample then keeps its results.
    if (n <= 0) continue;
    for (int channel = 0; channel < 3; ++channel) {
      double values[SAMPLE_PARAMS::kMaxReadings];
      for (int k = 0; k < n; ++k) values[k] = sample->Reading[channel][k];
      // IF is worked out from the stored readings and not from its previous value, so a repeated
      // recount does not pile up rounding.
      sample->IF[channel] = static_cast<float>(RoundValue(Mean(values, n)));
    }
    // Runs after the channel loop, when IF holds the new means of all three channels.
    DeductSampleBlank(method_, measurement_, sample);
  }
  // One signal after the whole list, so listeners do not see a half-recounted one.
  emit measurement_.ResultsChanged();
  host_->RepaintResultGrid();
  host_->OperationLog(QStringLiteral("Recount"));
}

// ---- E. Beam mode --------------------------------------------------------------

void InstrumentCommands::BeamBtnClick() {
  QAction* button = c_.BeamBtn;
  if (!button) return;
  // Unlike the switches above, this caption names the present mode: "Double beam" means double
  // beam is on and the click goes to single. Nothing is sent over the link; the mode flag and the
  // live scan setting are changed together and have to agree.
  if (button->text() == Text(_TwinBeamStr)) {
    SetCaption(button, _SingleBeamStr);
    SetButtonImage(button, ImgSingleBeam);
    measurement_.DoubleBeamMode = 0;
    measurement_.Live().SetScanBeam(false);
    host_->OperationLog(QStringLiteral("Converted to single beam"));
    SetDown(button, false);
  } else {
    SetCaption(button, _TwinBeamStr);
    SetButtonImage(button, ImgDoubleBeam);
    measurement_.DoubleBeamMode = 1;
    measurement_.Live().SetScanBeam(true);
    host_->OperationLog(QStringLiteral("Converted to double beam"));
    SetDown(button, true);
  }
}

// ---- F. Optical path -----------------------------------------------------------

void InstrumentCommands::N14Click() {
  // Shaping is restarted only after a confirmed change of the light path; after two failed tries
  // the live signal carries on undisturbed.
  if (Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 3, .tries = 2}).Done())
    measurement_.Live().RestartShaping();
  else
    ShowError(QStringLiteral("Conversion of the reference light path failure!"));
}

void InstrumentCommands::N15Click() {
  if (Link().Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 3, .tries = 2}).Done())
    measurement_.Live().RestartShaping();
  else
    ShowError(QStringLiteral("Converted optical path fail!"));
}

// ---- G. Pump of the speciation accessory ----------------------------------------

void InstrumentCommands::PumpRunItemClick() {
  QAction* item = c_.PumpRunItem;
  // Disabled before anything is sent. After a successful start it stays so until PumpStopItemClick
  // gets its stop confirmed; a failed start enables it again below.
  SetEnabled(item, false);
  // The item's own caption has to be kept before "Pump running" replaces it; the test for empty
  // keeps a later call from storing that text instead.
  if (PumpRunCaption.isEmpty() && item) PumpRunCaption = item->text();
  bool started;
  if (method_.PumpParams.PumpCount == 1) {
    const float flow = method_.PumpParams.Flow;
    // The `&&` ends at the first unconfirmed reply, so the second command is not sent when the
    // flow rate was not accepted.
    started =
        Link()
            .Exchange([flow](LinkCommands& c) { return c.Accessory().SetFlowRate(flow, 1.0f, 0.0f); }, {.seconds = 3})
            .Done() &&
        Link().Exchange([](LinkCommands& c) { return c.Accessory().SendPumpCommand30(0, 0); }, {.seconds = 3}).Done();
  } else {
    started = Link().Exchange([](LinkCommands& c) { return c.Accessory().StartTwoPumpRun(); }, {.seconds = 3}).Done();
  }
  if (started) {
    measurement_.PumpStopped = 0;
    if (item) item->setText(QStringLiteral("Pump running"));
  } else {
    ShowInfo(QStringLiteral("Pump start-up failed, please try again."));
    SetEnabled(item, true);
    if (item) item->setText(PumpRunCaption);
  }
}

void InstrumentCommands::PumpStopItemClick() {
  if (BusyWindow) {
    TManualWarnForm* window = BusyWindow.data();
    // Cleared before the window is closed and deleted, so that code running during the close finds
    // no window, and the emptying loop does not use a deleted one.
    BusyWindow = nullptr;
    window->close();
    delete window;
  }
  // A stop can come before the first start; without this the caption would be set to an empty text
  // below.
  if (PumpRunCaption.isEmpty() && c_.PumpRunItem) PumpRunCaption = c_.PumpRunItem->text();
  if (Link().Exchange([](LinkCommands& c) { return c.Accessory().StopPump(); }, {.seconds = 3}).Done()) {
    // Also ends the loop in PumpEmptyItemClick. When the stop is not confirmed the flag stays as
    // it is and a running emptying goes on.
    measurement_.PumpStopped = 1;
    SetEnabled(c_.PumpRunItem, true);
    if (c_.PumpRunItem) c_.PumpRunItem->setText(PumpRunCaption);
  } else {
    ShowInfo(QStringLiteral("Pump stop failed, please try again."));
  }
}

void InstrumentCommands::PumpEmptyItemClick() {
  // A 1 left over from an earlier stop would end the loop below on its first pass.
  measurement_.PumpStopped = 0;
  if (PresentMessage(QStringLiteral("The release valve is open?"), QString::fromUtf8(_Prompt),
                     MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  auto* window = new TManualWarnForm(c_.Owner, true);
  BusyWindow = window;
  window->ShowText(QStringLiteral("Emptying..."));
  window->SetProgress(0);
  const float flushFlow = method_.PumpParams.FlushFlow;
  // The replies are not judged: the emptying runs for its time anyway.
  Link().Exchange([flushFlow](LinkCommands& c) { return c.Accessory().SetFlowRate(flushFlow, 1.0f, 0.0f); },
                  {.seconds = 3});
  Link().Exchange([](LinkCommands& c) { return c.Accessory().SendPumpCommand30(0, 0); }, {.seconds = 3});
  // Minutes to milliseconds: a FlushTime of 2 gives 120000. The cast comes before the product so
  // that it is calculated in 64 bits.
  const int64_t total = int64_t(method_.PumpParams.FlushTime) * 60000;
  const int64_t start = GetTickCount();
  for (;;) {
    const int64_t elapsed = GetTickCount() - start;
    // A FlushTime of 0 leaves here on the first pass, before the progress is divided by `total`.
    if (elapsed >= total || AbortKeyHeld()) break;
    Delay(100);
    // Read right after the delay, so a stop made during it is seen before the progress is touched.
    if (measurement_.PumpStopped.load() == 1) break;
    // The progress is a fraction: 30000 of 120000 ms gives 0.25. The window can be gone while the
    // loop still runs, after a stop that was not confirmed.
    if (BusyWindow) BusyWindow->SetProgress(double(GetTickCount() - start) / double(total));
  }
  // Time elapsed, Esc and a stop all end here: the window is closed if still open, and the stop
  // command is sent, a second time if the user had already stopped the pump.
  PumpStopItemClick();
}

// ---- H. Flow-path runs -------------------------------------------------------------

template <typename Send>
void InstrumentCommands::RunFlowPathCommand(const char* name, const char* busyText, Send send, int seconds,
                                            const char* failText) {
  // The common course of the wash and the gas purge: form and safe state first, then the needle,
  // the liquid levels and the command itself. The safe state is set before the needle moves, so a
  // stop at any later step finds it in place.
  LongOperation operation(instrument_, &measurement_, QString::fromUtf8(name));
  operation.SetView(std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); }));
  operation.SetSafeState({LongOperation::FlowCircuitHalt()});
  operation.ShowStep(QString::fromUtf8(busyText));
  host_->ResetSamplerNeedle();
  if (!operation.Stopped()) host_->RefreshLiquidLevels();
  // A stop is no failure of the command.
  if (!operation.Exchange(send, {.seconds = seconds}).Done() && !operation.Stopped())
    ShowError(QString::fromUtf8(failText));
}

void InstrumentCommands::OpenCleanItemClick() {
  // The 70 stands twice, as the argument of the command and as the seconds to wait for its reply;
  // change both together. The gas purge does the same with 120.
  RunFlowPathCommand("The tube wash", "Start cleaning, please wait...",
                     [](LinkCommands& c) { return c.PowerOnWash(70); }, 70,
                     "washing with power on command sending error!");
}

void InstrumentCommands::FlowExhaustItemClick() {
  RunFlowPathCommand("The gas purge", "Exhaust waste gas, please wait...",
                     [](LinkCommands& c) { return c.FlowExhaust(0, 120); }, 120,
                     "The flow path system exhaust command sending error!");
}

void InstrumentCommands::WashBtnClick() {
  if (MeasurementRuns(measurement_)) return;
  LongOperation operation(instrument_, &measurement_, QStringLiteral("The wash"));
  operation.SetView(std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); }, c_.Owner));
  operation.ShowStep(QStringLiteral("清洗中(约30秒)..."));
  // The washing routine answers when it is done; nobody waits for it.
  const bool sent = operation.SendOnly([](LinkCommands& c) { return c.InitMotor(3, 35); }).Done();
  if (!sent) {
    operation.ShowStep(QStringLiteral("清洗失败"));
    // Keeps the failure text on the form for two seconds; the operation ends with this function.
    operation.Pause(2000);
    return;
  }
  // Set only once the command has gone out; after a failed send there is no wash to halt.
  operation.SetSafeState({LongOperation::FlowCircuitHalt()});
  operation.PauseWithProgress(30);
}

void InstrumentCommands::PowerOffCleanItemClick() {
  LongOperation operation(instrument_, &measurement_, QStringLiteral("The clean before exit"));
  operation.SetView(std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); }, c_.Owner));
  operation.ShowStep(QStringLiteral("清洗中(约3分钟)..."));
  // Makes the closing command for one valve. The number is captured by value, because the commands
  // in the safe state are used after this call has returned.
  const auto close = [](int valve) {
    return [valve](LinkCommands& c) { return c.Accessory().SetValve(valve, 0); };
  };
  // Whatever was opened is closed again, at the end as after a stop.
  operation.SetSafeState({{QStringLiteral("valve 1 closed"), close(1)},
                          {QStringLiteral("valve 7 closed"), close(7)},
                          {QStringLiteral("valve 8 closed"), close(8)}});
  // Counts the valves confirmed open. If one of the three does not answer, the count is 2: the
  // failure text shows for two seconds and the three-minute wait is left out, but all three valves
  // are still closed.
  int confirmed = 0;
  for (int valve : {1, 7, 8})
    if (operation.Exchange([valve](LinkCommands& c) { return c.Accessory().SetValve(valve, 1); }, {.seconds = 3})
            .Done())
      ++confirmed;
  if (operation.Stopped()) return;
  if (confirmed == 3) {
    // False means the wait was cut short; the closing is then left to the safe state, as in the
    // return above.
    if (!operation.PauseWithProgress(180)) return;
  } else {
    operation.ShowStep(QStringLiteral("清洗失败"));
    if (!operation.Pause(2000)) return;
  }
  // Closes all three, also those whose opening was not confirmed, since a valve may have moved
  // although its reply was lost.
  for (int valve : {1, 7, 8}) Link().Exchange(close(valve), {.seconds = 3});
}

void InstrumentCommands::ReplaceLiqItemClick() {
  const QString failure = QStringLiteral("1st valve switch setting command sending failed!");
  if (!Link().Exchange([](LinkCommands& c) { return c.SwitchValve(1, 0); }, {.seconds = 3}).Done()) {
    ShowError(failure);
    return;
  }
  // The valve is switched back only after this box returns, so the gas stays disconnected while
  // the user works.
  ShowInfo(QStringLiteral(" Gas system disconnected, click \"OK\" to resume after replacing sample."));
  if (!Link().Exchange([](LinkCommands& c) { return c.SwitchValve(1, 1); }, {.seconds = 3}).Done()) ShowError(failure);
}

void InstrumentCommands::ChangeBriItemClick() { host_->ShowBrightnessDialog(); }

void InstrumentCommands::EnableInstrumentButtons(bool on) {
  // Buttons the window does not have are null and are passed over by SetEnabled. The beam button
  // is not in the list, as its handler sends nothing to the instrument.
  for (QAction* button : {c_.TurnLampBtn, c_.CommBtn, c_.FireBtn, c_.HeatBtn, c_.CoolingToolButton,
                          c_.StirToolButton, c_.WashBtn, c_.LightenBtn})
    SetEnabled(button, on);
}
