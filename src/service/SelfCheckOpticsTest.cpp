#include "service/SelfCheckOpticsTest.h"

#include <optional>

#include "core/Measurement.h"
#include "link/InstrumentConnect.h"
#include "service/SelfCheckSupport.h"

using SelfCheck::Verdict;

void SelfCheckOpticsTest::Run() {
  SELF_TEST_RESULTS& r = results();
  const auto stop = [this] { return Stopped(); };

  // Lamp currents and high voltage; the furnace at 8 mm.
  const std::optional<bool> set = SetMeasuringLampsAndVoltage();
  if (!set) return;
  int done = *set ? 1 : 0;
  if (MoveFurnace(8.0f, false)) ++done;
  if (Stopped()) return;
  if (done == 2)
    r.Measured.Settings = true;
  else
    FailureVerdict(r.Measured.Settings);
  view().SetText(SelfCheckPane::SettingState,
                 done == 2 ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));

  // Optical path.  A wait cut by Stop gives no verdict.
  const bool lightPath = Ask([](LinkCommands& c) { return c.InitOpticalPath(30); }, 30).Done();
  if (Stopped()) return;
  r.LightPathOk = lightPath;
  if (lightPath)
    r.Measured.LightPath = true;
  else
    FailureVerdict(r.Measured.LightPath);
  view().SetText(SelfCheckPane::LightInitState, Verdict(r.LightPathOk));

  // Background light of each channel in use, with the reference light.
  Ask([](LinkCommands& c) { return c.SelectReferenceLight(); }, 5);  // the reply is not judged
  const SelfCheckPane panes[3] = {SelfCheckPane::MotorAInitState, SelfCheckPane::MotorBInitState,
                                  SelfCheckPane::MotorCInitState};
  for (int c = 0; c < 3; ++c) {
    if (Stopped()) return;
    if (!SelfCheck::ChannelInUse(record().ChannelMode, c)) {
      view().SetText(panes[c], QStringLiteral("--"));
      continue;
    }
    // The adjustment brings the live point, as the filter in use gives it,
    // into 300..600: the check reads that same value.
    // The wizard has its own Stop: the main window's stays as it is.
    // A live point made after the adjustment's last move.
    AutoAdjustReferenceLight(c_.instrument, c_.measurement, c + 1, stop, &c_.stop, false);
    if (Stopped()) return;
    const ReadingMoment adjusted = Readings().Now();
    const std::optional<DOUBLE_CHANNEL_DATA_STRUCT> point = AwaitFresh([&] { return Readings().LivePoint(adjusted); });
    if (Stopped()) return;
    if (!point) {
      r.Unread.Background[c] = true;
      ShowUnread(panes[c]);
      continue;
    }
    const float level = point->Get(c);
    r.BackgroundOk[c] = level >= 300.0f && level <= 600.0f;
    r.Measured.Background[c] = true;
    view().SetText(panes[c], Verdict(r.BackgroundOk[c]));
  }

  // The reference light must be clearly brighter than the sample light in
  // at least one channel; without the light path no verdict.  Once the
  // sample light was asked for, a stop puts the reference light back.
  if (Stopped()) return;
  const ExchangeResult toSample = Ask([](LinkCommands& c) { return c.SelectSampleLight(); }, 10);
  if (!toSample.Done()) {
    if (c_.stop.Requested() && toSample.WentOut())
      SafeState([](LinkCommands& c) { return c.SelectReferenceLight(); }, 10);
    FailureVerdict(r.Measured.Optics);  // a failed command, not a stop
    return;
  }
  // Each light's point made after the command that selected it.
  ReadingMoment selected = Readings().Now();
  const bool waited = StoppableDelay(2000);
  const std::optional<DOUBLE_CHANNEL_DATA_STRUCT> sample =
      waited ? AwaitFresh([&] { return Readings().LivePoint(selected); }) : std::nullopt;
  const auto toReference = [](LinkCommands& c) { return c.SelectReferenceLight(); };
  const bool back = (waited && !Stopped() ? Ask(toReference, 10) : SafeState(toReference, 10)).Done();
  if (!waited || Stopped()) return;
  if (!back) {
    FailureVerdict(r.Measured.Optics);
    return;
  }
  selected = Readings().Now();
  if (!StoppableDelay(2000)) return;
  const std::optional<DOUBLE_CHANNEL_DATA_STRUCT> reference = AwaitFresh([&] { return Readings().LivePoint(selected); });
  if (Stopped()) return;
  if (!sample || !reference) {
    r.Unread.Optics = true;
    ShowUnread(SelfCheckPane::LightState);
    return;
  }
  r.OpticsOk = false;
  for (int c = 0; c < 3; ++c)
    if (reference->Get(c) - sample->Get(c) > 100.0f) r.OpticsOk = true;
  r.Measured.Optics = true;
  view().SetText(SelfCheckPane::LightState, Verdict(r.OpticsOk));
}
