/*
 * Fills the power part of the results with up to 30 rows of six supply voltages. Each pass asks
 * for the analog and then the digital values, copies them from the instrument's shared status into
 * the results and draws them. A stop or a lost link ends the loop, and rows already taken stay.
 */
#include "service/SelfCheckPowerTest.h"

#include "core/StatusRecords.h"
#include "link/Instrument.h"

void SelfCheckPowerTest::Run() {
  const INSTRUMENT_STATUS& state = c_.instrument.Status().InstrumentStatus;
  SELF_TEST_RESULTS& r = results();
  for (int i = 0; i < 30; ++i) {
    if (Stopped()) return;
    const bool analog = Ask([](LinkCommands& c) { return c.ReadAnalogVoltages(1); }, 2).Done();
    if (Stopped()) return;
    const bool digital = Ask([](LinkCommands& c) { return c.ReadDigitalVoltages(1); }, 2).Done();
    // Counts passes tried, not rows kept: if pass 4 fails, the count is still 5 and row 4 stays
    // unmarked.
    r.PowerSampleCount = i + 1;
    // A sample is kept only when both readings came: the values standing
    // in the status otherwise are older ones (or none).
    if (analog && digital) {
      double* sample = r.PowerSamples[i];
      sample[0] = state.Analog5V.load();
      sample[1] = state.Analog12V.load();
      sample[2] = state.AnalogMinus12V.load();
      sample[3] = state.Digital5V.load();
      sample[4] = state.Digital400V.load();
      sample[5] = state.Digital12V.load();
      r.Measured.PowerSample[i] = true;
      view().Append(SelfCheckSeries::A5v, i, sample[0]);
      view().Append(SelfCheckSeries::A12v, i, sample[1]);
      view().Append(SelfCheckSeries::A12neg, i, sample[2]);
      view().Append(SelfCheckSeries::D5v, i, sample[3]);
      view().Append(SelfCheckSeries::D12v, i, sample[5]);
      view().Append(SelfCheckSeries::D400v, i, sample[4]);
    }
    if (!StoppableDelay(1000)) return;
  }
}
