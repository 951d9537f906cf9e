// The atomizer test of the self-diagnosis wizard against the simulator's
// atomizer (its temperature follows the heater and the set point), with the
// hour of the test skipped on the program clock.
#include <QLatin1String>
#include <QStringLiteral>
#include <QTest>

#include <QLineSeries>
#include <QProgressBar>

#include "SelfFormFixture.h"

class tst_SelfCheckAtomizer : public QObject {
  Q_OBJECT

 private slots:
  void run_data();
  void run();
};

void tst_SelfCheckAtomizer::run_data() {
  QTest::addColumn<QStringList>("controls");
  QTest::addColumn<int>("start");  // the temperature the test starts from
  QTest::addColumn<QString>("heatOff");
  QTest::addColumn<QString>("heatOn");
  QTest::addColumn<bool>("ok100");
  QTest::addColumn<int>("hold");  // where the holds end up
  // Heating off: 30 -> 35 (5: Normal); heating on: 35 -> 40 (5: Abnormal).
  QTest::newRow("changes of 5") << QStringList{"atomizer-ambient 35", "atomizer-limit 40"} << 30 << "Normal"
                                << "Abnormal" << false << 40;
  // Heating off: 30 -> 36 (6: Abnormal); heating on: 36 -> 42 (6: Normal).
  QTest::newRow("changes of 6") << QStringList{"atomizer-ambient 36", "atomizer-limit 42"} << 30 << "Abnormal"
                                << "Normal" << false << 42;
  // The heater-off command fails: no verdict, the heating-on check still runs;
  // the 100 degree hold ends at 97 (Normal), the 200 degree one too (Abnormal).
  QTest::newRow("heater off fails") << QStringList{"silent 18.0:1", "atomizer-limit 97"} << 50 << ""
                                    << "Normal" << true << 97;
}

void tst_SelfCheckAtomizer::run() {
  QFETCH(QStringList, controls);
  QFETCH(int, start);
  QFETCH(QString, heatOff);
  QFETCH(QString, heatOn);
  QFETCH(bool, ok100);
  QFETCH(int, hold);
  // The hour's waits are skipped; a reply wait lasts a fifth of its length, and at least the
  // suite's reply floor.
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"atomizer-rate 50"}));
  for (const QString& line : controls) QVERIFY(f.sim.Control(line));
  QVERIFY(f.sim.Control(QStringLiteral("atomizer-temp %1").arg(start)));
  QVERIFY(f.WaitReadbacks());
  QCOMPARE(int(LinkTestAccess::AtomizerTemperature(f.sim.Status()).load()), start);
  TSelfForm& form = f.Open();
  f.Tick({2});
  f.sim.ClearFrames();
  form.RunModuleTests();
  QCOMPARE(Widgets(form).CheckPageCtrl->currentIndex(), 2);

  if (heatOff.isEmpty()) {
    QVERIFY(Widgets(form).strHeatState1->isHidden());  // no verdict, the pane stays hidden
    QCOMPARE(Widgets(form).strHeatState1->text(), QStringLiteral("?"));
  } else {
    QVERIFY(!Widgets(form).strHeatState1->isHidden());
    QCOMPARE(Widgets(form).strHeatState1->text(), heatOff);
  }
  QCOMPARE(form.Record().Results.HeatOffOk, heatOff == QLatin1String("Normal"));
  QCOMPARE(Widgets(form).strHeatState2->text(), heatOn);
  QCOMPARE(form.Record().Results.HeatOnOk, heatOn == QLatin1String("Normal"));
  QVERIFY(Widgets(form).ProgressTemp1->isHidden());
  QVERIFY(!Widgets(form).strHeatState2->isHidden());

  // Both holds: 60 samples 30 s apart.
  QCOMPARE(Widgets(form).Series1->count(), 60);
  QCOMPARE(Widgets(form).LineSeries1->count(), 60);
  QCOMPARE(Widgets(form).Series1->at(59).x(), 30.0 * 59);
  QCOMPARE(form.Record().Results.Temp100[30], hold);
  QCOMPARE(form.Record().Results.Temp200[59], hold);
  QCOMPARE(form.Record().Results.Temp100Ok, ok100);
  QVERIFY(!form.Record().Results.Temp200Ok);

  // Set points 100 (checks and the first hold) and 200, brightness raised to 10.
  const auto furnace = f.sim.Frames(3);
  QVERIFY(furnace.size() >= 3);
  QCOMPARE(SimInstrument::Data(furnace.first()).mid(0, 4), (QList<int>{10, 100, 0x01, 0x18}));
  QCOMPARE(SimInstrument::Data(furnace.last())[1], 200);
  // Heater off, on (check), on, on (holds), off (motor).
  QList<int> heater;
  for (const auto& frame : f.sim.Frames(18)) heater << frame[3];
  QCOMPARE(heater, (QList<int>{0, 1, 1, 1, 0}));
  // Furnace motor: init of mechanism 2, 8.0 mm, move.
  QCOMPARE(SimInstrument::Data(f.sim.Frames(122).first())[0], 2);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(104).first()).mid(0, 2), (QList<int>{0, 80}));
  QCOMPARE(f.sim.Frames(124).size(), 1);
  QVERIFY(form.Record().Results.FurnaceMotorOk);
  QCOMPARE(Widgets(form).strFurnaceState->text(), QStringLiteral("complete "));
}

QTEST_MAIN(tst_SelfCheckAtomizer)
#include "tst_SelfCheckAtomizer.moc"
