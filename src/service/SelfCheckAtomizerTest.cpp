#include "service/SelfCheckAtomizerTest.h"

#include <QCoreApplication>
#include <cstdlib>
#include <optional>

#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

using SelfCheck::Verdict;

bool SelfCheckAtomizerTest::HoldReached(const int32_t* temperatures, int setPoint) {
  const int32_t m = (temperatures[28] + temperatures[29] + temperatures[30]) / 3;
  return std::abs(m - setPoint) < 5;
}

void SelfCheckAtomizerTest::HeatWait() { ProgressSteps(SelfCheckBar::Heating, 60, 1, true); }

bool SelfCheckAtomizerTest::HoldCurve(int setPoint, int32_t* temperatures, int* count, SelfCheckSeries series,
                                      bool* ok, bool* measured, bool* unread) {
  ReadingMoment since = Readings().Now();
  if (!Ask([setPoint](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, setPoint, 280); }, 3).Done() ||
      Stopped() || !Ask([](LinkCommands& c) { return c.HeaterOn(); }, 3).Done()) {
    // The hold could not begin: a failure verdict (not after a stop).
    FailureVerdict(*measured);
    return false;
  }
  // Each sample from a read-back newer than the one before it (the first
  // newer than the set point's command): a sample that does not come ends
  // the curve without a verdict.
  for (int i = 0; i < 60 && !Stopped(); ++i) {
    const std::optional<uint16_t> t = AwaitFresh([&] { return Readings().AtomizerTemperature(since); });
    if (Stopped()) break;
    if (!t) {
      *unread = !*measured;
      break;
    }
    since = Readings().Now();
    temperatures[i] = *t;
    *count = i + 1;
    view().Append(series, 30.0 * i, temperatures[i]);
    if (i == 30) {
      *ok = HoldReached(temperatures, setPoint);
      *measured = true;
    }
    if (!StoppableDelay(30000)) break;
  }
  return true;
}

std::optional<uint16_t> SelfCheckAtomizerTest::StartTemperature() {
  const ReadingMoment now = Readings().Now();
  return AwaitFresh([&] { return Readings().AtomizerTemperature(now); });
}

void SelfCheckAtomizerTest::Run() {
  SELF_TEST_RESULTS& r = results();
  // The two commands of a check, the second one not once Stop was pressed.
  const auto pair = [this](const TVtComm32::Sender& first, const TVtComm32::Sender& second) {
    return Ask(first, 3).Done() && !Stopped() && Ask(second, 3).Done();
  };
  const TVtComm32::Sender heaterOff = [](LinkCommands& c) { return c.HeaterOff(); };
  const TVtComm32::Sender heaterOn = [](LinkCommands& c) { return c.HeaterOn(); };
  const TVtComm32::Sender setPoint100 = [](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 100, 280); };

  // Heating off: the temperature stays put.  A stop leaves the pane without
  // a verdict (the wait did not run its length).
  view().ScrollTo(SelfCheckSpot::AtomizerTop);
  view().SetProgressRange(SelfCheckBar::Heating, 0, 60);
  view().Cover(SelfCheckBar::Heating, SelfCheckPane::HeatState1, 0);
  QCoreApplication::processEvents();
  // The temperature at the start is one read back after the check began,
  // the one judged against it one read back after the commands.
  std::optional<uint16_t> t0 = StartTemperature();
  ReadingMoment asked = Readings().Now();
  if (pair(heaterOff, setPoint100)) {
    HeatWait();
    const std::optional<uint16_t> t1 = AwaitFresh([&] { return Readings().AtomizerTemperature(asked); });
    view().Uncover(SelfCheckBar::Heating, SelfCheckPane::HeatState1);
    // The temperature is the instrument's only while the link holds.
    if (!Stopped() && (!t0 || !t1)) {
      r.Unread.HeatOff = true;
      ShowUnread(SelfCheckPane::HeatState1);
    } else if (!Stopped()) {
      r.HeatOffOk = std::abs(int(*t1) - int(*t0)) <= 5;
      r.Measured.HeatOff = true;
      view().SetText(SelfCheckPane::HeatState1, Verdict(r.HeatOffOk));
    }
  } else {
    view().HideProgress(SelfCheckBar::Heating);  // no verdict: the pane stays hidden
    FailureVerdict(r.Measured.HeatOff);
  }

  // Heating on: the temperature rises.
  if (!Stopped()) {
    view().Cover(SelfCheckBar::Heating, SelfCheckPane::HeatState2, 0);
    t0 = StartTemperature();
    asked = Readings().Now();
    if (pair(setPoint100, heaterOn)) {
      HeatWait();
      const std::optional<uint16_t> t1 = AwaitFresh([&] { return Readings().AtomizerTemperature(asked); });
      view().Uncover(SelfCheckBar::Heating, SelfCheckPane::HeatState2);
      if (!Stopped() && (!t0 || !t1)) {
        r.Unread.HeatOn = true;
        ShowUnread(SelfCheckPane::HeatState2);
      } else if (!Stopped()) {
        r.HeatOnOk = int(*t1) - int(*t0) > 5;
        r.Measured.HeatOn = true;
        view().SetText(SelfCheckPane::HeatState2, Verdict(r.HeatOnOk));
      }
    } else {
      view().HideProgress(SelfCheckBar::Heating);
      FailureVerdict(r.Measured.HeatOn);
    }
  }

  // The 100 and 200 degree holds, a sample every 30 s for 30 minutes each.
  if (!Stopped())
    HoldCurve(100, r.Temp100, &r.Temp100Count, SelfCheckSeries::Hold100, &r.Temp100Ok, &r.Measured.Temp100,
              &r.Unread.Temp100);
  view().ScrollTo(SelfCheckSpot::FurnaceMotor);
  if (!Stopped())
    HoldCurve(200, r.Temp200, &r.Temp200Count, SelfCheckSeries::Hold200, &r.Temp200Ok, &r.Measured.Temp200,
              &r.Unread.Temp200);

  // Furnace-height motor.  The heater goes off whether or not Stop was
  // pressed (the safe state); a stop ends the test here.  A stop during
  // the motor check cuts its wait and moves nothing more: the report says
  // where the furnace was left.
  if (c_.stop.Requested())
    SafeState(heaterOff, 3);  // the reply is not judged
  else
    Ask(heaterOff, 3);
  if (Stopped()) return;
  const bool initialised = Ask([](LinkCommands& c) { return c.InitMotor(2, 255); }, 255).Done();
  if (c_.stop.Requested()) {
    NoteLeft(QStringLiteral("the furnace-height motor was initialising when the test was stopped; the furnace "
                            "was not moved to 8.0 mm"));
    return;
  }
  r.FurnaceMotorOk = initialised && Ask([](LinkCommands& c) { return c.SetFurnaceHeight(8.0f); }, 3).Done() &&
                     !Stopped() && Ask([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, 200).Done();
  if (c_.stop.Requested() && !r.FurnaceMotorOk) {
    NoteLeft(QStringLiteral("the furnace was on its way to 8.0 mm"));
    return;
  }
  if (Stopped()) return;
  if (!r.FurnaceMotorOk) {
    FailureVerdict(r.Measured.FurnaceMotor);
  } else {
    r.Measured.FurnaceMotor = true;
  }
  view().SetText(SelfCheckPane::FurnaceState,
                 r.FurnaceMotorOk ? QStringLiteral("complete ") : QStringLiteral("Abnormal"));
}
