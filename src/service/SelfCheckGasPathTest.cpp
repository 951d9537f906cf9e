#include "service/SelfCheckGasPathTest.h"

#include <QStringList>
#include <set>

#include "core/StatusRecords.h"
#include "link/Instrument.h"
#include "service/SelfCheckSupport.h"

bool SelfCheckGasPathTest::SwitchValves(std::initializer_list<int> valves, int state) {
  bool all = true;
  for (int valve : valves) {
    // Once the test is to end no valve is switched on.
    if (state != 0 && Stopped()) return false;
    const ExchangeResult r = Ask([valve, state](LinkCommands& c) { return c.SwitchValve(valve, state); }, 3);
    // A valve asked to open may be open even when its reply did not come.
    if (state != 0 && r.WentOut()) opened_.insert(valve);
    if (state == 0 && r.Done()) opened_.erase(valve);
    all = r.Done() && all;
  }
  return all;
}

void SelfCheckGasPathTest::CloseOpened() {
  // Every valve the test asked to open, whatever the reply said.
  for (int valve : std::set<int>(opened_))
    if (SafeState([valve](LinkCommands& c) { return c.SwitchValve(valve, 0); }, 3).Done()) opened_.erase(valve);
}

bool SelfCheckGasPathTest::GasPhase(SelfCheckPane pane, bool started, bool always, int steps, int stepPercent,
                                    double* pressure) {
  view().Cover(SelfCheckBar::GasPath, pane, 0);
  if (!started && !always) {
    view().HideProgress(SelfCheckBar::GasPath);  // no steps: the pane stays hidden
    return false;
  }
  ProgressSteps(SelfCheckBar::GasPath, steps, stepPercent, true);
  view().Uncover(SelfCheckBar::GasPath, pane);
  // Stopped: the pressure is not read (the pane keeps no value).
  if (!pressure || Stopped()) return false;
  const bool read = Ask([](LinkCommands& c) { return c.ReadBottlePressure(3); }, 3).Done();
  if (!read || Stopped()) return false;
  *pressure = c_.instrument.Status().InstrumentReadings.BottlePressure.load();
  view().SetText(pane, QString::asprintf("%.1fKPa", *pressure));
  return true;
}

void SelfCheckGasPathTest::Run() {
  Steps();
  // What the test leaves open (a whole run ends with valves 2, 4, 5 and 6
  // on) is said in the report.
  if (opened_.empty()) return;
  QStringList valves;
  for (int valve : opened_) valves << QString::number(valve);
  results().LeftNote = QStringLiteral("gas valve%1 %2 left open by the gas-path test")
                           .arg(valves.size() > 1 ? QStringLiteral("s") : QString(), valves.join(QStringLiteral(", ")));
}

void SelfCheckGasPathTest::Steps() {
  SELF_TEST_RESULTS& r = results();
  const Status& status = c_.instrument.Status();
  // Conditions: pressure, liquid levels, stirrer.  A value not read is
  // neither shown nor printed.
  if (Ask([](LinkCommands& c) { return c.ReadBottlePressure(3); }, 3).Done() && !Stopped()) {
    r.Pressure = status.InstrumentReadings.BottlePressure.load();
    r.Measured.Pressure = true;
    view().SetText(SelfCheckPane::ArValue, QString::asprintf("Pressure：%.1fKPa", r.Pressure));
  }
  if (Stopped()) return;
  if (Ask([](LinkCommands& c) { return c.ReadLiquidLevels(3); }, 3).Done() && !Stopped()) {
    r.LiquidOk = !status.LevelFlags.WaterAbnormal.load() && !status.LevelFlags.CarrierAbnormal.load() &&
                 !status.LevelFlags.ReducerAbnormal.load();
    r.Measured.Liquid = true;
    view().SetText(SelfCheckPane::LiquidState, SelfCheck::Verdict(r.LiquidOk));
  } else {
    FailureVerdict(r.Measured.Liquid);
  }
  if (Stopped()) return;
  const ExchangeResult stirOn = Ask([](LinkCommands& c) { return c.StirOn(); }, 5);
  const bool stirring = stirOn.Done();
  GasPhase(SelfCheckPane::MotorSpeed, stirring, false, 5, 20, nullptr);
  if (c_.stop.Requested()) {
    // Stopped: the stirrer goes off unread.
    if (stirOn.WentOut()) SafeState([](LinkCommands& c) { return c.StirOff(); }, 5);
    return;
  }
  if (Stopped()) return;
  if (stirring && Ask([](LinkCommands& c) { return c.ReadStirrerState(3); }, 3).Done() && !Stopped()) {
    r.StirSpeed = status.InstrumentReadings.StirrerSpeed.load();
    r.Measured.StirSpeed = true;
    view().SetText(SelfCheckPane::MotorSpeed, QString::asprintf("%.1f rad/min", r.StirSpeed));
    // Off only once its state was read: an unreadable stirrer stays on.
    Ask([](LinkCommands& c) { return c.StirOff(); }, 5);  // the reply is not judged
  }

  // Each valve test is a pair of phases: the valves on, then off.  A verdict
  // comes only from two pressures read; a test whose pressure could not be
  // read (a valve or the reading unanswered) is "Abnormal".  Stop ends the
  // test before a pair, or within it with every valve the test opened
  // closed; no verdict for a pair that did not run whole.
  const auto ended = [this] {
    if (!Stopped()) return false;
    if (c_.stop.Requested()) CloseOpened();
    return true;
  };
  const auto verdict = [this, &r](int test, bool read, const QString& text) {
    if (!read) {
      FailureVerdict(r.Measured.Valve[test]);
      if (Stopped()) return;
      record().ValveVerdicts[test] = SelfCheck::Verdict(false);
    } else {
      r.Measured.Valve[test] = true;
      record().ValveVerdicts[test] = text;
    }
    view().SetText(SelfCheckPane(int(SelfCheckPane::Test111) + 3 * test), record().ValveVerdicts[test]);
  };
  double p[8] = {};
  bool read[8] = {};

  // Test 1: valve 1.
  if (ended()) return;
  read[0] = GasPhase(SelfCheckPane::Test1, SwitchValves({1}, 1), false, 30, 3, &p[0]);
  if (ended()) return;
  read[1] = GasPhase(SelfCheckPane::Test11, SwitchValves({1}, 0), false, 30, 3, &p[1]);
  if (ended()) return;
  const double d = p[0] - p[1];
  if (!read[0] || !read[1])
    verdict(0, false, QString());
  else if (d < 5)
    verdict(0, true, QStringLiteral("Normal"));
  else if (d < 10)
    verdict(0, true, QStringLiteral("T4,MV2,MV8 interface abnormal "));
  else if (d < 20)
    verdict(0, true, QStringLiteral("Bottle cap loose   "));
  else
    r.Measured.Valve[0] = true;  // a drop of 20 kPa or more has no text: "?"

  // Test 2: valves 1 and 2.
  if (ended()) return;
  read[2] = GasPhase(SelfCheckPane::Test2, SwitchValves({1, 2}, 1), false, 30, 3, &p[2]);
  if (ended()) return;
  read[3] = GasPhase(SelfCheckPane::Test22, SwitchValves({1, 2}, 0), true, 30, 3, &p[3]);
  if (ended()) return;
  verdict(1, read[2] && read[3], p[2] - p[3] >= 8 ? QStringLiteral("T1 port issue  ") : QStringLiteral("Normal"));

  // Test 3: valves 1, 5 and 6 on; 1 off for the second phase (5 and 6 stay
  // on, as test 4 leaves 2 and 4; a stop closes them).
  if (ended()) return;
  read[4] = GasPhase(SelfCheckPane::Test3, SwitchValves({1, 5, 6}, 1), false, 30, 3, &p[4]);
  if (ended()) return;
  read[5] = GasPhase(SelfCheckPane::Test33, SwitchValves({1}, 0), true, 30, 3, &p[5]);
  if (ended()) return;
  verdict(2, read[4] && read[5], p[4] - p[5] >= 10 ? QStringLiteral("T3 port, syringe issue ") : QStringLiteral("Normal"));

  // Test 4: valves 1, 2 and 4 on; 1 off for the second phase.
  if (ended()) return;
  read[6] = GasPhase(SelfCheckPane::Test4, SwitchValves({1, 2, 4}, 1), false, 30, 3, &p[6]);
  if (ended()) return;
  read[7] = GasPhase(SelfCheckPane::Test44, SwitchValves({1}, 0), true, 30, 3, &p[7]);
  if (ended()) return;
  verdict(3, read[6] && read[7], p[6] - p[7] >= 8 ? QStringLiteral("Sample loop issue ") : QStringLiteral("Normal"));
}
