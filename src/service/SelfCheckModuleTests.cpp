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

void SelfCheckModuleTests::Run() {
  for (int i = 0; i < TestCount && !Stopped(); ++i) {
    if (!view().Ticked(i)) continue;
    view().ShowTestPage(i);
    RunTest(i);
    results().Run[i] = Stopped() ? SelfTestRun::Stopped : SelfTestRun::Completed;
    StoppableDelay(2000);
  }
  ShowUnmeasured();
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
      {{P::SettingState, nullptr}, {P::LightInitState, &r.Measured.LightPath},
       {P::MotorAInitState, &r.Measured.Background[0]}, {P::MotorBInitState, &r.Measured.Background[1]},
       {P::MotorCInitState, &r.Measured.Background[2]}, {P::LightState, &r.Measured.Optics}},
      {{P::DacAdcState, &r.Measured.DacAdc}, {P::SetState, &r.Measured.MeasParams}},
      {{P::ArValue, &r.Measured.Pressure}, {P::LiquidState, &r.Measured.Liquid}, {P::MotorSpeed, &r.Measured.StirSpeed},
       {P::Test1, nullptr}, {P::Test11, nullptr}, {P::Test111, nullptr}, {P::Test2, nullptr}, {P::Test22, nullptr},
       {P::Test222, nullptr}, {P::Test3, nullptr}, {P::Test33, nullptr}, {P::Test333, nullptr}, {P::Test4, nullptr},
       {P::Test44, nullptr}, {P::Test444, nullptr}},
  };
  const QString unknown = SelfCheckRecord::Unknown();
  for (int test = 0; test < TestCount; ++test) {
    if (r.Run[test] == SelfTestRun::Completed) continue;
    const QString text = SelfCheckReport::ItemText(r, test, false, unknown);
    for (const auto& [pane, measured] : panes[test]) {
      const QString shown = view().Text(pane);
      if (measured ? *measured : shown != unknown) continue;
      // A "--" of a channel not in use stays.
      if (shown == QLatin1String("--")) continue;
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
