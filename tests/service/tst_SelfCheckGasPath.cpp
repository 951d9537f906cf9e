// The gas-path test of the self-diagnosis wizard against the simulator's
// bottle pressure, which depends on the valves switched on.
#include <QStringLiteral>
#include <QTest>

#include <QProgressBar>

#include "SelfFormFixture.h"
#include "core/AbortKey.h"

class tst_SelfCheckGasPath : public QObject {
  Q_OBJECT

 private slots:
  void firstTest_data();
  void firstTest();
  void silentValveAndStirrer();
  void escReadsAtOnce();
};

void tst_SelfCheckGasPath::firstTest_data() {
  QTest::addColumn<int>("drop");
  QTest::addColumn<QString>("verdict");
  QTest::newRow("4") << 4 << "Normal";
  QTest::newRow("5") << 5 << "T4,MV2,MV8 interface abnormal ";
  QTest::newRow("9") << 9 << "T4,MV2,MV8 interface abnormal ";
  QTest::newRow("10") << 10 << "Bottle cap loose   ";
  QTest::newRow("20") << 20 << "?";
}

void tst_SelfCheckGasPath::firstTest() {
  QFETCH(int, drop);
  QFETCH(QString, verdict);
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  const QByteArray rule = "valve-pressure 1:" + QByteArray::number(drop);
  QVERIFY(f.Start({"pressure 90", rule.constData(), "valve-pressure 1+5+6:12", "valve-pressure 5+6:1",
                   "stirrer-speed 1200"}));
  TSelfForm& form = f.Open();
  f.Tick({5});
  form.RunModuleTests();
  QCOMPARE(Widgets(form).CheckPageCtrl->currentIndex(), 5);
  QCOMPARE(Widgets(form).lbArValue->text(), QStringLiteral("Pressure：90.0KPa"));
  QCOMPARE(form.Record().Results.Pressure, 90.0);
  QCOMPARE(Widgets(form).lbLiquidState->text(), QStringLiteral("Normal"));
  QVERIFY(form.Record().Results.LiquidOk);
  QCOMPARE(Widgets(form).lbMotorSpeed->text(), QStringLiteral("1200.0 rad/min"));
  QCOMPARE(form.Record().Results.StirSpeed, 1200.0);
  QCOMPARE(Widgets(form).lbTest1->text(), QStringLiteral("%1.0KPa").arg(90 + drop));
  QCOMPARE(Widgets(form).lbTest11->text(), QStringLiteral("90.0KPa"));
  QCOMPARE(Widgets(form).lbTest111->text(), verdict);
  QCOMPARE(Widgets(form).lbTest222->text(), QStringLiteral("Normal"));
  QCOMPARE(Widgets(form).lbTest333->text(), QStringLiteral("T3 port, syringe issue "));  // 102 - 91, one line
  QCOMPARE(Widgets(form).lbTest444->text(), QStringLiteral("Normal"));
  for (QLabel* pane : {Widgets(form).lbTest1, Widgets(form).lbTest11, Widgets(form).lbTest4, Widgets(form).lbTest44, Widgets(form).lbMotorSpeed})
    QVERIFY(!pane->isHidden());
  QVERIFY(Widgets(form).AirProgress1->isHidden());
  // Stirrer on, then off once its speed was read; valves 2, 4, 5 and 6 left on.
  QList<int> stir;
  for (const auto& frame : f.sim.Frames(113)) stir << frame[3];
  QCOMPARE(stir, (QList<int>{1, 0}));
  QVERIFY(f.sim.Control("state"));
  QVERIFY(f.sim.Sim().Lines().filter(QStringLiteral("STATE ")).last().contains(
      QStringLiteral("valves=0,1,0,1,1,1,0,0,0,0,0")));
}

void tst_SelfCheckGasPath::silentValveAndStirrer() {
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"pressure 90", "valve-pressure 1+2:30", "valve-pressure none:-10", "silent 127.2.1:1",
                   "silent 147:1"}));
  TSelfForm& form = f.Open();
  f.Tick({5});
  form.RunModuleTests();
  // Valve 2 did not answer: no steps and no pressure for the first pane.
  QVERIFY(Widgets(form).lbTest2->isHidden());
  QCOMPARE(Widgets(form).lbTest2->text(), QStringLiteral("?"));
  // The off phase still runs: 80 kPa with every valve off.  The pressure
  // not read is no 0 kPa: no drop is computed, the valve's silence is the
  // verdict.
  QVERIFY(!Widgets(form).lbTest22->isHidden());
  QCOMPARE(Widgets(form).lbTest22->text(), QStringLiteral("80.0KPa"));
  QCOMPARE(Widgets(form).lbTest222->text(), QStringLiteral("Abnormal"));
  // The stirrer's state could not be read: it stays on.
  QList<int> stir;
  for (const auto& frame : f.sim.Frames(113)) stir << frame[3];
  QCOMPARE(stir, (QList<int>{1}));
  QCOMPARE(Widgets(form).lbMotorSpeed->text(), QStringLiteral("?"));
  // The report prints no value for what was not read.
  const QString report = form.ReportText();
  QVERIFY(report.contains(QStringLiteral("+Stirrer speed:  ?\r\n")));
  QVERIFY(report.contains(QStringLiteral("+Test 2 : Abnormal\r\n")));
  QVERIFY(report.contains(QStringLiteral("+Pressure value:  80.00 KPa\r\n")));
}

void tst_SelfCheckGasPath::escReadsAtOnce() {
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"pressure 50"}));
  TSelfForm& form = f.Open();
  f.Tick({5});
  int highest = -1;
  bool escSent = false;
  // Looked at after every second of the phases (each a skip of program
  // time); Esc is pressed in the third second of the first valve phase.
  f.onSkip = [&] {
    if (!Widgets(form).AirProgress1->isVisible() || Widgets(form).AirProgress1->geometry() != Widgets(form).lbTest1->geometry()) return;
    highest = std::max(highest, Widgets(form).AirProgress1->value());
    if (!escSent && Widgets(form).AirProgress1->value() >= 6) {
      escSent = true;
      QTest::keyClick(&form, Qt::Key_Escape);
    }
  };
  form.show();
  Widgets(form).PageCtrl->setCurrentIndex(3);  // the test page on screen
  form.RunModuleTests();
  f.onSkip = nullptr;
  QVERIFY(escSent);
  QCOMPARE(highest, 6);  // the phase ended at the next look
  QCOMPARE(Widgets(form).lbTest1->text(), QStringLiteral("50.0KPa"));  // read at once
}

QTEST_MAIN(tst_SelfCheckGasPath)
#include "tst_SelfCheckGasPath.moc"
