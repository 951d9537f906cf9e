// The signal-processing test of the wizard's page 3: the negative high
// voltage against its read-back, the DAC/ADC check, the measurement
// settings and the fluorescence at each furnace height.
#include <QChart>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>
#include <algorithm>

#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"

namespace {

// Shows `series` (and its legend entry) or hides it.
void ShowSeries(QChart* chart, QLineSeries* series, bool shown) {
  series->setVisible(shown);
  for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(shown);
}

// The value axis fitted to the points of the shown series.
void FitValueAxis(QChart* chart, std::initializer_list<QLineSeries*> series) {
  auto* y = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
  if (!y) return;
  bool any = false;
  double low = 0, high = 0;
  for (QLineSeries* s : series) {
    if (!s->isVisible()) continue;
    for (const QPointF& p : s->points()) {
      low = any ? std::min(low, p.y()) : p.y();
      high = any ? std::max(high, p.y()) : p.y();
      any = true;
    }
  }
  if (!any) return;
  if (high - low < 1e-9) {
    low -= 1;
    high += 1;
  }
  y->setRange(low, high);
  y->applyNiceNumbers();
}

}  // namespace

void TSelfForm::RunSignalTest() {
  SELF_TEST_RESULTS& r = Results;

  // Negative high voltage: 240 to 320 V in steps of 10, each read back in
  // whole volts once it has settled.
  LightScrollBox->verticalScrollBar()->setValue(0);
  for (int i = 0; i < 9; ++i) {
    if (stopTests_) return;  // stopped: no verdict on a part of the steps
    const int volts = 240 + 10 * i;
    if (Exchange([volts](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, volts); }, 3).Done()) {
      Clock::Delay(5000);
      r.HvMeasured[i] = instrument_.Status().HighVoltageReadback.load() / 10;
      IF1->append(volts, r.HvMeasured[i]);
    }
    Clock::Delay(500);
  }
  r.HvOk = true;
  for (int i = 1; i < 9; ++i)
    if (r.HvMeasured[i] < r.HvMeasured[i - 1]) r.HvOk = false;

  // DAC/ADC.
  LightScrollBox->verticalScrollBar()->setValue(DacAdcHeading->y());
  if (Exchange([](LinkCommands& c) { return c.TestDacAdc(3); }, 3).Done())
    r.DacAdcOk = instrument_.Status().InstrumentStatus.DacAdcOk.load() != 0;
  lbDacAdcState->setText(r.DacAdcOk ? QStringLiteral("working") : QStringLiteral("Exist abnormal"));

  // Measurement settings.
  int done = 0;
  const bool lamps = Exchange([](LinkCommands& c) { return c.SetLampCurrents(40, 40, 40, 40, 40, 40); }, 5).Done();
  const bool voltage = Exchange([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); }, 3).Done();
  if (lamps && voltage) ++done;
  if (Exchange([](LinkCommands& c) { return c.SelectSampleLight(); }, 10).Done()) ++done;
  r.MeasParamsOk = done == 2;
  lbSetState->setText(r.MeasParamsOk ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));

  // Fluorescence from 8 mm down to 0, the channels in use drawn.
  QLineSeries* channels[3] = {IF_A, IF_B, IF_C};
  for (int c = 0; c < 3; ++c) ShowSeries(SingalChart2, channels[c], SelfCheck::ChannelInUse(ChannelMode, c));
  for (int h = 8; h >= 0 && !stopTests_; --h) {
    if (!MoveFurnace(float(h), false)) continue;
    Clock::Delay(5000);
    r.FluorescenceByHeight[h] = measurement_.LivePoint.Load();
    for (int c = 0; c < 3; ++c) channels[c]->append(h, r.FluorescenceByHeight[h].Get(c));
    FitValueAxis(SingalChart2, {IF_A, IF_B, IF_C});
  }

  // The furnace back at 8 mm.
  MoveFurnace(8.0f, true);
}
