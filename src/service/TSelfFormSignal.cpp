// The signal-processing test of the wizard's page 3: the negative high
// voltage against its read-back, the DAC/ADC check, the measurement
// settings and the fluorescence at each furnace height.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"
#include "widgets/ChartLibrary.h"

void TSelfForm::RunSignalTest() {
  SELF_TEST_RESULTS& r = Results;

  // Negative high voltage: 240 to 320 V in steps of 10, each read back in
  // whole volts once it has settled.  A stop during the steps sets the
  // voltage back to 280 V and gives no verdict on a part of the steps.
  LightScrollBox->verticalScrollBar()->setValue(0);
  for (int i = 0; i < 9; ++i) {
    if (stopTests_) break;
    const int volts = 240 + 10 * i;
    if (instrument_.Link()
            .Exchange([volts](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, volts); }, {.seconds = 3})
            .Done()) {
      if (!StoppableDelay(5000)) break;
      r.HvMeasured[i] = instrument_.Status().HighVoltageReadback.load() / 10;
      ChartLibrary::Append(IF1, volts, r.HvMeasured[i]);
    }
    StoppableDelay(500);
  }
  if (stopTests_) {
    instrument_.Link().Exchange([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); },
                                {.seconds = 3});
    return;
  }
  r.HvOk = true;
  for (int i = 1; i < 9; ++i)
    if (r.HvMeasured[i] < r.HvMeasured[i - 1]) r.HvOk = false;
  r.Measured.Hv = true;

  // DAC/ADC.
  LightScrollBox->verticalScrollBar()->setValue(DacAdcHeading->y());
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.TestDacAdc(3); }, {.seconds = 3}).Done())
    r.DacAdcOk = instrument_.Status().InstrumentStatus.DacAdcOk.load() != 0;
  r.Measured.DacAdc = true;
  lbDacAdcState->setText(r.DacAdcOk ? QStringLiteral("working") : QStringLiteral("Exist abnormal"));
  if (stopTests_) return;

  // Measurement settings.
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
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, {.seconds = 10}).Done())
    ++done;
  r.MeasParamsOk = done == 2;
  r.Measured.MeasParams = true;
  lbSetState->setText(r.MeasParamsOk ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));
  if (stopTests_) return;

  // Fluorescence from 8 mm down to 0, the channels in use drawn.
  QLineSeries* channels[3] = {IF_A, IF_B, IF_C};
  for (int c = 0; c < 3; ++c)
    ChartLibrary::ShowSeries(SingalChart2, channels[c], SelfCheck::ChannelInUse(ChannelMode, c));
  for (int h = 8; h >= 0 && !stopTests_; --h) {
    if (!MoveFurnace(float(h), false)) continue;
    if (!StoppableDelay(5000)) break;
    r.FluorescenceByHeight[h] = measurement_.LivePoint.Load();
    r.Measured.Height[h] = true;
    for (int c = 0; c < 3; ++c) ChartLibrary::Append(channels[c], h, r.FluorescenceByHeight[h].Get(c));
    ChartLibrary::FitValueAxis(SingalChart2, {IF_A, IF_B, IF_C});
  }

  // The furnace back at 8 mm, also after a stop.
  MoveFurnace(8.0f, true);
}
