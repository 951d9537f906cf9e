/*
 * Brackets the intake of a double-beam reading: ToReferenceLight leaves the Reading capture
 * running, and MeasureReference later waits for it to fill, turns it into RefIF and goes over to
 * the sample light. The two must be called in that order. A false result ends the row, whereas a
 * failed light switch is only shown. Waiting processes GUI events, so a stop or the loss of the
 * row is tested after it.
 */
#include "measure/LightPathSwitch.h"

#include <QCoreApplication>
#include <algorithm>
#include <mutex>

#include "core/LampStates.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/SignalCalc.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "measure/ISamplePageHost.h"
#include "measure/ProcedureSteps.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

int64_t LightPathSwitch::ReferenceWaitLimitMs() const {
  const Method& method = steps_.GetMethod();
  // The delay counts twice and a negative one as 0: a DelayB of 5 adds 10 s to the limit, one of
  // -5 adds nothing.
  const double delays = 2.0 * std::max(0.0, method.DelayB);
  return int64_t((method.MeasureParams.ReadTime + kIntakeTimeoutSeconds + delays) * 1000.0);
}

bool LightPathSwitch::ToReferenceLight(bool firstStandard) {
  Measurement& measurement = steps_.GetMeasurement();
  steps_.ShowWindowText(Text(kConvertLight));
  if (!steps_.Link()
           .Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 3, .tries = 2})
           .Done()) {
    steps_.RunLog(Text(kDoubleBeamLog).arg(Text(kReferenceLightFailed)));
    ShowError(Text(kReferenceLightFailed));
  } else if (measurement.InterferenceTestMode.load()) {
    // ToSampleLight turns masked lamps off during the interference test, so all lamps get the
    // method's currents again here; otherwise those channels would have no reference light.
    const LAMP_PARAMS l = steps_.GetMethod().LampParams;
    if (!steps_.Link()
             .Exchange(
                 [&](LinkCommands& c) {
                   return c.SetLampCurrents(l.MainCurrent[0], l.AuxCurrent[0], l.MainCurrent[1], l.AuxCurrent[1],
                                            l.MainCurrent[2], l.AuxCurrent[2]);
                 },
                 {.seconds = 3, .tries = 2})
             .Done())
      ShowError(Text(kLampOnFailed));
  }
  // Done before the capture starts, so no point taken during the adjustment counts as a reference
  // point.
  if (firstStandard && !FirstStandardReferenceAdjustment()) return false;
  measurement.Live().RestartShaping();
  measurement.Live().StartCapture(CaptureList::Reading);
  return true;
}

bool LightPathSwitch::FirstStandardReferenceAdjustment() {
  Measurement& measurement = steps_.GetMeasurement();
  const Method& method = steps_.GetMethod();
  steps_.Busy(Text(kAdjustReferenceLight));
  steps_.ShowWindowText(Text(kAdjustReferenceLight));
  // The main window's Stop stays live: it cuts the exchange under way (its
  // stop of everything ends the wait) and no later step is begun.
  if (steps_.Stopped("reference adjustment")) return false;
  steps_.Link().Exchange([](LinkCommands& c) { return c.InitOpticalPath(20); }, {.seconds = 20});
  if (steps_.Stopped("optical path")) return false;
  steps_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 3, .tries = 2});
  const LAMP_PARAMS lamps = method.LampParams;
  const int config = method.ChannelParams.ChannelConfig;
  int main[3] = {0, 0, 0};
  int aux[3] = {0, 0, 0};
  for (int ch = 0; ch < 3; ++ch) {
    // One command carries the currents of all three lamps, so a stopped lamp is given 0 to keep it
    // from being switched on.
    main[ch] = measurement.LampStates[ch] == LampStopped ? 0 : lamps.MainCurrent[ch];
    aux[ch] = measurement.LampStates[ch] == LampStopped ? 0 : lamps.AuxCurrent[ch];
  }
  // The lamps of later channels are dark while a channel is adjusted; they
  // get their currents back at the end, after a stop too.
  bool lampsChanged = false;
  const auto lampsBack = [&] {
    steps_.Link().Exchange(
        [&](LinkCommands& c) { return c.SetLampCurrents(main[0], aux[0], main[1], aux[1], main[2], aux[2]); },
        {.seconds = 3});
  };
  static const char* const kSuffix[3] = {" A", " B", " C"};
  for (int ch = 0; ch < 3; ++ch) {
    // Only a lamp in use whose channel bit belongs to the configuration is adjusted.
    if (measurement.LampStates[ch] != LampInUse || !(ModeChannels(config) & (1 << ch))) continue;
    if (steps_.Stopped("reference adjustment of a channel")) break;
    steps_.ShowWindowText(Text(kAdjustReferenceLight) + QString::fromLatin1(kSuffix[ch]));
    // Earlier channels keep their currents (0 when their lamp is off).
    int m[3] = {0, 0, 0};
    int a[3] = {0, 0, 0};
    // For channel B (ch = 1) the command carries the currents of A and B and 0 for C.
    for (int k = 0; k <= ch; ++k) {
      m[k] = main[k];
      a[k] = aux[k];
    }
    // Set before the command is sent, so a cut or failed exchange also leads to the currents being
    // restored.
    lampsChanged = true;
    steps_.Link().Exchange([&](LinkCommands& c) { return c.SetLampCurrents(m[0], a[0], m[1], a[1], m[2], a[2]); },
                           {.seconds = 3});
    // Channels count from 1 in this call, from 0 here.
    steps_.Host().CheckReferenceBeam(ch + 1);
  }
  // The break in the loop also arrives here, so a stop at any channel restores the lamps in one
  // place.
  if (steps_.Stopped("reference adjustment end")) {
    if (lampsChanged) lampsBack();
    return false;
  }
  lampsBack();
  // The reference beam has just been adjusted, so an earlier stable blank no longer counts.
  measurement.DoubleBeam.BlankStable = false;
  return true;
}

bool LightPathSwitch::WaitReferencePoints(int points) {
  Measurement& measurement = steps_.GetMeasurement();
  const Session& session = steps_.GetSession();
  Instrument& instrument = steps_.GetInstrument();
  const int64_t end = Clock::TickCount() + ReferenceWaitLimitMs();
  steps_.NoteCheck("reference wait");
  // The receive thread adds the reference points as it stores them in the
  // ring: each stored point wakes this wait, and the waiter's check timer
  // bounds the sleep for a lost link and the time limit.
  const RingWaiter waiter(measurement);
  for (;;) {
    {
      // The count is tested before stop and time limit, so a capture that is full at that moment
      // still succeeds.
      if (measurement.Live().CaptureCount(CaptureList::Reading) >= points) return true;
    }
    if (measurement.StopRequested.load() || session.ExitRequested.load() || !instrument.Connected()) return false;
    if (Clock::TickCount() >= end) return false;
    // This sleeps until some event arrives; without the waiter above, a lost link or the limit
    // could go unnoticed for as long as no event came.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool LightPathSwitch::MeasureReference(SAMPLE_PARAMS* row, int points) {
  Measurement& measurement = steps_.GetMeasurement();
  const bool referenceComplete = WaitReferencePoints(points);
  TDoubleChannelDataList reference;
  // Taken after an incomplete wait too, so the points that did arrive still give a reference
  // signal.
  measurement.Live().TakeCapture(CaptureList::Reading, reference, points);
  // The wait processed events and the row may have been removed meanwhile; this must come before
  // anything is written through the pointer.
  if (steps_.RowGone()) return false;
  // A stop or a close is no bad reading, and a reason noted earlier is kept instead of being
  // overwritten.
  if (!referenceComplete && !measurement.StopRequested.load() && !steps_.GetSession().ExitRequested.load() &&
      steps_.ReadingSpoiled() == ProcedureSteps::Spoiled::No)
    steps_.SpoilReading(ProcedureSteps::Spoiled::Reference);
  // Without any points RefIF keeps the values it had.
  if (reference.Count() > 0) {
    double signal[3];
    ComputeChannelSignals(steps_.GetMethod(), steps_.GetSession(), reference, signal);
    for (int ch = 0; ch < 3; ++ch) row->RefIF[ch] = float(signal[ch]);
  }
  // After a stop no further light command is begun.
  if (steps_.Stopped("sample light")) return false;
  ToSampleLight();
  measurement.Live().RestartShaping();
  return true;
}

void LightPathSwitch::ToSampleLight() {
  const Measurement& measurement = steps_.GetMeasurement();
  if (!steps_.Link()
           .Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 3, .tries = 2})
           .Done()) {
    ShowError(Text(kSampleLightFailed));
  } else if (measurement.InterferenceTestMode.load() && measurement.InterferenceLightOffMask.load() != 0) {
    // Bit 0 is channel A: a mask of 5 (binary 101) darkens A and C while B keeps its current. With
    // a mask of 0 no lamp command is sent at all.
    const int off = measurement.InterferenceLightOffMask.load();
    const LAMP_PARAMS l = steps_.GetMethod().LampParams;
    int m[3], a[3];
    for (int ch = 0; ch < 3; ++ch) {
      const bool dark = (off >> ch) & 1;
      m[ch] = dark ? 0 : l.MainCurrent[ch];
      a[ch] = dark ? 0 : l.AuxCurrent[ch];
    }
    if (!steps_.Link()
             .Exchange([&](LinkCommands& c) { return c.SetLampCurrents(m[0], a[0], m[1], a[1], m[2], a[2]); },
                       {.seconds = 3})
             .Done())
      ShowError(Text(kLampOffFailed));
  }
}
