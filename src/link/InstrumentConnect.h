#pragma once
// Bringing the instrument link up and probing what is attached, with the
// small service routines the main window, the measurement and the service
// tools share.
//
// Each takes the Instrument it talks to and runs on the GUI thread (their
// waits keep the event loop running); ShowBottlePressure and
// RefreshLiquidLevels are also run by the keep-alive thread.  Window changes
// go through the connect host (link/ConnectHost.h).  On a link that is not
// connected an exchange sends nothing and fails at once.
#include <QString>
#include <cstdint>
#include <functional>

#include "link/ExchangeStop.h"

class Instrument;
class Measurement;
class Method;
struct CHANNEL_PARAMS;

// Opens the port named by the Port setting, makes contact and records which
// parts of the instrument answer: flow path and gas system, injector
// sensors, the lamp currents and high voltage read back, and the channels
// that carry a lamp; then a new measurement, unless measured rows are kept
// (see ChannelsDifferText).  True when contact was made.  Without contact (or when
// the port cannot be opened, with message 11 only when `showPortMessage`)
// the program goes into its offline state and the result is false.
bool ConnectInstrument(Instrument& instrument, Method& method, Measurement& measurement, bool showPortMessage);

// The offline state after a failed connect: injector sensors assumed,
// channel A alone, no element on channel A, and a new measurement (through
// the instrument's connect host).  A measurement that holds results is
// kept as it is, method and channels included: going offline never drops
// measured rows.
void SetOfflineState(Instrument& instrument, Method& method, const Measurement& measurement);

// The connect dialog's connect: the channel configuration and elements are
// cleared so the lamps that answer set them again, then ConnectInstrument.
// Over a measurement that holds results they stay: the connect keeps the
// run whether it succeeds or fails.
bool ReconnectInstrument(Instrument& instrument, Method& method, Measurement& measurement, bool showPortMessage);

// A connect over a measurement that holds results keeps it: no new
// measurement, the rows and their emergency copy stay, and so do the
// method's channels, elements and lamp settings.  When the lamps report
// other channels or elements than the run's, ChannelsDifferText says so
// (an information box) and the reported channels are held back
// (Instrument::ReportedChannelsHeldBack) until the next new measurement
// takes them (TakeReportedChannels).  Such a connect also marks the run's
// method as not confirmed by the instrument
// (Instrument::RunMethodUnconfirmed): the windows above send it again.
QString ChannelsDifferText(const QString& reported, const QString& run);
// The channels of `channels` as the text above names them ("A As, B Hg").
QString ChannelsText(const CHANNEL_PARAMS& channels);
// True when `reported` holds the channels of `run` with the same elements.
bool SameChannels(const CHANNEL_PARAMS& run, const CHANNEL_PARAMS& reported);
// Channels held back at a connect become the method's (and the detected
// channel mode); nothing when none are held back.  GUI thread.
void TakeReportedChannels(Instrument& instrument, Method& method);

// Probes run by ConnectInstrument; each sets its presence flag and shows its
// error box when the part is silent.  True when the part answered.
bool ProbeFlowPath(Instrument& instrument);
bool ProbeGasSystem(Instrument& instrument);

// Channel mode from the lamps found: 0 A, 1 B, 2 C, 3 A+B, 4 A+C, 5 B+C,
// 6 A+B+C; -1, -2, -3 when reading the lamp of channel A, B or C failed;
// -255 when no channel carries a lamp.  With `stop`, its request cuts the
// read under way and ends the detection (as a failed read).
int DetectChannelMode(Instrument& instrument, Method& method, const ExchangeStop* stop = nullptr);
// Moves the elements the lamp-information replies reported
// (ReportedElement) into ChannelParams.Element.  GUI thread: the method's
// records are written there only, so the windows read them without locks.
void TakeReportedElements(Instrument& instrument, Method& method);
// The channel mode of the presence of lamps in channels A, B and C (-255
// for none).
int ChannelModeOf(bool a, bool b, bool c);

// Reads the bottle pressure and shows it in the main window (not on
// generation-3 instruments or without a flow path).
void ShowBottlePressure(Instrument& instrument);

// Brings the auto sampler's needle to its rest position and initialises the
// sampler when the instrument asks for it; nothing without auto sampler.
// `stop` (a long operation's) cuts its waits and ends it without a box.
void ResetSamplerNeedle(Instrument& instrument, Method& method, const ExchangeStop* stop = nullptr);

// Reads the liquid levels of the flow path and of the injector, as far as
// they are present; the replies update LevelFlags.  With `stop`, no
// exchange is begun once it says true.
void RefreshLiquidLevels(Instrument& instrument, const std::function<bool()>& stop = {});

// Failure codes AutoAdjustReferenceLight adds up.
enum ReferenceLightFailure : int {
  ReferenceLightDownFailed = 1,  // a step that lowers the reading failed
  ReferenceLightUpFailed = 2,    // a step that raises the reading failed
  ReferenceLightBackFailed = 4,  // the move back to the best position failed (each time)
  ReferenceLightStuckHigh = 8,   // the reading stayed above the window for the most steps
  ReferenceLightStuckLow = 16,   // the reading stayed below the window with all readings held
  ReferenceLightNoReading = 32,  // no live point came after a move: nothing more was judged
};
// How long (program ms) the adjustment waits for a live point made after a
// move.
inline constexpr int64_t kReferenceLightWaitMs = 1000;
// The most readings (and steps of one direction) the adjustment takes.
inline constexpr int ReferenceLightMaxReadings = 600;
// Readings after which the motor goes back to the best position.
inline constexpr int ReferenceLightSearchReadings = 268;

// Moves the reference light motor of `channel` (1-3) until the channel's
// live reading lies between 300 and 600; 0 when done, else the sum of the
// failure codes above.  The live stream must be running.  With `stop`, no
// step is begun once it says true; with `exchangeStop`, its request also
// cuts the exchange under way (see ExchangeStop.h).  The main window's Stop
// button is disabled meanwhile and enabled again at the end, unless
// `mainStopButton` is false (a caller with a Stop of its own, such as the
// self-diagnosis, leaves the main window's as it is).
int AutoAdjustReferenceLight(Instrument& instrument, Measurement& measurement, int channel,
                             const std::function<bool()>& stop = {}, const ExchangeStop* exchangeStop = nullptr,
                             bool mainStopButton = true);
