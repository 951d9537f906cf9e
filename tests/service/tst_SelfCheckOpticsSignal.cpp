// The optics and signal-processing tests of the self-diagnosis wizard
// against the simulator's light levels (sample and reference light apart)
// and its high-voltage read-back, both tests in one run per case.
#include <QLatin1String>
#include <QPointF>
#include <QSet>
#include <QStringLiteral>
#include <QTest>

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>

#include "SelfFormFixture.h"
#include "link/ConnectHost.h"

namespace {


// Set points 240..320 V and what the read-back reports for each.
const QList<int> kRising = {241, 250, 250, 262, 270, 281, 290, 300, 312};

QList<int> Column(const QList<QList<int>>& frames, int dataByte) {
  QList<int> out;
  for (const auto& frame : frames) out << SimInstrument::Data(frame)[dataByte];
  return out;
}

}  // namespace

class tst_SelfCheckOpticsSignal : public QObject {
  Q_OBJECT

 private slots:
  // The program's default filter (type 2) throughout: the levels below are
  // live points as it shows them.
  void initTestCase() {
    Method method;
    QCOMPARE(method.FilterParams.FilterType.load(), 2);
  }

  void run_data();
  void run();
};

void tst_SelfCheckOpticsSignal::run_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QStringList>("controls");
  QTest::addColumn<QStringList>("background");  // panes A, B, C
  QTest::addColumn<QString>("function");        // the light-path function verdict
  QTest::addColumn<QList<int>>("measured");     // HvMeasured
  QTest::addColumn<bool>("hvOk");
  QTest::addColumn<QString>("dacAdc");
  QTest::addColumn<QList<double>>("fluorescence");  // A, B, C at every height

  // The simulator's healthy instrument as it starts: reference light
  // 420, 450 and 480, sample light 1.
  QTest::newRow("healthy instrument")
      << 6 << QStringList{} << QStringList{"Normal", "Normal", "Normal"} << "Normal" << kRising << true << "working"
      << QList<double>{1, 1, 1};
  // Reference light 300, 600 (and 300 on C); sample light exactly 100 below
  // in every channel.
  QTest::newRow("300 and 600, difference 100")
      << 3 << QStringList{"reference 300,600,300", "baseline 200,500,200"}
      << QStringList{"Normal", "Normal", "--"} << "Abnormal" << kRising << true << "working"
      << QList<double>{200, 500, 200};
  // 299.9 and 600.1 are out; channel C's reference light 100.1 above its
  // sample light.  The 290 V step and the DAC/ADC check are not answered.
  QList<int> gap = kRising;
  gap[5] = 0;
  QTest::newRow("299.9 and 600.1, difference 100.1")
      << 6
      << QStringList{"reference 299.9,600.1,400", "baseline 299.9,600.1,299.9", "hv-readback 290:silent",
                     "silent 37"}
      << QStringList{"Abnormal", "Abnormal", "Normal"} << "Normal" << gap << false << "Exist abnormal"
      << QList<double>{299.9, 600.1, 299.9};
  // The switch to sample light fails: no verdict on the light path's
  // function.  The first voltage step fails: the eight read rise, but a
  // step not read gives no "rising" verdict.
  QList<int> first = kRising;
  first[0] = 0;
  QTest::newRow("light path fails, first step fails")
      << 3
      << QStringList{"reference 300,600,300", "baseline 100", "silent 178.0.0:1", "hv-readback 240:silent"}
      << QStringList{"Normal", "Normal", "--"} << "?" << first << false << "working"
      << QList<double>{100, 100, 100};
}

void tst_SelfCheckOpticsSignal::run() {
  QFETCH(int, mode);
  QFETCH(QStringList, controls);
  QFETCH(QStringList, background);
  QFETCH(QString, function);
  QFETCH(QList<int>, measured);
  QFETCH(bool, hvOk);
  QFETCH(QString, dacAdc);
  QFETCH(QList<double>, fluorescence);

  // The settling waits skip; a reply wait lasts a fifth of its length, and at least the
  // suite's reply floor.
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"stream-ms 200", "stream on"}));
  for (int i = 0; i < 9; ++i)
    QVERIFY(f.sim.Control(QStringLiteral("hv-readback %1:%2").arg(240 + 10 * i).arg(kRising[i])));
  for (const QString& line : controls) QVERIFY(f.sim.Control(line));
  TSelfForm& form = f.Open();
  form.Record().ChannelMode = mode;
  f.Tick({3, 4});
  f.sim.ClearFrames();
  // The main window's Stop, behind the wizard, is never touched by the
  // reference-light adjustment of the optics test.
  struct StopButtonHost : IConnectHost {
    int calls = 0;
    void SetStopButtonEnabled(bool) override { ++calls; }
  } host;
  f.sim.Get().SetConnectHost(&host);
  form.RunModuleTests();
  f.sim.Get().SetConnectHost(nullptr);
  QCOMPARE(host.calls, 0);
  const SELF_TEST_RESULTS& r = form.Record().Results;

  // ---- Optics ----
  QCOMPARE(Widgets(form).strSettingState->text(), QStringLiteral("Set Success!"));
  QVERIFY(r.LightPathOk);
  QCOMPARE(Widgets(form).lbLightInitState->text(), QStringLiteral("Normal"));
  const QLabel* panes[3] = {Widgets(form).lbMotorAInitState, Widgets(form).lbMotorBInitState, Widgets(form).lbMotorCInitState};
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(panes[c]->text(), background[c]);
    QCOMPARE(r.BackgroundOk[c], background[c] == QLatin1String("Normal"));
  }
  QCOMPARE(Widgets(form).lbLightState->text(), function);
  QCOMPARE(r.OpticsOk, function == QLatin1String("Normal"));
  // Lamps at 40 mA, 280 V at 200 degrees (brightness raised to 10), the
  // furnace at 8 mm, the optical path initialised.
  QCOMPARE(SimInstrument::Data(f.sim.Frames(2).first()).mid(0, 6), QList<int>(6, 40));
  QCOMPARE(SimInstrument::Data(f.sim.Frames(3).first()).mid(0, 4), (QList<int>{10, 200, 0x01, 0x18}));
  QCOMPARE(SimInstrument::Data(f.sim.Frames(179).first())[0], 0xFF);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(179).first())[7], 30);
  // The reference motor moved only in the channels in use.
  QSet<int> moved;
  for (int channel : Column(f.sim.Frames(177), 0)) moved << channel;
  QSet<int> inUse;
  for (int c = 0; c < 3; ++c)
    if (background[c] != QLatin1String("--")) inUse << c + 1;
  QCOMPARE(moved, inUse);
  // Reference, sample, reference light (optics), sample light (signal).
  const QList<int> paths = Column(f.sim.Frames(178), 1);
  QCOMPARE(paths, function == QLatin1String("?") ? (QList<int>{1, 0, 0}) : (QList<int>{1, 0, 1, 0}));

  // ---- Signal processing ----
  QList<int> hv;
  for (double v : r.HvMeasured) hv << int(v);
  QCOMPARE(hv, measured);
  QCOMPARE(r.HvOk, hvOk);
  QCOMPARE(Widgets(form).IF1->count(), int(measured.count(0) == 0 ? 9 : 8));
  const QList<QPointF> first = Widgets(form).IF1->points().mid(0, 1);
  QCOMPARE(first.first(), measured[0] == 0 ? QPointF(250, measured[1]) : QPointF(240, measured[0]));
  QCOMPARE(Widgets(form).lbDacAdcState->text(), dacAdc);
  QCOMPARE(r.DacAdcOk, dacAdc == QLatin1String("working"));
  QCOMPARE(Widgets(form).lbSetState->text(), QStringLiteral("Set Success!"));
  QVERIFY(r.MeasParamsOk);
  // Nine set points 240..320 V, then 280 V for the measurement settings.
  QList<int> setPoints;
  for (const auto& frame : f.sim.Frames(3)) setPoints << ((frame[5] << 8) | frame[6]);
  QCOMPARE(setPoints.mid(1), (QList<int>{240, 250, 260, 270, 280, 290, 300, 310, 320, 280}));
  // Fluorescence stored from 8 mm down to 0, then the furnace back at 8 mm.
  QList<int> heights;
  for (const auto& frame : f.sim.Frames(104)) heights << ((frame[3] << 8) | frame[4]);
  QCOMPARE(heights, (QList<int>{80, 80, 70, 60, 50, 40, 30, 20, 10, 0, 80}));
  QCOMPARE(f.sim.Frames(124).size(), 11);
  QCOMPARE(Column(f.sim.Frames(124), 7), QList<int>(11, 200));
  QLineSeries* series[3] = {Widgets(form).IF_A, Widgets(form).IF_B, Widgets(form).IF_C};
  for (int h = 0; h < 9; ++h)
    for (int c = 0; c < 3; ++c) QCOMPARE(r.FluorescenceByHeight[h].Get(c), float(fluorescence[c]));
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(series[c]->isVisible(), background[c] != QLatin1String("--"));
    QCOMPARE(series[c]->count(), 9);
    QCOMPARE(series[c]->at(0), QPointF(8, float(fluorescence[c])));
    QCOMPARE(series[c]->at(8), QPointF(0, float(fluorescence[c])));
  }
  auto* x = qobject_cast<QValueAxis*>(Widgets(form).SingalChart2->axes(Qt::Horizontal).value(0));
  QVERIFY(x && x->isReverse());
}

QTEST_MAIN(tst_SelfCheckOpticsSignal)
#include "tst_SelfCheckOpticsSignal.moc"
