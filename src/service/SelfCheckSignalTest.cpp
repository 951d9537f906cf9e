#include "service/SelfCheckSignalTest.h"

#include "core/Measurement.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

void SelfCheckSignalTest::Run() {
  Steps();
  // Once the sample light was asked for, a stop puts the reference light
  // back (the light the other tests and a measurement start from).
  if (c_.stop.Requested() && sampleLightAsked_)
    SafeState([](LinkCommands& c) { return c.SelectReferenceLight(); }, 10);
}

void SelfCheckSignalTest::Steps() {
  SELF_TEST_RESULTS& r = results();
  const auto safeVoltage = [this] {
    SafeState([](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, 280); }, 3);
  };

  // Negative high voltage: 240 to 320 V in steps of 10, each read back in
  // whole volts once it has settled.  A stop during the steps sets the
  // voltage back to 280 V and gives no verdict on a part of the steps.
  // Each step takes only a read-back that came after its own command.
  view().ScrollTo(SelfCheckSpot::SignalTop);
  for (int i = 0; i < 9; ++i) {
    if (Stopped()) break;
    const int volts = 240 + 10 * i;
    const ReadingMoment asked = Readings().Now();
    if (Ask([volts](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 200, volts); }, 3).Done()) {
      if (!StoppableDelay(5000)) break;
      const std::optional<uint16_t> read = AwaitFresh([&] { return Readings().HighVoltage(asked); });
      if (Stopped()) break;
      if (read) {
        r.HvMeasured[i] = *read / 10;
        r.Measured.HvStep[i] = true;
        view().Append(SelfCheckSeries::HighVoltage, volts, r.HvMeasured[i]);
      } else {
        r.Unread.HvStep[i] = true;
      }
    }
    StoppableDelay(500);
  }
  if (Stopped()) {
    if (c_.stop.Requested()) safeVoltage();
    return;
  }
  // Rising only when every step was read: a step whose command failed gives
  // "Abnormal", never a zero that seems to rise; a step answered but not
  // read again gives no verdict.
  bool allRead = true, anyFailed = false, anyUnread = false;
  for (int i = 0; i < 9; ++i) {
    allRead = allRead && r.Measured.HvStep[i];
    anyUnread = anyUnread || r.Unread.HvStep[i];
    anyFailed = anyFailed || (!r.Measured.HvStep[i] && !r.Unread.HvStep[i]);
  }
  r.HvOk = allRead;
  for (int i = 1; i < 9 && allRead; ++i)
    if (r.HvMeasured[i] < r.HvMeasured[i - 1]) r.HvOk = false;
  if (allRead)
    r.Measured.Hv = true;
  else if (anyFailed)
    FailureVerdict(r.Measured.Hv);
  else if (anyUnread)
    r.Unread.Hv = true;

  // DAC/ADC.
  view().ScrollTo(SelfCheckSpot::DacAdc);
  const bool tested = Ask([](LinkCommands& c) { return c.TestDacAdc(3); }, 3).Done();
  if (Stopped()) return;
  r.DacAdcOk = tested && c_.instrument.Status().InstrumentStatus.DacAdcOk.load() != 0;
  if (tested)
    r.Measured.DacAdc = true;
  else
    FailureVerdict(r.Measured.DacAdc);
  view().SetText(SelfCheckPane::DacAdcState, r.DacAdcOk ? QStringLiteral("working") : QStringLiteral("Exist abnormal"));

  // Measurement settings.
  const std::optional<bool> set = SetMeasuringLampsAndVoltage();
  if (!set) return;
  int done = *set ? 1 : 0;
  const ExchangeResult toSample = Ask([](LinkCommands& c) { return c.SelectSampleLight(); }, 10);
  sampleLightAsked_ = toSample.WentOut();
  if (toSample.Done()) ++done;
  if (Stopped()) return;
  r.MeasParamsOk = done == 2;
  if (r.MeasParamsOk)
    r.Measured.MeasParams = true;
  else
    FailureVerdict(r.Measured.MeasParams);
  view().SetText(SelfCheckPane::SetState,
                 r.MeasParamsOk ? QStringLiteral("Set Success!") : QStringLiteral("Setting failed  "));

  // Fluorescence from 8 mm down to 0, the channels in use drawn.
  const SelfCheckSeries channels[3] = {SelfCheckSeries::FluorescenceA, SelfCheckSeries::FluorescenceB,
                                       SelfCheckSeries::FluorescenceC};
  for (int c = 0; c < 3; ++c) view().ShowFluorescence(c, SelfCheck::ChannelInUse(record().ChannelMode, c));
  int at = -1;  // the height the furnace was last brought to
  for (int h = 8; h >= 0 && !Stopped(); --h) {
    // A live point made after the furnace reached the height.
    if (!MoveFurnace(float(h), false)) continue;
    const ReadingMoment moved = Readings().Now();
    at = h;
    if (!StoppableDelay(5000)) break;
    const std::optional<DOUBLE_CHANNEL_DATA_STRUCT> point = AwaitFresh([&] { return Readings().LivePoint(moved); });
    if (Stopped()) break;
    if (!point) {
      r.Unread.Height[h] = true;
      continue;
    }
    r.FluorescenceByHeight[h] = *point;
    r.Measured.Height[h] = true;
    for (int c = 0; c < 3; ++c) view().Append(channels[c], h, r.FluorescenceByHeight[h].Get(c));
    view().FitFluorescence();
  }

  // The furnace back at 8 mm.  After a stop it stays where it is: the move
  // takes minutes, which is no safe state; the report says where.
  if (c_.stop.Requested()) {
    if (r.StopNote.isEmpty() && at >= 0)
      NoteLeft(QStringLiteral("the furnace was left at %1 mm, not moved back to 8.0 mm").arg(at));
    return;
  }
  if (Stopped()) return;
  MoveFurnace(8.0f, true);
}
