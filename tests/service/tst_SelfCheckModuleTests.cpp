// The runner and the power and light-source tests of the self-diagnosis
// wizard against the instrument simulator, in scaled time.
#include <QLatin1String>
#include <QPointF>
#include <QStringLiteral>
#include <QTest>

#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstring>

#include "SelfFormFixture.h"

namespace {

constexpr double kScale = 0.02;

}  // namespace

class tst_SelfCheckModuleTests : public QObject {
  Q_OBJECT

 private slots:
  void onlyPower();
  void lightSourceChannelB();
  void lampChange_data();
  void lampChange();
  void failedCurrentStepKeepsItsRow();
  void holdVerdict_data();
  void holdVerdict();
  void stopEndsTheRunningTest();
};

void tst_SelfCheckModuleTests::onlyPower() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  f.Tick({0});
  f.sim.ClearFrames();
  form.RunModuleTests();
  QCOMPARE(form.CheckPageCtrl->currentIndex(), 0);
  for (QLineSeries* s : {form.A5v, form.A12v, form.A12neg, form.D5v, form.D12v, form.D400v}) QCOMPARE(s->count(), 30);
  QCOMPARE(f.sim.Frames(35).size(), 30);
  QCOMPARE(f.sim.Frames(36).size(), 30);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(35).first())[7], 1);  // time byte 1
  // Analog +5, +12, -12, digital +5, +400, digital +12 as the simulator reports them.
  const double expected[6] = {5.0, 12.0, -12.0, 5.0, 400.0, 12.0};
  for (int i : {0, 29})
    for (int v = 0; v < 6; ++v) QCOMPARE(form.Results.PowerSamples[i][v], expected[v]);
  QCOMPARE(form.A12neg->at(29), QPointF(29, -12.0));
  QCOMPARE(form.D400v->at(0), QPointF(0, 400.0));
  // No other test ran.
  const SELF_TEST_RESULTS zero;
  QVERIFY(std::memcmp(form.Results.LampCurrentSamples, zero.LampCurrentSamples, sizeof zero.LampCurrentSamples) == 0);
  QVERIFY(std::memcmp(form.Results.Temp100, zero.Temp100, sizeof zero.Temp100) == 0);
  QVERIFY(!form.Results.LampChangeOk && !form.Results.HeatOffOk && !form.Results.HeatOnOk &&
          !form.Results.Temp100Ok && !form.Results.Temp200Ok && !form.Results.FurnaceMotorOk);
  QCOMPARE(f.sim.Frames(34).size() + f.sim.Frames(2).size() + f.sim.Frames(18).size(), 0);
  QCOMPARE(form.strLampChangeState->text(), QStringLiteral("?"));
}

void tst_SelfCheckModuleTests::lightSourceChannelB() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  form.ChannelMode = 1;
  f.Tick({1});
  f.sim.ClearFrames();
  form.RunModuleTests();
  QCOMPARE(form.CheckPageCtrl->currentIndex(), 1);
  // Lamp information of channel 2 only, items 0, 5, 8, 9, 10, 12, 14.
  const auto reads = f.sim.Frames(34);
  QCOMPARE(reads.size(), 7);
  QList<int> items;
  for (const auto& frame : reads) {
    QCOMPARE(frame[3], 2);
    items << frame[4];
  }
  QCOMPARE(items, (QList<int>{0, 5, 8, 9, 10, 12, 14}));
  QCOMPARE(form.ChannelRecords[1].LampNo, QStringLiteral("05-11-0041"));
  QCOMPARE(form.ChannelRecords[1].Life, uint16_t(1500));
  QCOMPARE(form.ChannelRecords[1].UsedTime, 121.0);
  for (int c : {0, 2}) {
    QVERIFY(form.ChannelRecords[c].LampNo.isEmpty());
    QCOMPARE(form.ChannelRecords[c].Life, uint16_t(0));
    QCOMPARE(form.ChannelRecords[c].UsedTime, 0.0);
  }
  QCOMPARE(form.ProgressLamp1->value(), 100);
  // Currents 20 to 60 mA for all six, each read back after settling.
  const auto steps = f.sim.Frames(2);
  QCOMPARE(steps.size(), 5);
  for (int k = 0; k < 5; ++k) {
    QCOMPARE(SimInstrument::Data(steps[k]).mid(0, 6), QList<int>(6, 20 + 10 * k));
    const QString text = QStringLiteral("%1.0,%1.0").arg(20 + 10 * k);
    for (int c = 1; c <= 3; ++c) QCOMPARE(form.lvLamp1->item(k, c)->text(), text);
    QCOMPARE(form.Results.LampCurrentSamples[k][1], uint16_t(200 + 100 * k));
    QCOMPARE(form.Results.LampCurrentSamples[k][6], uint16_t(200 + 100 * k));
    QCOMPARE(form.Results.LampCurrentSamples[k][0], uint16_t(2800));
  }
  QCOMPARE(form.lvLamp1->item(0, 0)->text(), QStringLiteral("20mA"));
  // Lamps off, then on again; the currents stay at 60 mA.
  QCOMPARE(f.sim.Frames(19).size(), 2);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(19)[0])[0], 0);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(19)[1])[0], 1);
  QVERIFY(form.Results.LampChangeOk);
  QCOMPARE(form.strLampChangeState->text(), QStringLiteral("Normal"));
}

void tst_SelfCheckModuleTests::lampChange_data() {
  QTest::addColumn<int>("readback");  // main current with the lamps off, 0.1 mA
  QTest::addColumn<QString>("verdict");
  QTest::newRow("205 counts as 20 mA") << 205 << "Abnormal";
  QTest::newRow("199 counts as 19 mA") << 199 << "Normal";
}

void tst_SelfCheckModuleTests::lampChange() {
  QFETCH(int, readback);
  QFETCH(QString, verdict);
  SelfFormFixture f(kScale);
  const QByteArray line = "lamp-off-readback " + QByteArray::number(readback);
  QVERIFY(f.Start({line.constData()}));
  TSelfForm& form = f.Open();
  form.ChannelMode = 6;
  f.Tick({1});
  form.RunModuleTests();
  QCOMPARE(form.strLampChangeState->text(), verdict);
  QCOMPARE(form.Results.LampChangeOk, verdict == QLatin1String("Normal"));
}

void tst_SelfCheckModuleTests::failedCurrentStepKeepsItsRow() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start({"silent 2.40:1", "silent 19.0:1"}));
  TSelfForm& form = f.Open();
  form.ChannelMode = 6;
  f.Tick({1});
  form.RunModuleTests();
  QCOMPARE(form.lvLamp1->item(2, 1)->text(), QStringLiteral("?"));  // the 40 mA step
  QCOMPARE(form.lvLamp1->item(3, 1)->text(), QStringLiteral("50.0,50.0"));
  QCOMPARE(form.Results.LampCurrentSamples[2][1], uint16_t(0));
  // The lamps could not be switched off: no verdict, no switching on.
  QCOMPARE(form.strLampChangeState->text(), QStringLiteral("?"));
  QCOMPARE(f.sim.Frames(19).size(), 1);
}

void tst_SelfCheckModuleTests::holdVerdict_data() {
  QTest::addColumn<QList<int>>("samples");  // entries 28, 29, 30
  QTest::addColumn<int>("setPoint");
  QTest::addColumn<bool>("ok");
  QTest::newRow("96 97 98: m = 97") << QList<int>{96, 97, 98} << 100 << true;
  QTest::newRow("95 95 95") << QList<int>{95, 95, 95} << 100 << false;
  QTest::newRow("104 105 105: m = 104") << QList<int>{104, 105, 105} << 100 << true;
  QTest::newRow("196 195 195: m = 195") << QList<int>{196, 195, 195} << 200 << false;
}

void tst_SelfCheckModuleTests::holdVerdict() {
  QFETCH(QList<int>, samples);
  QFETCH(int, setPoint);
  QFETCH(bool, ok);
  int32_t t[60] = {};
  for (int i = 0; i < 3; ++i) t[28 + i] = samples[i];
  t[31] = setPoint;  // later entries do not count
  QCOMPARE(TSelfForm::HoldReached(t, setPoint), ok);
}

// Stop during the 100 degree hold of the atomizer test: the hold ends at its
// next second, the heater is switched off, the 200 degree hold, the motor
// check and the optics test ticked after it do not run.
void tst_SelfCheckModuleTests::stopEndsTheRunningTest() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  f.Tick({2, 3});
  f.sim.ClearFrames();
  QTimer stopper;
  connect(&stopper, &QTimer::timeout, &form, [&] {
    if (form.Series1->count() >= 2 && !form.TestsStopped()) form.btnStopTests->click();
  });
  stopper.start(5);
  form.RunModuleTests();
  stopper.stop();
  QVERIFY(form.TestsStopped());
  QVERIFY(form.Series1->count() >= 2 && form.Series1->count() < 60);
  QCOMPARE(form.LineSeries1->count(), 0);
  QVERIFY(!form.Results.Temp100Ok && !form.Results.FurnaceMotorOk);
  // The last frame switched the heater off (command 18, data byte 0).
  const QList<int> last = f.sim.AllFrames().last();
  QCOMPARE(last[2], 18);
  QCOMPARE(SimInstrument::Data(last)[0], 0);
  QCOMPARE(form.CheckPageCtrl->currentIndex(), 2);
  QCOMPARE(form.lbLightInitState->text(), QStringLiteral("?"));
}

QTEST_MAIN(tst_SelfCheckModuleTests)
#include "tst_SelfCheckModuleTests.moc"
