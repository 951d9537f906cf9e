// The module tests of the wizard's page 3: the runner and the power,
// light-source and atomizer tests.  The durations belong to the tests (the
// instrument needs them); every wait goes through the program's clock.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/AbortKey.h"
#include "core/StatusRecords.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "service/SelfCheckSupport.h"
#include "service/TSelfForm.h"
#include "widgets/ChartLibrary.h"

using SelfCheck::ChannelInUse;
using SelfCheck::Verdict;

namespace {

// The read-backs of the unsolicited stream in the order the light-source
// test keeps them: negative high voltage (0.1 V), main current A, B, C, aux
// current A, B, C (0.1 mA).
void CopyLiveReadbacks(const Status& status, uint16_t (&out)[7]) {
  out[0] = status.HighVoltageReadback.load();
  for (int i = 0; i < 6; ++i) out[1 + i] = status.LampCurrentReadback[i].load();
}

QString CurrentText(uint16_t tenths) { return QString::number(tenths * 0.1, 'f', 1); }

}  // namespace

void TSelfForm::RunModuleTests() {
  for (int i = 0; i < TestCount && !stopTests_; ++i) {
    if (ChoseCheckingItems->item(i)->checkState() != Qt::Checked) continue;
    CheckPageCtrl->setCurrentIndex(i);
    switch (i) {
      case 0: RunPowerTest(); break;
      case 1: RunLightSourceTest(); break;
      case 2: RunAtomizerTest(); break;
      case 3: RunOpticsTest(); break;
      case 4: RunSignalTest(); break;
      case 5: RunGasPathTest(); break;
      default: break;
    }
    Results.Run[i] = stopTests_ ? SelfTestRun::Stopped : SelfTestRun::Completed;
    StoppableDelay(2000);
  }
  ShowUnmeasured();
}

// ---- Test 0: power ----

void TSelfForm::RunPowerTest() {
  const INSTRUMENT_STATUS& state = instrument_.Status().InstrumentStatus;
  for (int i = 0; i < 30; ++i) {
    if (stopTests_) return;
    instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadAnalogVoltages(1); }, {.seconds = 2});
    if (stopTests_) return;
    instrument_.Link().Exchange([](LinkCommands& c) { return c.ReadDigitalVoltages(1); }, {.seconds = 2});
    double* sample = Results.PowerSamples[i];
    sample[0] = state.Analog5V.load();
    sample[1] = state.Analog12V.load();
    sample[2] = state.AnalogMinus12V.load();
    sample[3] = state.Digital5V.load();
    sample[4] = state.Digital400V.load();
    sample[5] = state.Digital12V.load();
    Results.PowerSampleCount = i + 1;
    ChartLibrary::Append(A5v, i, sample[0]);
    ChartLibrary::Append(A12v, i, sample[1]);
    ChartLibrary::Append(A12neg, i, sample[2]);
    ChartLibrary::Append(D5v, i, sample[3]);
    ChartLibrary::Append(D12v, i, sample[5]);
    ChartLibrary::Append(D400v, i, sample[4]);
    if (!StoppableDelay(1000)) return;
  }
}

// ---- Test 1: light source ----

int TSelfForm::ReadAllLampItems(int channel) {
  int failed = 0;
  for (int item : {0, 5, 8, 9, 10, 12, 14}) {
    if (stopTests_) return -1;
    // A command that did not go out counts nothing; one without its reply counts.
    const ExchangeResult r = instrument_.Link().Exchange(
        [channel, item](LinkCommands& c) { return c.ReadLampInfo(channel, item); }, {.seconds = 5});
    if (r.WentOut() && !r.Done()) ++failed;
  }
  return (failed == 0 || failed == 6) ? 0 : failed;
}

void TSelfForm::RunLightSourceTest() {
  Status& status = instrument_.Status();
  // Lamp information of the channels in use.
  static constexpr int kProgress[3] = {10, 40, 70};
  for (int c = 0; c < 3; ++c) {
    if (stopTests_) return;
    ProgressLamp1->setValue(kProgress[c]);
    if (!ChannelInUse(ChannelMode, c) || ReadAllLampItems(c + 1) != 0) continue;
    const LAMP_INFO& info = status.LampInfo[c];
    SELF_CHANNEL_RECORD& record = ChannelRecords[c];
    record.LampNo = info.GetLampNo();
    record.ProductionDate = info.GetProductionDate();
    record.RecommendedHighVoltage = info.RecommendedHighVoltage.load();
    record.RecommendedMainCurrent = info.RecommendedMainCurrent.load();
    record.RecommendedAuxCurrent = info.RecommendedAuxCurrent.load();
    record.Life = info.Life.load();
    record.UsedTime = info.UsedTime.load();
  }
  if (stopTests_) return;
  ProgressLamp1->setValue(100);

  // Lamp-current stability: 20 to 60 mA in steps of 10.  A stop leaves the
  // lamps lit at the current of the step.
  for (int k = 0; k < 5; ++k) {
    if (stopTests_) return;
    const int current = 20 + 10 * k;
    if (!instrument_.Link()
             .Exchange(
                 [current](LinkCommands& c) {
                   return c.SetLampCurrents(current, current, current, current, current, current);
                 },
                 {.seconds = 5})
             .Done())
      continue;
    if (!StoppableDelay(5000)) return;
    uint16_t(&sample)[7] = Results.LampCurrentSamples[k];
    CopyLiveReadbacks(status, sample);
    for (int c = 0; c < 3; ++c)
      lvLamp1->item(k, 1 + c)->setText(CurrentText(sample[1 + c]) + QLatin1Char(',') + CurrentText(sample[4 + c]));
  }

  // Lamp change: the lamps go off as commanded.  Once they went off they
  // are switched on again, also after a stop (no verdict then).
  // A command that fails (not a stop) leaves the verdict false.
  if (stopTests_) return;
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.LampsOff(); }, {.seconds = 3}).Done()) {
    Results.Measured.LampChange = !stopTests_;
    return;
  }
  const bool waited = StoppableDelay(5000);
  uint16_t off[7] = {};
  CopyLiveReadbacks(status, off);
  Results.Measured.LampChange = waited;
  if (!instrument_.Link().Exchange([](LinkCommands& c) { return c.LampsOn(); }, {.seconds = 3}).Done() || !waited)
    return;
  Results.LampChangeOk = off[1] / 10 < 20 || off[2] / 10 < 20 || off[3] / 10 < 20;
  strLampChangeState->setText(Verdict(Results.LampChangeOk));
}

// ---- Test 2: atomizer ----

bool TSelfForm::HoldReached(const int32_t* temperatures, int setPoint) {
  const int32_t m = (temperatures[28] + temperatures[29] + temperatures[30]) / 3;
  return std::abs(m - setPoint) < 5;
}

void TSelfForm::HeatWait() {
  ClearAbortKey();
  for (int step = 0; step < 60 && !stopTests_; ++step) {
    ProgressTemp1->setValue(step);
    QApplication::processEvents();
    Clock::Delay(1000);
    if (CheckAbortKey(measurement_, VK_ESCAPE) || stopTests_) break;
  }
}

bool TSelfForm::HoldCurve(int setPoint, int32_t* temperatures, QLineSeries* series, bool* ok, bool* measured) {
  if (!instrument_.Link()
           .Exchange([setPoint](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, setPoint, 280); },
                     {.seconds = 3})
           .Done() ||
      stopTests_ || !instrument_.Link().Exchange([](LinkCommands& c) { return c.HeaterOn(); }, {.seconds = 3}).Done())
    return false;
  for (int i = 0; i < 60 && !stopTests_; ++i) {
    temperatures[i] = instrument_.Status().AtomizerTemperature.load();
    ChartLibrary::Append(series, 30.0 * i, temperatures[i]);
    if (i == 30) {
      *ok = HoldReached(temperatures, setPoint);
      *measured = true;
    }
    if (!StoppableDelay(30000)) break;
  }
  return true;
}

void TSelfForm::RunAtomizerTest() {
  const std::atomic<uint16_t>& temperature = instrument_.Status().AtomizerTemperature;
  // The two commands of a check, the second one not once Stop was pressed.
  const auto pair = [this](const TVtComm32::Sender& first, const TVtComm32::Sender& second) {
    return instrument_.Link().Exchange(first, {.seconds = 3}).Done() && !stopTests_ &&
           instrument_.Link().Exchange(second, {.seconds = 3}).Done();
  };
  const TVtComm32::Sender heaterOff = [](LinkCommands& c) { return c.HeaterOff(); };
  const TVtComm32::Sender heaterOn = [](LinkCommands& c) { return c.HeaterOn(); };
  const TVtComm32::Sender setPoint100 = [](LinkCommands& c) { return c.SetFurnaceAndHighVoltage(0, 100, 280); };

  // Heating off: the temperature stays put.  A stop leaves the pane without
  // a verdict (the wait did not run its length).
  Ck3ScrollBox->verticalScrollBar()->setValue(0);
  ProgressTemp1->setRange(0, 60);
  CoverPane(ProgressTemp1, strHeatState1, 0);
  QApplication::processEvents();
  int t0 = temperature.load();
  if (pair(heaterOff, setPoint100)) {
    HeatWait();
    UncoverPane(ProgressTemp1, strHeatState1);
    if (!stopTests_) {
      Results.HeatOffOk = std::abs(int(temperature.load()) - t0) <= 5;
      Results.Measured.HeatOff = true;
      strHeatState1->setText(Verdict(Results.HeatOffOk));
    }
  } else {
    ProgressTemp1->hide();  // no verdict: the pane stays hidden
    Results.Measured.HeatOff = !stopTests_;  // a failed command, not a stop
  }

  // Heating on: the temperature rises.
  if (!stopTests_) {
    CoverPane(ProgressTemp1, strHeatState2, 0);
    t0 = temperature.load();
    if (pair(setPoint100, heaterOn)) {
      HeatWait();
      UncoverPane(ProgressTemp1, strHeatState2);
      if (!stopTests_) {
        Results.HeatOnOk = int(temperature.load()) - t0 > 5;
        Results.Measured.HeatOn = true;
        strHeatState2->setText(Verdict(Results.HeatOnOk));
      }
    } else {
      ProgressTemp1->hide();
      Results.Measured.HeatOn = !stopTests_;
    }
  }

  // The 100 and 200 degree holds, a sample every 30 s for 30 minutes each.
  if (!stopTests_) HoldCurve(100, Results.Temp100, Series1, &Results.Temp100Ok, &Results.Measured.Temp100);
  Ck3ScrollBox->ensureWidgetVisible(MotorHeading);
  if (!stopTests_) HoldCurve(200, Results.Temp200, LineSeries1, &Results.Temp200Ok, &Results.Measured.Temp200);

  // Furnace-height motor.  The heater goes off whether or not Stop was
  // pressed; a stop ends the test here.  Once begun, the motor check runs to
  // its end: it brings the furnace back to 8 mm.
  instrument_.Link().Exchange(heaterOff, {.seconds = 3});  // the reply is not judged
  if (stopTests_) return;
  Results.FurnaceMotorOk =
      instrument_.Link().Exchange([](LinkCommands& c) { return c.InitMotor(2, 255); }, {.seconds = 255}).Done() &&
      instrument_.Link().Exchange([](LinkCommands& c) { return c.SetFurnaceHeight(8.0f); }, {.seconds = 3}).Done() &&
      instrument_.Link().Exchange([](LinkCommands& c) { return c.AdjustFurnaceHeight(200); }, {.seconds = 200}).Done();
  Results.Measured.FurnaceMotor = true;
  strFurnaceState->setText(Results.FurnaceMotorOk ? QStringLiteral("complete ") : QStringLiteral("Abnormal"));
}

// ---- Items that were not measured ----

void TSelfForm::ShowUnmeasured() {
  // The panes of each test with the item they show (none: a pane still at
  // "?" was not filled).
  const SELF_TEST_RESULTS& r = Results;
  const std::vector<std::pair<QLabel*, const bool*>> panes[TestCount] = {
      {},
      {{strLampChangeState, &r.Measured.LampChange}},
      {{strHeatState1, &r.Measured.HeatOff}, {strHeatState2, &r.Measured.HeatOn},
       {strFurnaceState, &r.Measured.FurnaceMotor}},
      {{strSettingState, nullptr}, {lbLightInitState, &r.Measured.LightPath},
       {lbMotorAInitState, &r.Measured.Background[0]}, {lbMotorBInitState, &r.Measured.Background[1]},
       {lbMotorCInitState, &r.Measured.Background[2]}, {lbLightState, &r.Measured.Optics}},
      {{lbDacAdcState, &r.Measured.DacAdc}, {lbSetState, &r.Measured.MeasParams}},
      {{lbArValue, &r.Measured.Pressure}, {lbLiquidState, &r.Measured.Liquid}, {lbMotorSpeed, &r.Measured.StirSpeed},
       {lbTest1, nullptr}, {lbTest11, nullptr}, {lbTest111, nullptr}, {lbTest2, nullptr}, {lbTest22, nullptr},
       {lbTest222, nullptr}, {lbTest3, nullptr}, {lbTest33, nullptr}, {lbTest333, nullptr}, {lbTest4, nullptr},
       {lbTest44, nullptr}, {lbTest444, nullptr}},
  };
  const QString unknown = QStringLiteral("?");
  for (int test = 0; test < TestCount; ++test) {
    if (r.Run[test] == SelfTestRun::Completed) continue;
    const QString text = ItemText(test, false, unknown);
    for (const auto& [pane, measured] : panes[test]) {
      if (measured ? *measured : pane->text() != unknown) continue;
      // A "--" of a channel not in use stays.
      if (pane->text() == QLatin1String("--")) continue;
      pane->setText(text);
      pane->show();
    }
    if (test == 1)
      for (int k = 0; k < lvLamp1->rowCount(); ++k)
        for (int c = 1; c < lvLamp1->columnCount(); ++c)
          if (lvLamp1->item(k, c)->text() == unknown) lvLamp1->item(k, c)->setText(text);
  }
  ProgressTemp1->hide();
  AirProgress1->hide();
}
