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
#include <QRegularExpression>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <utility>
#include <QMap>
#include <QLabel>

#include "../support/LinkTestAccess.h"
#include "../support/ScriptedPresenter.h"
#include "SelfFormFixture.h"
#include "service/SelfCheckAtomizerTest.h"
#include "service/SelfCheckReport.h"
#include "foundation/Constants.h"
#include "foundation/TextCodec.h"

namespace {

constexpr double kScale = 0.02;

// When a row of stopEndsEachTest presses Stop: the test has come that far,
// or ("wait N") the wizard waits for the reply to command N.
bool StopDue(const QString& when, TSelfForm& form, TVtComm32& link) {
  const SelfFormWidgets& f = Widgets(form);
  if (when.startsWith(QLatin1String("wait ")))
    return link.Busy() && LinkTestAccess::Awaited(link).command.load() == when.mid(5).toInt();
  if (when == QLatin1String("power")) return f.A5v->count() >= 3;
  if (when == QLatin1String("lamp steps")) return f.lvLamp1->item(1, 1)->text() != QLatin1String("?");
  if (when == QLatin1String("hold")) return f.Series1->count() >= 2;
  if (when == QLatin1String("background")) return f.lbMotorAInitState->text() != QLatin1String("?");
  if (when == QLatin1String("hv steps")) return f.IF1->count() >= 3;
  if (when == QLatin1String("heights")) return f.IF_A->count() >= 2;
  if (when == QLatin1String("stirring")) return f.lbMotorSpeed->isHidden() && f.AirProgress1->value() >= 20;
  if (when == QLatin1String("valve phase")) return f.lbTest1->isHidden() && f.AirProgress1->value() >= 9;
  if (when == QLatin1String("valve phase 3")) return f.lbTest3->isHidden() && f.AirProgress1->value() >= 9;
  if (when == QLatin1String("valve phase 4")) return f.lbTest4->isHidden() && f.AirProgress1->value() >= 9;
  return false;
}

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
  void stopEndsEachTest_data();
  void stopEndsEachTest();
  void backThenNextAfterAStopRunsAgain();
  void linkLostPartWay();
  void simulatorKilledPartWay_data();
  void simulatorKilledPartWay();
};

void tst_SelfCheckModuleTests::onlyPower() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  f.Tick({0});
  f.sim.ClearFrames();
  form.RunModuleTests();
  QCOMPARE(Widgets(form).CheckPageCtrl->currentIndex(), 0);
  for (QLineSeries* s : {Widgets(form).A5v, Widgets(form).A12v, Widgets(form).A12neg, Widgets(form).D5v, Widgets(form).D12v, Widgets(form).D400v}) QCOMPARE(s->count(), 30);
  QCOMPARE(f.sim.Frames(35).size(), 30);
  QCOMPARE(f.sim.Frames(36).size(), 30);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(35).first())[7], 1);  // time byte 1
  // Analog +5, +12, -12, digital +5, +400, digital +12 as the simulator reports them.
  const double expected[6] = {5.0, 12.0, -12.0, 5.0, 400.0, 12.0};
  for (int i : {0, 29})
    for (int v = 0; v < 6; ++v) QCOMPARE(form.Record().Results.PowerSamples[i][v], expected[v]);
  QCOMPARE(Widgets(form).A12neg->at(29), QPointF(29, -12.0));
  QCOMPARE(Widgets(form).D400v->at(0), QPointF(0, 400.0));
  // No other test ran.
  const SELF_TEST_RESULTS zero;
  QVERIFY(std::memcmp(form.Record().Results.LampCurrentSamples, zero.LampCurrentSamples, sizeof zero.LampCurrentSamples) == 0);
  QVERIFY(std::memcmp(form.Record().Results.Temp100, zero.Temp100, sizeof zero.Temp100) == 0);
  QVERIFY(!form.Record().Results.LampChangeOk && !form.Record().Results.HeatOffOk && !form.Record().Results.HeatOnOk &&
          !form.Record().Results.Temp100Ok && !form.Record().Results.Temp200Ok && !form.Record().Results.FurnaceMotorOk);
  QCOMPARE(f.sim.Frames(34).size() + f.sim.Frames(2).size() + f.sim.Frames(18).size(), 0);
  // The panes of the tests not ticked say so.
  QCOMPARE(Widgets(form).strLampChangeState->text(), QStringLiteral("not tested"));
  QCOMPARE(form.Record().Results.Run[0], SelfTestRun::Completed);
  QCOMPARE(form.Record().Results.Run[1], SelfTestRun::NotRun);
}

void tst_SelfCheckModuleTests::lightSourceChannelB() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  form.Record().ChannelMode = 1;
  f.Tick({1});
  f.sim.ClearFrames();
  form.RunModuleTests();
  QCOMPARE(Widgets(form).CheckPageCtrl->currentIndex(), 1);
  // Lamp information of channel 2 only, items 0, 5, 8, 9, 10, 12, 14.
  const auto reads = f.sim.Frames(34);
  QCOMPARE(reads.size(), 7);
  QList<int> items;
  for (const auto& frame : reads) {
    QCOMPARE(frame[3], 2);
    items << frame[4];
  }
  QCOMPARE(items, (QList<int>{0, 5, 8, 9, 10, 12, 14}));
  QCOMPARE(form.Record().ChannelRecords[1].LampNo, QStringLiteral("05-11-0041"));
  QCOMPARE(form.Record().ChannelRecords[1].Life, uint16_t(1500));
  QCOMPARE(form.Record().ChannelRecords[1].UsedTime, 121.0);
  for (int c : {0, 2}) {
    QVERIFY(form.Record().ChannelRecords[c].LampNo.isEmpty());
    QCOMPARE(form.Record().ChannelRecords[c].Life, uint16_t(0));
    QCOMPARE(form.Record().ChannelRecords[c].UsedTime, 0.0);
  }
  QCOMPARE(Widgets(form).ProgressLamp1->value(), 100);
  // Currents 20 to 60 mA for all six, each read back after settling.
  const auto steps = f.sim.Frames(2);
  QCOMPARE(steps.size(), 5);
  for (int k = 0; k < 5; ++k) {
    QCOMPARE(SimInstrument::Data(steps[k]).mid(0, 6), QList<int>(6, 20 + 10 * k));
    const QString text = QStringLiteral("%1.0,%1.0").arg(20 + 10 * k);
    for (int c = 1; c <= 3; ++c) QCOMPARE(Widgets(form).lvLamp1->item(k, c)->text(), text);
    QCOMPARE(form.Record().Results.LampCurrentSamples[k][1], uint16_t(200 + 100 * k));
    QCOMPARE(form.Record().Results.LampCurrentSamples[k][6], uint16_t(200 + 100 * k));
    QCOMPARE(form.Record().Results.LampCurrentSamples[k][0], uint16_t(2800));
  }
  QCOMPARE(Widgets(form).lvLamp1->item(0, 0)->text(), QStringLiteral("20mA"));
  // Lamps off, then on again; the currents stay at 60 mA.
  QCOMPARE(f.sim.Frames(19).size(), 2);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(19)[0])[0], 0);
  QCOMPARE(SimInstrument::Data(f.sim.Frames(19)[1])[0], 1);
  QVERIFY(form.Record().Results.LampChangeOk);
  QCOMPARE(Widgets(form).strLampChangeState->text(), QStringLiteral("Normal"));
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
  form.Record().ChannelMode = 6;
  f.Tick({1});
  form.RunModuleTests();
  QCOMPARE(Widgets(form).strLampChangeState->text(), verdict);
  QCOMPARE(form.Record().Results.LampChangeOk, verdict == QLatin1String("Normal"));
}

void tst_SelfCheckModuleTests::failedCurrentStepKeepsItsRow() {
  SelfFormFixture f(kScale);
  QVERIFY(f.Start({"silent 2.40:1", "silent 19.0:1"}));
  TSelfForm& form = f.Open();
  form.Record().ChannelMode = 6;
  f.Tick({1});
  form.RunModuleTests();
  QCOMPARE(Widgets(form).lvLamp1->item(2, 1)->text(), QStringLiteral("?"));  // the 40 mA step
  QCOMPARE(Widgets(form).lvLamp1->item(3, 1)->text(), QStringLiteral("50.0,50.0"));
  QCOMPARE(form.Record().Results.LampCurrentSamples[2][1], uint16_t(0));
  // The lamps could not be switched off: no verdict, no switching on.
  QCOMPARE(Widgets(form).strLampChangeState->text(), QStringLiteral("?"));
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
  QCOMPARE(SelfCheckAtomizerTest::HoldReached(t, setPoint), ok);
}

// Stop pressed during each module test, through the wizard's own flow
// (Next to page 3 runs the ticked tests from its timer; program time
// skips): nothing but the test's safe-state commands goes out after the
// press (the signal test puts the reference light back once it asked for
// the sample light), the tests after it do not run, Next is back at once, and the
// wizard and the saved report say "stopped" for what the test had not
// measured and "not tested" for the tests skipped, with the verdicts of
// what was measured kept.
void tst_SelfCheckModuleTests::stopEndsEachTest_data() {
  QTest::addColumn<int>("test");
  QTest::addColumn<QString>("when");  // press Stop once StopDue says so
  QTest::addColumn<QStringList>("safeState");  // frames after the press: "command:data bytes..."
  QTest::addColumn<QStringList>("reportLines");  // lines the saved report holds
  QTest::addColumn<QStringList>("notInReport");
  QTest::addColumn<QStringList>("controls");  // simulator lines beyond the common ones
  QTest::newRow("power") << 0 << QString("power") << QStringList{}
                         << QStringList{"      00 : 5.00 \t12.00 \t-12.00 \t5.00 \t400.00 \t12.00", "      29 : stopped"}
                         << QStringList{"      29 : 0.00"} << QStringList{};
  QTest::newRow("light source, current steps")
      << 1 << QString("lamp steps") << QStringList{}
      << QStringList{"      30 :\t30.0,30.0\t30.0,30.0\t30.0,30.0", "      60 :\tstopped\tstopped\tstopped",
                     "+Exchange lamp function:  stopped"}
      << QStringList{"+Exchange lamp function:  Abnormal"} << QStringList{};
  QTest::newRow("atomizer, 100 degree hold")
      << 2 << QString("hold") << QStringList{"18:0"}
      << QStringList{"+Temperature Control at 100°C: stopped", "+Temperature Control at 200°C: stopped",
                     "+The furnace height initialization: stopped"}
      << QStringList{"+Temperature control when switch off : stopped", "switch off : not tested"} << QStringList{};
  QTest::newRow("optics, sample light")
      << 3 << QString("background")
      << QStringList{"178:0,1"} << QStringList{"+Light path initialization: Normal"}
      << QStringList{"+Channel A initialization: stopped"} << QStringList{};
  QTest::newRow("signal, high-voltage steps")
      << 4 << QString("hv steps") << QStringList{"3:10,200,1,24"}
      << QStringList{"+Negative high voltage:  stopped", "+DAC/ADC:  stopped", "  + stopped"} << QStringList{}
      << QStringList{};
  // The furnace is not moved back: the move takes minutes; the report says
  // where it was left.
  QTest::newRow("signal, furnace heights")
      << 4 << QString("heights") << QStringList{"178:0,1"}
      << QStringList{"+DAC/ADC:  Normal", "  + stopped", "Stopped: the furnace was left at *"}
      << QStringList{"+Negative high voltage:  stopped"} << QStringList{"stream-ms 200", "stream on"};
  QTest::newRow("gas path, stirrer") << 5 << QString("stirring") << QStringList{"113:0"}
                                     << QStringList{"+Stirrer speed:  stopped", "+Test 1 : stopped"}
                                     << QStringList{"+Liquid level status: stopped"} << QStringList{};
  QTest::newRow("gas path, first valve phase")
      << 5 << QString("valve phase")
      << QStringList{"127:1,0"} << QStringList{"+Liquid level status: Normal", "+Test 1 : stopped", "+Test 4 : stopped"}
      << QStringList{"+Test 1 : ?"} << QStringList{};
  // Stop in the first phase of tests 3 and 4: every valve the test opened
  // is closed (1, 5, 6 and 1, 2, 4, with 5 and 6 still open from test 3).
  QTest::newRow("gas path, third valve test")
      << 5 << QString("valve phase 3") << QStringList{"127:1,0", "127:5,0", "127:6,0"}
      << QStringList{"+Test 2 : Normal", "+Test 3 : stopped"} << QStringList{} << QStringList{};
  QTest::newRow("gas path, fourth valve test")
      << 5 << QString("valve phase 4") << QStringList{"127:1,0", "127:2,0", "127:4,0", "127:5,0", "127:6,0"}
      << QStringList{"+Test 3 : Normal", "+Test 4 : stopped"} << QStringList{} << QStringList{};
  // Replies that take long: Stop cuts the wait at once, nothing of the test
  // follows but its safe state, and the item cut short reads "stopped".
  QTest::newRow("optics, optical path reply late")
      << 3 << QString("wait 179") << QStringList{}
      << QStringList{"+Light path initialization: stopped", "+Channel A initialization: stopped"}
      << QStringList{"+Light path initialization: Normal", "+Light path initialization: Abnormal"}
      << QStringList{"delay 179:100000"};
  QTest::newRow("signal, furnace adjust reply late")
      << 4 << QString("wait 124") << QStringList{"178:0,1"}
      << QStringList{"+DAC/ADC:  Normal", "  + stopped",
                     "Stopped: the furnace was on its way to 8.0 mm."}
      << QStringList{} << QStringList{"delay 124:100000"};
  QTest::newRow("atomizer, motor initialisation reply late")
      << 2 << QString("wait 122") << QStringList{}
      << QStringList{"+The furnace height initialization: stopped", "+Temperature Control at 200°C: Normal",
                     "Stopped: the furnace-height motor was initialising when the test was stopped; the furnace "
                     "was not moved to 8.0 mm."}
      << QStringList{"+The furnace height initialization: Abnormal"} << QStringList{"delay 122:200000"};
}

void tst_SelfCheckModuleTests::stopEndsEachTest() {
  QFETCH(int, test);
  QFETCH(QString, when);
  QFETCH(QStringList, safeState);
  QFETCH(QStringList, reportLines);
  QFETCH(QStringList, notInReport);
  QFETCH(QStringList, controls);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  SetProgramFolder(folder.path());
  QVERIFY(QDir().mkpath(DataFolder()));
  ScriptedPresenter presenter;
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"atomizer-rate 50", "hv-readback 240:10"}));
  for (const QString& line : controls) QVERIFY(f.sim.Control(line));
  TSelfForm& form = f.Open();
  form.Record().StatusDone = true;  // the status checks are not what this is about
  Widgets(form).btnNext->click();
  Widgets(form).btnNext->click();
  QList<int> ticked;
  for (int i = test; i < TSelfForm::TestCount; ++i) ticked << i;
  for (int i = 0; i < TSelfForm::TestCount; ++i)
    Widgets(form).ChoseCheckingItems->item(i)->setCheckState(ticked.contains(i) ? Qt::Checked : Qt::Unchecked);

  qsizetype framesAtStop = -1;
  int64_t stoppedAt = 0;
  const auto pressWhenDue = [&] {
    if (framesAtStop >= 0 || !StopDue(when, form, f.sim.Link())) return;
    framesAtStop = f.PageFrames().size();
    stoppedAt = Clock::TickCount();
    QVERIFY(Widgets(form).btnStopTests->isVisible());
    QTest::mouseClick(Widgets(form).btnStopTests, Qt::LeftButton);
  };
  // Looked at after every skip of program time, and while a reply is
  // awaited (program time does not skip then) from the window's events.
  f.onSkip = pressWhenDue;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, pressWhenDue);
  poll.start(5);
  Widgets(form).btnNext->click();
  QVERIFY(f.WaitIdle());
  poll.stop();
  f.onSkip = nullptr;
  QVERIFY2(framesAtStop >= 0, "the stop condition never held");
  QVERIFY(form.TestsStopped());
  QCOMPARE(Widgets(form).CheckPageCtrl->currentIndex(), test);

  // Only the safe state after the press.
  QStringList after;
  for (const QList<int>& frame : f.PageFrames().mid(framesAtStop)) {
    QStringList data;
    for (int b : SimInstrument::Data(frame)) data << QString::number(b);
    after << QString::number(frame[2]) + QLatin1Char(':') + data.join(QLatin1Char(','));
  }
  QCOMPARE(after.size(), safeState.size());
  for (int i = 0; i < after.size(); ++i) QVERIFY2(after[i].startsWith(safeState[i]), qPrintable(after.join(" | ")));

  // Next at once: no wait of the test or of the runner after the press.
  QVERIFY(Widgets(form).btnNext->isEnabled());
  QVERIFY(Widgets(form).btnStopTests->isHidden());
  QCOMPARE(Widgets(form).TestsHeading->text(), QStringLiteral("功能模块诊断已停止"));
  QVERIFY2(Clock::TickCount() - stoppedAt < 3000, qPrintable(QString::number(Clock::TickCount() - stoppedAt)));
  QCOMPARE(form.Record().Results.Run[test], SelfTestRun::Stopped);
  for (int later = test + 1; later < TSelfForm::TestCount; ++later)
    QCOMPARE(form.Record().Results.Run[later], SelfTestRun::NotRun);
  // The wizard's panes of a skipped test.
  if (test < 5) QCOMPARE(Widgets(form).lbTest111->text(), QStringLiteral("not tested"));
  if (test < 1) QCOMPARE(Widgets(form).strLampChangeState->text(), QStringLiteral("not tested"));

  // The saved report.
  Widgets(form).btnNext->click();
  presenter.QueueSaveFile(QDir(DataFolder()).filePath(QStringLiteral("stopped.txt")));
  Widgets(form).btnFinish->click();
  QFile saved(QDir(DataFolder()).filePath(QStringLiteral("stopped.txt")));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QStringList lines = TextCodec::FromLocal8(saved.readAll()).split(QStringLiteral("\r\n"));
  for (const QString& line : reportLines) {
    // A line ending in "*" is the beginning of a line.
    if (line.endsWith(QLatin1Char('*')))
      QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(line.chopped(1))))
                    .isEmpty(),
               qPrintable(line));
    else
      QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n') + QStringLiteral("\n-- missing: ") + line));
  }
  for (const QString& line : notInReport) QVERIFY2(!lines.contains(line), qPrintable(line));
  // The tests before (not ticked) and after (skipped) the stopped one.
  const char* firstVerdicts[TSelfForm::TestCount] = {nullptr,
                                                     "+Exchange lamp function:  not tested",
                                                     "+Temperature control when switch off : not tested",
                                                     "+Light path initialization: not tested",
                                                     "+DAC/ADC:  not tested",
                                                     "+Liquid level status: not tested"};
  for (int other = 1; other < TSelfForm::TestCount; ++other)
    if (other != test) QVERIFY2(lines.contains(QString::fromUtf8(firstVerdicts[other])), firstVerdicts[other]);
  if (test != 0) QVERIFY(lines.contains(QStringLiteral("      00 : not tested")));
  SetProgramFolder(QString());
}

// The instrument gone during the optics test, in the optical path's wait
// (the simulator killed and the
// link marked down, as the watchdog does when its check goes unanswered and
// the reconnect is declined): the wizard ends the tests, its heading says
// why, and no pane of an item not read says "Normal" or "Abnormal"; the
// report says so too.
void tst_SelfCheckModuleTests::linkLostPartWay() {
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"delay 179:100000"}));
  TSelfForm& form = f.Open();
  form.Record().StatusDone = true;
  Widgets(form).btnNext->click();
  Widgets(form).btnNext->click();
  for (int i = 0; i < TSelfForm::TestCount; ++i)
    Widgets(form).ChoseCheckingItems->item(i)->setCheckState(i >= 3 ? Qt::Checked : Qt::Unchecked);
  bool killed = false;
  f.onSkip = [&] {
    if (killed || !StopDue(QStringLiteral("wait 179"), form, f.sim.Link())) return;
    killed = true;
    f.sim.Sim().Kill();
    LinkTestAccess::SetConnected(f.sim.Link(), false);
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, f.onSkip);
  poll.start(5);
  Widgets(form).btnNext->click();
  QVERIFY(f.WaitIdle());
  poll.stop();
  f.onSkip = nullptr;
  QVERIFY(killed);
  const SelfFormWidgets& w = Widgets(form);
  QVERIFY(w.btnNext->isEnabled());
  QCOMPARE(w.TestsHeading->text(), QStringLiteral("功能模块诊断中断：与仪器的通信已断开"));
  // Read before the loss: kept.
  QCOMPARE(w.strSettingState->text(), QStringLiteral("Set Success!"));
  for (const QLabel* pane : {w.lbLightInitState, w.lbMotorAInitState, w.lbLightState, w.lbDacAdcState, w.lbSetState,
                             w.lbArValue, w.lbLiquidState, w.lbMotorSpeed, w.lbTest111, w.lbTest222, w.lbTest333,
                             w.lbTest444})
    QVERIFY2(pane->text() == QLatin1String("not tested (link lost)"),
             qPrintable(pane->objectName() + QStringLiteral(": ") + pane->text()));
  for (int test : {3, 4, 5}) QCOMPARE(form.Record().Results.Run[test], SelfTestRun::LinkLost);
  const QString report = form.ReportText();
  QVERIFY(report.contains(QStringLiteral("Link lost: the instrument stopped answering")));
  QVERIFY(report.contains(QStringLiteral("+Negative high voltage:  not tested (link lost)\r\n")));
  QVERIFY(!report.contains(QStringLiteral("Normal")));
  QVERIFY(!report.contains(QStringLiteral("Abnormal")));
}

// The report's item lines ("+Label: text") by label.
QMap<QString, QString> ReportItems(const QString& report) {
  QMap<QString, QString> items;
  for (const QString& line : report.split(QStringLiteral("\r\n"))) {
    const qsizetype colon = line.indexOf(u':');
    if (line.startsWith(u'+') && colon > 0) items.insert(line.left(colon), line.mid(colon + 1));
  }
  return items;
}

void tst_SelfCheckModuleTests::simulatorKilledPartWay_data() {
  QTest::addColumn<int>("test");
  QTest::addColumn<QString>("when");  // StopDue's names
  // The simulator dies right there, or ("after N") once the next command N
  // was answered.
  QTest::addColumn<int>("after");
  QTest::addColumn<QString>("control");  // a simulator line beyond the common ones
  QTest::newRow("power") << 0 << "power" << -1 << "";
  QTest::newRow("light source") << 1 << "lamp steps" << -1 << "";
  QTest::newRow("atomizer hold") << 2 << "hold" << -1 << "";
  QTest::newRow("optics light path") << 3 << "wait 179" << -1 << "delay 179:100000";
  QTest::newRow("signal voltage steps") << 4 << "hv steps" << 3 << "";
  QTest::newRow("gas path") << 5 << "stirring" << -1 << "";
}

// The instrument gone part-way through each module test: the simulator is
// killed (after its last values came: the read-backs and the stream stop
// first), and the program finds out by itself.  Nothing read before the
// kill gets a verdict from a value older than its command: every pane and
// report item still without a verdict at the kill has none at the end, and
// the voltage list prints a number only for a step read before it.
void tst_SelfCheckModuleTests::simulatorKilledPartWay() {
  QFETCH(int, test);
  QFETCH(QString, when);
  QFETCH(int, after);
  QFETCH(QString, control);
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"atomizer-rate 50", "stream-ms 200", "stream on"}));
  if (!control.isEmpty()) QVERIFY(f.sim.Control(control));
  TSelfForm& form = f.Open();
  form.Record().ChannelMode = 6;
  form.Record().StatusDone = true;
  Widgets(form).btnNext->click();
  Widgets(form).btnNext->click();
  for (int i = 0; i < TSelfForm::TestCount; ++i)
    Widgets(form).ChoseCheckingItems->item(i)->setCheckState(i == test ? Qt::Checked : Qt::Unchecked);
  bool armed = false, killed = false;
  int answeredAtArm = 0, voltagesAtKill = 0;
  uint64_t madeSeen = ~uint64_t(0);
  QMap<QString, QString> panesAtKill, itemsAtKill;
  f.onSkip = [&] {
    if (killed) return;
    if (!armed) {
      if (!StopDue(when, form, f.sim.Link())) return;
      armed = true;
      // No value comes after this moment.
      f.readbacksOnSkip = false;
      f.sim.Control("stream off");
      answeredAtArm = f.sim.Frames(after).size();
    }
    // The points on their way when the stream stopped are taken first: no
    // point was made since the last look.
    const uint64_t made = f.measurement.Live().LivePointsMade();
    if (std::exchange(madeSeen, made) != made) return;
    if (after >= 0 && (f.sim.Frames(after).size() <= answeredAtArm || f.sim.Link().Busy())) return;
    for (const QLabel* label : form.findChildren<QLabel*>()) panesAtKill.insert(label->objectName(), label->text());
    // The report as it would read if the test ended here.
    SelfCheckRecord atKill = form.Record();
    atKill.Results.Run[test] = SelfTestRun::Completed;
    itemsAtKill = ReportItems(SelfCheckReport::Text(atKill));
    voltagesAtKill = Widgets(form).IF1->count();
    f.sim.Sim().Kill();
    killed = true;
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (f.onSkip) f.onSkip();
  });
  poll.start(5);
  Widgets(form).btnNext->click();
  QVERIFY(f.WaitIdle());
  poll.stop();
  f.onSkip = nullptr;
  QVERIFY(killed);
  QVERIFY(!f.sim.Get().Connected());
  QCOMPARE(form.Record().Results.Run[test], SelfTestRun::LinkLost);
  const QString report = form.ReportText();
  QVERIFY(report.contains(QStringLiteral("Link lost: the instrument stopped answering")));
  const QRegularExpression verdict(QStringLiteral("Normal|Abnormal|working|complete|Set Success"));
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    const QString before = panesAtKill.value(label->objectName());
    if (before != QLatin1String("?")) continue;
    QVERIFY2(!label->text().contains(verdict), qPrintable(label->objectName() + QStringLiteral(": ") + label->text()));
  }
  const QMap<QString, QString> items = ReportItems(report);
  for (auto it = itemsAtKill.cbegin(); it != itemsAtKill.cend(); ++it) {
    if (it.value().contains(verdict)) continue;
    QVERIFY2(!items.value(it.key()).contains(verdict), qPrintable(it.key() + u':' + items.value(it.key())));
  }
  // The voltages: a number only for a step read before the kill.
  const qsizetype heading = report.indexOf(QStringLiteral("+Negative high voltage: "));
  const qsizetype list = report.indexOf(QStringLiteral("\r\n"), heading);
  int numbers = 0;
  if (test == 4 && report.mid(list, 6) == QLatin1String("\r\n  + "))
    for (const QString& entry : report.mid(list + 6, report.indexOf(QStringLiteral("\r\n"), list + 2) - list - 6)
                                    .split(u','))
      numbers += !entry.isEmpty() && entry != QLatin1String("?");
  QVERIFY2(numbers <= voltagesAtKill, qPrintable(QStringLiteral("%1 voltages printed, %2 read before the kill: %3")
                                                     .arg(numbers)
                                                     .arg(voltagesAtKill)
                                                     .arg(report.mid(heading, 200))));
}

QTEST_MAIN(tst_SelfCheckModuleTests)
// Back to the choice of tests after a Stop, then Next (clicked, as the
// engineer does): the tests chosen run again, to their end this time.
void tst_SelfCheckModuleTests::backThenNextAfterAStopRunsAgain() {
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  form.Record().StatusDone = true;  // the status checks are not what this is about
  QTest::mouseClick(Widgets(form).btnNext, Qt::LeftButton);
  QTest::mouseClick(Widgets(form).btnNext, Qt::LeftButton);
  f.Tick({0});
  bool pressed = false;
  const auto pressWhenDue = [&] {
    if (pressed || !StopDue(QStringLiteral("power"), form, f.sim.Link())) return;
    pressed = true;
    QTest::mouseClick(Widgets(form).btnStopTests, Qt::LeftButton);
  };
  f.onSkip = pressWhenDue;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, pressWhenDue);
  poll.start(5);
  QTest::mouseClick(Widgets(form).btnNext, Qt::LeftButton);
  QVERIFY(f.WaitIdle());
  poll.stop();
  f.onSkip = nullptr;
  QVERIFY(pressed);
  QCOMPARE(form.Record().Results.Run[0], SelfTestRun::Stopped);

  QTest::mouseClick(Widgets(form).btnBack, Qt::LeftButton);
  QCOMPARE(Widgets(form).PageCtrl->currentIndex(), 2);
  f.Tick({0});
  f.sim.ClearFrames();
  QTest::mouseClick(Widgets(form).btnNext, Qt::LeftButton);
  QVERIFY(f.WaitIdle());
  QCOMPARE(form.Record().Results.Run[0], SelfTestRun::Completed);
  QVERIFY(!f.PageFrames().isEmpty());
  QVERIFY(!form.TestsStopped());
}

#include "tst_SelfCheckModuleTests.moc"
