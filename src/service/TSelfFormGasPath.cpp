// The gas-path test of the wizard's page 3: bottle pressure, liquid levels,
// stirrer, and four valve tests that compare the bottle pressure with valves
// switched on and off.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "core/AbortKey.h"
#include "core/StatusRecords.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"

bool TSelfForm::SwitchValves(std::initializer_list<int> valves, int state) {
  bool all = true;
  for (int valve : valves) {
    // Once Stop was pressed no valve is switched on; switching off goes on.
    if (state != 0 && stopTests_) return false;
    all = instrument_.Link()
              .Exchange([valve, state](LinkCommands& c) { return c.SwitchValve(valve, state); }, {.seconds = 3})
              .Done() &&
          all;
  }
  return all;
}

void TSelfForm::GasPhase(QLabel* pane, bool started, bool always, int steps, int stepPercent, double* pressure) {
  CoverPane(AirProgress1, pane, 0);
  if (!started && !always) {
    AirProgress1->hide();  // no steps: the pane stays hidden
    return;
  }
  ClearAbortKey();
  for (int k = 0; k < steps && !stopTests_; ++k) {
    AirProgress1->setValue(k * stepPercent);
    QApplication::processEvents();
    Clock::Delay(1000);
    if (CheckAbortKey(measurement_, VK_ESCAPE) || stopTests_) break;
  }
  UncoverPane(AirProgress1, pane);
  // Stopped: the pressure is not read (the pane keeps no value).
  if (pressure && !stopTests_ &&
      instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, {.seconds = 3}).Done()) {
    *pressure = instrument_.Status().InstrumentReadings.BottlePressure.load();
    pane->setText(QString::asprintf("%.1fKPa", *pressure));
  }
}

void TSelfForm::RunGasPathTest() {
  SELF_TEST_RESULTS& r = Results;
  Status& status = instrument_.Status();
  // Conditions: pressure, liquid levels, stirrer.
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadBottlePressure(3); }, {.seconds = 3}).Done()) {
    r.Pressure = status.InstrumentReadings.BottlePressure.load();
    lbArValue->setText(QString::asprintf("Pressure：%.1fKPa", r.Pressure));
  }
  r.Measured.Pressure = true;
  if (stopTests_) return;
  if (instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadLiquidLevels(3); }, {.seconds = 3}).Done()) {
    r.LiquidOk = !status.LevelFlags.WaterAbnormal.load() && !status.LevelFlags.CarrierAbnormal.load() &&
                 !status.LevelFlags.ReducerAbnormal.load();
    lbLiquidState->setText(SelfCheck::Verdict(r.LiquidOk));
  }
  r.Measured.Liquid = true;
  if (stopTests_) return;
  const bool stirring = instrument_.Link().Exchange([](LinkCommands& c) { return c.StirOn(); }, {.seconds = 5}).Done();
  GasPhase(lbMotorSpeed, stirring, false, 5, 20, nullptr);
  if (stirring && stopTests_) {
    instrument_.Link().Exchange([](LinkCommands& c) { return c.StirOff(); },
                                {.seconds = 5});  // stopped: the stirrer goes off unread
    return;
  }
  if (stirring &&
      instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadStirrerState(3); }, {.seconds = 3}).Done()) {
    r.StirSpeed = status.InstrumentReadings.StirrerSpeed.load();
    lbMotorSpeed->setText(QString::asprintf("%.1f rad/min", r.StirSpeed));
    // Off only once its state was read: an unreadable stirrer stays on.
    instrument_.Link().Exchange([](LinkCommands& c) { return c.StirOff(); },
                                {.seconds = 5});  // the reply is not judged
  }
  r.Measured.StirSpeed = true;

  // Each valve test is a pair of phases: the valves on, then off.  Stop
  // ends the test before a pair, or after its first phase with the valves
  // of that phase that the second one would have switched off closed; no
  // verdict for a pair that did not run whole.
  const auto stoppedWithOpen = [this](std::initializer_list<int> open) {
    if (!stopTests_) return false;
    SwitchValves(open, 0);
    return true;
  };

  // Test 1: valve 1.
  double p1 = 0, p2 = 0;
  if (stopTests_) return;
  GasPhase(lbTest1, SwitchValves({1}, 1), false, 30, 3, &p1);
  if (stoppedWithOpen({1})) return;
  GasPhase(lbTest11, SwitchValves({1}, 0), false, 30, 3, &p2);
  if (stopTests_) return;
  const double d = p1 - p2;
  if (d < 5)
    lbTest111->setText(QStringLiteral("Normal"));
  else if (d < 10)
    lbTest111->setText(QStringLiteral("T4,MV2,MV8 interface abnormal "));
  else if (d < 20)
    lbTest111->setText(QStringLiteral("Bottle cap loose   "));

  // Test 2: valves 1 and 2.
  double p3 = 0, p4 = 0;
  if (stopTests_) return;
  GasPhase(lbTest2, SwitchValves({1, 2}, 1), false, 30, 3, &p3);
  if (stoppedWithOpen({1, 2})) return;
  GasPhase(lbTest22, SwitchValves({1, 2}, 0), true, 30, 3, &p4);
  if (stopTests_) return;
  lbTest222->setText(p3 - p4 >= 8 ? QStringLiteral("T1 port issue  ") : QStringLiteral("Normal"));

  // Test 3: valves 1, 5 and 6 (5 and 6 stay on).
  double p5 = 0, p6 = 0;
  if (stopTests_) return;
  GasPhase(lbTest3, SwitchValves({1, 5, 6}, 1), false, 30, 3, &p5);
  if (stoppedWithOpen({1})) return;
  GasPhase(lbTest33, SwitchValves({1}, 0), true, 30, 3, &p6);
  if (stopTests_) return;
  lbTest333->setText(QString::asprintf("%s\r\n", p5 - p6 >= 10 ? "T3 port, syringe issue " : "Normal"));

  // Test 4: valves 1, 2 and 4 (2 and 4 stay on).
  double p7 = 0, p8 = 0;
  if (stopTests_) return;
  GasPhase(lbTest4, SwitchValves({1, 2, 4}, 1), false, 30, 3, &p7);
  if (stoppedWithOpen({1})) return;
  GasPhase(lbTest44, SwitchValves({1}, 0), true, 30, 3, &p8);
  if (stopTests_) return;
  lbTest444->setText(p7 - p8 >= 8 ? QStringLiteral("Sample loop issue ") : QStringLiteral("Normal"));
}
