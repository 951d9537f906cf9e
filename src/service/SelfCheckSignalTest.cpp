#include "service/SelfCheckSignalTest.h"

#include "core/Measurement.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

void SelfCheckSignalTest::Run() {
  SELF_TEST_RESULTS& r = results();

  // Negative high voltage: 240 to 320 V in steps of 10, each read back in
  // whole volts once it has settled.  A stop during the steps sets the
  // voltage back to 280 V and gives no verdict on a part of the steps.
  view().ScrollTo(SelfCheckSpot::SignalTop);
  for (int i = 0; i < 9; ++i) {
    if (Stopped()) break;
    const int volts = 240 + 10 * i;
    if (c_.instrument.Link()
            .Exchange([volts](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, volts); }, {.seconds = 3})
            .Done()) {
      if (!StoppableDelay(5000)) break;
      r.HvMeasured[i] = c_.instrument.Status().HighVoltageReadback.load() / 10;
      view().Append(SelfCheckSeries::HighVoltage, volts, r.HvMeasured[i]);
    }
    StoppableDelay(500);
  }
  if (Stopped()) {
    c_.instrument.Link().Exchange([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); },
                                  {.seconds = 3});
    return;
  }
  r.HvOk = true;
  for (int i = 1; i < 9; ++i)
    if (r.HvMeasured[i] < r.HvMeasured[i - 1]) r.HvOk = false;
  r.Measured.Hv = true;

  // DAC/ADC.
  view().ScrollTo(SelfCheckSpot::DacAdc);
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.TestDacAdc(3); }, {.seconds = 3}).Done())
    r.DacAdcOk = c_.instrument.Status().InstrumentStatus.DacAdcOk.load() != 0;
  r.Measured.DacAdc = true;
  view().SetText(SelfCheckPane::DacAdcState, r.DacAdcOk ? QStringLiteral("working") : QStringLiteral("Exist abnormal"));
  if (Stopped()) return;

  // Measurement settings.
  const std::optional<bool> set = SetMeasuringLampsAndVoltage();
  if (!set) return;
  int done = *set ? 1 : 0;
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 10}).Done())
    ++done;
  r.MeasParamsOk = done == 2;
  r.Measured.MeasParams = true;
  view().SetText(SelfCheckPane::SetState,
                 r.MeasParamsOk ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));
  if (Stopped()) return;

  // Fluorescence from 8 mm down to 0, the channels in use drawn.
  const SelfCheckSeries channels[3] = {SelfCheckSeries::FluorescenceA, SelfCheckSeries::FluorescenceB,
                                       SelfCheckSeries::FluorescenceC};
  for (int c = 0; c < 3; ++c) view().ShowFluorescence(c, SelfCheck::ChannelInUse(record().ChannelMode, c));
  for (int h = 8; h >= 0 && !Stopped(); --h) {
    if (!MoveFurnace(float(h), false)) continue;
    if (!StoppableDelay(5000)) break;
    r.FluorescenceByHeight[h] = c_.measurement.LivePoint.Load();
    r.Measured.Height[h] = true;
    for (int c = 0; c < 3; ++c) view().Append(channels[c], h, r.FluorescenceByHeight[h].Get(c));
    view().FitFluorescence();
  }

  // The furnace back at 8 mm, also after a stop.
  MoveFurnace(8.0f, true);
}
