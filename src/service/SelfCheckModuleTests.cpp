#include "service/SelfCheckModuleTests.h"

#include <utility>
#include <vector>

#include "service/SelfCheckAtomizerTest.h"
#include "service/SelfCheckGasPathTest.h"
#include "service/SelfCheckLightSourceTest.h"
#include "service/SelfCheckOpticsTest.h"
#include "service/SelfCheckPowerTest.h"
#include "service/SelfCheckReport.h"
#include "service/SelfCheckSignalTest.h"
#include "service/SelfCheckSupport.h"

void SelfCheckModuleTests::Run() {
  SELF_TEST_RESULTS& r = results();
  for (int i = 0; i < TestCount; ++i) {
    if (!view().Ticked(i)) continue;
    // A test ticked but not run for want of the link says so.
    if (LinkLost()) {
      r.Run[i] = SelfTestRun::LinkLost;
      continue;
    }
    if (c_.stop.Requested()) break;
    c_.test = i;
    view().ShowTestPage(i);
    RunTest(i);
    r.Run[i] = LinkLost()               ? SelfTestRun::LinkLost
               : c_.stop.Requested()    ? SelfTestRun::Stopped
                                        : SelfTestRun::Completed;
    StoppableDelay(2000);
  }
  ConfirmFailures();
  ShowUnmeasured();
}

void SelfCheckModuleTests::ConfirmFailures() {
  if (c_.pendingFailures.empty() || LinkLost()) return;
  // Failures no reply has confirmed since: the instrument is asked once
  // whether it is there (a link check as the watchdog's; after a stop only
  // the link's state counts, nothing more is sent).
  if (!c_.stop.Requested())
    Ask([](LinkCommands& c) { return c.CheckLink(2); }, 2);
  if (!c_.pendingFailures.empty() && !c_.stop.Requested()) {
    // No answer: the instrument is not there, the failures were the link's.
    for (const SelfCheckContext::PendingFailure& p : c_.pendingFailures)
      if (results().Run[p.test] == SelfTestRun::Completed) results().Run[p.test] = SelfTestRun::LinkLost;
    results().LinkLost = true;
    c_.pendingFailures.clear();
  }
  for (const SelfCheckContext::PendingFailure& p : c_.pendingFailures) *p.measured = true;
  c_.pendingFailures.clear();
}

void SelfCheckModuleTests::RunTest(int test) {
  switch (test) {
    case 0: SelfCheckPowerTest(c_).Run(); break;
    case 1: SelfCheckLightSourceTest(c_).Run(); break;
    case 2: SelfCheckAtomizerTest(c_).Run(); break;
    case 3: SelfCheckOpticsTest(c_).Run(); break;
    case 4: SelfCheckSignalTest(c_).Run(); break;
    case 5: SelfCheckGasPathTest(c_).Run(); break;
    default: break;
  }
}

void SelfCheckModuleTests::ShowUnmeasured() {
  using P = SelfCheckPane;
  // The panes of each test with the item they show (none: a pane still at
  // "?" was not filled).
  const SELF_TEST_RESULTS& r = results();
  const std::vector<std::pair<P, const bool*>> panes[TestCount] = {
      {},
      {{P::LampChangeState, &r.Measured.LampChange}},
      {{P::HeatState1, &r.Measured.HeatOff}, {P::HeatState2, &r.Measured.HeatOn},
       {P::FurnaceState, &r.Measured.FurnaceMotor}},
      {{P::SettingState, &r.Measured.Settings}, {P::LightInitState, &r.Measured.LightPath},
       {P::MotorAInitState, &r.Measured.Background[0]}, {P::MotorBInitState, &r.Measured.Background[1]},
       {P::MotorCInitState, &r.Measured.Background[2]}, {P::LightState, &r.Measured.Optics}},
      {{P::DacAdcState, &r.Measured.DacAdc}, {P::SetState, &r.Measured.MeasParams}},
      {{P::ArValue, &r.Measured.Pressure}, {P::LiquidState, &r.Measured.Liquid}, {P::MotorSpeed, &r.Measured.StirSpeed},
       {P::Test1, nullptr}, {P::Test11, nullptr}, {P::Test111, &r.Measured.Valve[0]}, {P::Test2, nullptr},
       {P::Test22, nullptr}, {P::Test222, &r.Measured.Valve[1]}, {P::Test3, nullptr}, {P::Test33, nullptr},
       {P::Test333, &r.Measured.Valve[2]}, {P::Test4, nullptr}, {P::Test44, nullptr},
       {P::Test444, &r.Measured.Valve[3]}},
  };
  const QString unknown = SelfCheckRecord::Unknown();
  for (int test = 0; test < TestCount; ++test) {
    if (r.Run[test] == SelfTestRun::Completed) continue;
    const QString text = SelfCheckReport::ItemText(r, test, false, unknown);
    for (const auto& [pane, measured] : panes[test]) {
      const QString shown = view().Text(pane);
      if (measured ? *measured : shown != unknown) continue;
      // A "--" of a channel not in use stays, and so does an item answered
      // but not read again.
      if (shown == QLatin1String("--") || shown == SelfCheck::NoNewReadingText()) continue;
      view().SetText(pane, text);
      view().ShowPane(pane);
    }
    if (test == 1)
      for (int k = 0; k < 5; ++k)
        for (int c = 0; c < 3; ++c)
          if (record().LampCells[k][c] == unknown) view().SetLampCell(k, c, text);
  }
  view().HideProgress(SelfCheckBar::Heating);
  view().HideProgress(SelfCheckBar::GasPath);
}
