#include "service/SelfCheckGasPathTest.h"

#include "core/StatusRecords.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

bool SelfCheckGasPathTest::SwitchValves(std::initializer_list<int> valves, int state) {
  bool all = true;
  for (int valve : valves) {
    // Once Stop was pressed no valve is switched on; switching off goes on.
    if (state != 0 && Stopped()) return false;
    all = c_.instrument.Link()
              .Exchange([valve, state](LinkCommands& c) { return c.SwitchValve(valve, state); }, {.seconds = 3})
              .Done() &&
          all;
  }
  return all;
}

void SelfCheckGasPathTest::GasPhase(SelfCheckPane pane, bool started, bool always, int steps, int stepPercent,
                                    double* pressure) {
  view().Cover(SelfCheckBar::GasPath, pane, 0);
  if (!started && !always) {
    view().HideProgress(SelfCheckBar::GasPath);  // no steps: the pane stays hidden
    return;
  }
  ProgressSteps(SelfCheckBar::GasPath, steps, stepPercent, true);
  view().Uncover(SelfCheckBar::GasPath, pane);
  // Stopped: the pressure is not read (the pane keeps no value).
  if (pressure && !Stopped() &&
      c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, {.seconds = 3}).Done()) {
    *pressure = c_.instrument.Status().InstrumentReadings.BottlePressure.load();
    view().SetText(pane, QString::asprintf("%.1fKPa", *pressure));
  }
}

void SelfCheckGasPathTest::Run() {
  SELF_TEST_RESULTS& r = results();
  Status& status = c_.instrument.Status();
  // Conditions: pressure, liquid levels, stirrer.
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, {.seconds = 3}).Done()) {
    r.Pressure = status.InstrumentReadings.BottlePressure.load();
    view().SetText(SelfCheckPane::ArValue, QString::asprintf("Pressure：%.1fKPa", r.Pressure));
  }
  r.Measured.Pressure = true;
  if (Stopped()) return;
  if (c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadLiquidLevels(3); }, {.seconds = 3}).Done()) {
    r.LiquidOk = !status.LevelFlags.WaterAbnormal.load() && !status.LevelFlags.CarrierAbnormal.load() &&
                 !status.LevelFlags.ReducerAbnormal.load();
    view().SetText(SelfCheckPane::LiquidState, SelfCheck::Verdict(r.LiquidOk));
  }
  r.Measured.Liquid = true;
  if (Stopped()) return;
  const bool stirring =
      c_.instrument.Link().Exchange([](LinkCommands& c) { return c.StirOn(); }, {.seconds = 5}).Done();
  GasPhase(SelfCheckPane::MotorSpeed, stirring, false, 5, 20, nullptr);
  if (stirring && Stopped()) {
    c_.instrument.Link().Exchange([](LinkCommands& c) { return c.StirOff(); },
                                  {.seconds = 5});  // stopped: the stirrer goes off unread
    return;
  }
  if (stirring &&
      c_.instrument.Link().Exchange([](LinkCommands& c) { return c.ReadStirrerState(3); }, {.seconds = 3}).Done()) {
    r.StirSpeed = status.InstrumentReadings.StirrerSpeed.load();
    view().SetText(SelfCheckPane::MotorSpeed, QString::asprintf("%.1f rad/min", r.StirSpeed));
    // Off only once its state was read: an unreadable stirrer stays on.
    c_.instrument.Link().Exchange([](LinkCommands& c) { return c.StirOff(); },
                                  {.seconds = 5});  // the reply is not judged
  }
  r.Measured.StirSpeed = true;

  // Each valve test is a pair of phases: the valves on, then off.  Stop
  // ends the test before a pair, or after its first phase with the valves
  // of that phase that the second one would have switched off closed; no
  // verdict for a pair that did not run whole.
  const auto stoppedWithOpen = [this](std::initializer_list<int> open) {
    if (!Stopped()) return false;
    SwitchValves(open, 0);
    return true;
  };
  const auto verdict = [this](int test, const QString& text) {
    record().ValveVerdicts[test] = text;
    view().SetText(SelfCheckPane(int(SelfCheckPane::Test111) + 3 * test), text);
  };

  // Test 1: valve 1.
  double p1 = 0, p2 = 0;
  if (Stopped()) return;
  GasPhase(SelfCheckPane::Test1, SwitchValves({1}, 1), false, 30, 3, &p1);
  if (stoppedWithOpen({1})) return;
  GasPhase(SelfCheckPane::Test11, SwitchValves({1}, 0), false, 30, 3, &p2);
  if (Stopped()) return;
  const double d = p1 - p2;
  if (d < 5)
    verdict(0, QStringLiteral("Normal"));
  else if (d < 10)
    verdict(0, QStringLiteral("T4,MV2,MV8 interface abnormal "));
  else if (d < 20)
    verdict(0, QStringLiteral("Bottle cap loose   "));

  // Test 2: valves 1 and 2.
  double p3 = 0, p4 = 0;
  if (Stopped()) return;
  GasPhase(SelfCheckPane::Test2, SwitchValves({1, 2}, 1), false, 30, 3, &p3);
  if (stoppedWithOpen({1, 2})) return;
  GasPhase(SelfCheckPane::Test22, SwitchValves({1, 2}, 0), true, 30, 3, &p4);
  if (Stopped()) return;
  verdict(1, p3 - p4 >= 8 ? QStringLiteral("T1 port issue  ") : QStringLiteral("Normal"));

  // Test 3: valves 1, 5 and 6 (5 and 6 stay on).
  double p5 = 0, p6 = 0;
  if (Stopped()) return;
  GasPhase(SelfCheckPane::Test3, SwitchValves({1, 5, 6}, 1), false, 30, 3, &p5);
  if (stoppedWithOpen({1})) return;
  GasPhase(SelfCheckPane::Test33, SwitchValves({1}, 0), true, 30, 3, &p6);
  if (Stopped()) return;
  verdict(2, QString::asprintf("%s\r\n", p5 - p6 >= 10 ? "T3 port, syringe issue " : "Normal"));

  // Test 4: valves 1, 2 and 4 (2 and 4 stay on).
  double p7 = 0, p8 = 0;
  if (Stopped()) return;
  GasPhase(SelfCheckPane::Test4, SwitchValves({1, 2, 4}, 1), false, 30, 3, &p7);
  if (stoppedWithOpen({1})) return;
  GasPhase(SelfCheckPane::Test44, SwitchValves({1}, 0), true, 30, 3, &p8);
  if (Stopped()) return;
  verdict(3, p7 - p8 >= 8 ? QStringLiteral("Sample loop issue ") : QStringLiteral("Normal"));
}
