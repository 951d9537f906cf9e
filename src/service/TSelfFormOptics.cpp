// The optics test of the wizard's page 3: lamp currents and high voltage,
// the optical path, the background light of each channel in use and the
// difference between reference and sample light.
#include <QLabel>

#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"

bool TSelfForm::MoveFurnace(float height, bool stopAtFailure) {
  const bool set = instrument_.Link()
                       .Exchange([height](LinkCommands& c) { return c.SetFurnaceHeight(height); }, {.seconds = 3})
                       .Done();
  if (!set && stopAtFailure) return false;
  const bool moved =
      instrument_.Link().Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, {.seconds = 200}).Done();
  return set && moved;
}

void TSelfForm::RunOpticsTest() {
  using SelfCheck::Verdict;
  SELF_TEST_RESULTS& r = Results;
  const auto stop = [this] { return stopTests_; };

  // Lamp currents and high voltage; the furnace at 8 mm.
  int done = 0;
  const bool lamps =
      instrument_.Link()
          .Exchange([](LinkCommands& c) { return c.SetLampCurrents(40, 40, 40, 40, 40, 40); }, {.seconds = 5})
          .Done();
  if (stopTests_) return;
  const bool voltage =
      instrument_.Link()
          .Exchange([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); }, {.seconds = 3})
          .Done();
  if (stopTests_) return;
  if (lamps && voltage) ++done;
  if (MoveFurnace(8.0f, false)) ++done;
  if (stopTests_) return;
  strSettingState->setText(done == 2 ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));

  // Optical path.
  r.LightPathOk =
      instrument_.Link().Exchange([](LinkCommands& c) { return c.InitOpticalPath(30); }, {.seconds = 30}).Done();
  r.Measured.LightPath = true;
  lbLightInitState->setText(Verdict(r.LightPathOk));
  if (stopTests_) return;

  // Background light of each channel in use, with the reference light.
  instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); },
                              {.seconds = 5});  // the reply is not judged
  QLabel* panes[3] = {lbMotorAInitState, lbMotorBInitState, lbMotorCInitState};
  for (int c = 0; c < 3; ++c) {
    if (stopTests_) return;
    if (!SelfCheck::ChannelInUse(ChannelMode, c)) {
      panes[c]->setText(QStringLiteral("--"));
      continue;
    }
    // The adjustment brings the live point, as the filter in use gives it,
    // into 300..600: the check reads that same value.
    AutoAdjustReferenceLight(instrument_, measurement_, c + 1, stop);
    if (stopTests_) return;
    const float level = measurement_.LivePoint.Get(c);
    r.BackgroundOk[c] = level >= 300.0f && level <= 600.0f;
    r.Measured.Background[c] = true;
    panes[c]->setText(Verdict(r.BackgroundOk[c]));
  }

  // The reference light must be clearly brighter than the sample light in
  // at least one channel; without the light path no verdict.  A stop while
  // the sample light is in puts the reference light back.
  if (stopTests_) return;
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 10}).Done()) {
    r.Measured.Optics = !stopTests_;  // a failed command, not a stop
    return;
  }
  const bool waited = StoppableDelay(2000);
  const DOUBLE_CHANNEL_DATA_STRUCT sample = measurement_.LivePoint.Load();
  const bool back =
      instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectReferenceLight(); }, {.seconds = 10}).Done();
  if (!waited || stopTests_) return;
  if (!back) {
    r.Measured.Optics = true;
    return;
  }
  if (!StoppableDelay(2000)) return;
  const DOUBLE_CHANNEL_DATA_STRUCT reference = measurement_.LivePoint.Load();
  r.OpticsOk = false;
  for (int c = 0; c < 3; ++c)
    if (reference.Get(c) - sample.Get(c) > 100.0f) r.OpticsOk = true;
  r.Measured.Optics = true;
  lbLightState->setText(Verdict(r.OpticsOk));
}
