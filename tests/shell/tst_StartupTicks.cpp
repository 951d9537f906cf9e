// The start-up connection against the simulator: the first tick
// (connection, emergency-file restore, keep-alive), every later one (the
// argon watch, the idle gas saving) and the status rows that follow the
// Instrument's signals.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStringLiteral>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "core/Measurement.h"
#include "core/WorkstationLifecycle.h"
#include "foundation/MessageTable.h"
#include "foundation/TextCodec.h"
#include "core/WindowRoutines.h"
#include "link/GasFlowApply.h"
#include "link/LinkFixture.h"
#include "report/TKVReportForm.h"
#include "setup/TSetupForm.h"
#include "shell/InstrumentCommands.h"
#include "setup/TSpinEdit.h"
#include "shell/MainFormFixture.h"
#include "shell/MethodFile.h"
#include "shell/StartupSession.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"
#include "shell/TStatusBar.h"
#include "support/ProgramClock.h"
#include "support/ScriptedPresenter.h"

using startup::Shown;

namespace {

// Stands for read-back frames carrying what `write` sets: the simulator's
// own read-backs stopped (the last ones asked for taken first), the values
// written and a frame of each kind counted, as the receive thread does.
bool StandForReadbacks(startup::SimSession& s, const std::function<void(Status&)>& write) {
  Status& status = LinkTestAccess::WritableStatus(s.W().GetInstrument());
  if (!s.Sim().Control("readback-ms 0")) return false;
  const uint32_t before = status.ReadbackFramesReceived[2].load();
  if (!s.Sim().Control("readback")) return false;
  if (!SimInstrument::WaitFor([&] { return status.ReadbackFramesReceived[2].load() != before; })) return false;
  write(status);
  for (auto& frames : status.ReadbackFramesReceived) ++frames;
  return true;
}

}  // namespace

class tst_StartupTicks : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { Clock::SetTimeScale(1.0); }

  void firstTickConnectsAndOffersTheRestore_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<int>("reader");  // 0 none, 1 reads, 2 fails
    QTest::addColumn<bool>("keptAtExit");
    QTest::newRow("Yes restores") << QList<int>{IDYES} << true << true << 1 << false;
    QTest::newRow("Yes, the read fails") << QList<int>{IDYES} << true << true << 2 << true;
    QTest::newRow("No, OK deletes") << QList<int>{IDNO, IDOK} << false << false << 1 << false;
    QTest::newRow("No, Cancel keeps") << QList<int>{IDNO, IDCANCEL} << false << true << 1 << true;
    // Until the data-file reader exists nothing is offered and nothing lost.
    QTest::newRow("no reader") << QList<int>{} << false << true << 0 << true;
  }
  void firstTickConnectsAndOffersTheRestore() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, read);
    QFETCH(bool, fileKept);
    QFETCH(int, reader);
    QFETCH(bool, keptAtExit);
    startup::SimSession s;
    if (reader == 0) s.S().Hooks().ReadDataFile = nullptr;
    if (reader == 2)
      s.S().Hooks().ReadDataFile = [&s](const QString& path) {
        s.readFiles << path;
        return false;
      };
    QFile emergency(EmergencyFileName());
    QVERIFY(emergency.open(QIODevice::WriteOnly));
    emergency.close();
    for (int a : answers) s.Presenter().QueueAnswer(a);
    int keepAlives = 0;
    s.S().Hooks().MakeKeepAlive = [&keepAlives](const std::atomic<uint8_t>&) {
      ++keepAlives;
      return std::unique_ptr<TKeepAliveThread>();
    };
    Parts(s.W()).FirstTick = true;
    s.S().TestTimerTimer();
    QCOMPARE(s.connectDialogs, 1);
    QVERIFY(s.Link().Link().ReplyTimeoutsStarted());
    QStringList expected;
    if (reader != 0) expected << MessageText(55);
    if (reader == 2) expected << MessageText(43);  // nothing restored, and said so
    if (answers.size() > 1) expected << MessageText(56);
    QCOMPARE(s.Presenter().Texts(), expected);
    QCOMPARE(s.readFiles, read ? QStringList{EmergencyFileName()} : QStringList{});
    QCOMPARE(QFile::exists(EmergencyFileName()), fileKept);
    QCOMPARE(s.W().GetMeasurement().KeepEmergencyFileAtExit.load(), keptAtExit);
    QVERIFY(!Parts(s.W()).FirstTick);
    QVERIFY(Parts(s.W()).TestTimer->isActive());
    QCOMPARE(keepAlives, 1);
    // The connected instrument's read-backs refresh the status rows.
    QVERIFY(s.Sim().Control("readback"));
    QTRY_VERIFY(!Parts(s.W()).AtomTemDataPanel->text().contains(QLatin1String("--")));
  }

  void wizardSkipsTheConnectionButStartsKeepAlive() {
    startup::SimSession s;
    QFile emergency(EmergencyFileName());
    QVERIFY(emergency.open(QIODevice::WriteOnly));
    emergency.close();
    s.W().GetMethod().SystemParams.ShowWizard = 1;
    int keepAlives = 0;
    s.S().Hooks().MakeKeepAlive = [&keepAlives](const std::atomic<uint8_t>&) {
      ++keepAlives;
      return std::unique_ptr<TKeepAliveThread>();
    };
    Parts(s.W()).FirstTick = true;
    s.S().TestTimerTimer();
    QCOMPARE(s.connectDialogs, 0);
    QVERIFY(s.Presenter().Texts().isEmpty());
    QCOMPARE(keepAlives, 1);
    QVERIFY(Parts(s.W()).TestTimer->isActive());
  }

  void highVoltagePanel_data() {
    QTest::addColumn<int>("readback");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yellow");
    QTest::newRow("2199") << 2199 << false << "Neg. Voltage: 0 V" << true;
    QTest::newRow("2200") << 2200 << false << "Neg. Voltage: 280.0 V" << false;
    QTest::newRow("2200 debug") << 2200 << true << "Neg. Voltage: 220.0 V" << false;
  }
  void highVoltagePanel() {
    QFETCH(int, readback);
    QFETCH(bool, debug);
    QFETCH(QString, text);
    QFETCH(bool, yellow);
    startup::SimSession s;
    QVERIFY(s.Connect());
    s.W().GetMethod().LampParams.HV = 280;
    QVERIFY(StandForReadbacks(s, [&](Status& st) { LinkTestAccess::HighVoltageReadback(st) = uint16_t(readback); }));
    s.W().GetSession().DebugMode = debug;
    s.S().RefreshHighVoltage();
    QCOMPARE(Parts(s.W()).HVPanel->text(), text);
    QCOMPARE(PanelWarning(Parts(s.W()).HVPanel), yellow);
  }

  void lampPanels_data() {
    QTest::addColumn<int>("readback");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yellow");
    QTest::addColumn<bool>("lampShown");
    QTest::newRow("draws its current") << 400 << int(LampInUse) << "A: Ge Main I:40.0 mA Aux I:30.0 mA" << false
                                       << true;
    QTest::newRow("15 mA of 40") << 150 << int(LampInUse) << "A: Ge Main I:0 mA Aux I:0 mA" << true << true;
    QTest::newRow("stopped") << 150 << int(LampStopped) << "A: Ge Main I:0 mA Aux I:0 mA" << false << false;
  }
  void lampPanels() {
    QFETCH(int, readback);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, yellow);
    QFETCH(bool, lampShown);
    startup::SimSession s;
    QVERIFY(s.Connect());
    s.W().GetMethod().ChannelParams.Element[0] = 1;  // "Ge"
    s.W().GetMethod().LampParams.MainCurrent[0] = 40;
    s.W().GetMethod().LampParams.AuxCurrent[0] = 30;
    QVERIFY(
        StandForReadbacks(s, [&](Status& st) { LinkTestAccess::LampCurrentReadback(st, 0) = uint16_t(readback); }));
    s.W().GetMeasurement().LampStates[0] = uint16_t(state);
    Parts(s.W()).LampA.Panel->show();
    s.S().RefreshLampPanels();
    QCOMPARE(Parts(s.W()).ACurrentPanel->text(), text);
    QCOMPARE(PanelWarning(Parts(s.W()).ACurrentPanel), yellow);
    QCOMPARE(Shown(Parts(s.W()).LampA.Panel), lampShown);
    s.W().GetMeasurement().LampStates[0] = LampInUse;
    s.W().GetMethod().ChannelParams.Element[0] = 11;
  }

  void statusRowsFollowTheInstrument() {
    startup::SimSession s;
    QVERIFY(s.Connect());
    QVERIFY(StandForReadbacks(s, [](Status& st) {
      LinkTestAccess::AtomizerTemperature(st) = 200;
      LinkTestAccess::GasFlowReadback(st, 0) = 400;
      LinkTestAccess::GasFlowReadback(st, 1) = 800;
    }));
    // Channel A without element beside a channel B with one: LampA hides.
    s.W().GetMethod().ChannelParams.Element[0] = 11;
    s.W().GetMethod().ChannelParams.Element[1] = 2;
    Parts(s.W()).LampA.Panel->show();
    emit s.W().GetInstrument().ShownStatusChanged();
    // Shown when the rows' pace allows: the lamp panel the test showed is
    // hidden by that showing alone (the rows may show the simulator's own
    // values from before already).
    QTRY_VERIFY(Parts(s.W()).LampA.Panel->isHidden());
    QCOMPARE(Parts(s.W()).AtomTemDataPanel->text(), QStringLiteral("Temp. :200  \u00B0C"));
    QCOMPARE(Parts(s.W()).FluxPanel->text(), QStringLiteral("Main gas: 400  Aux gas: 800 mL/min"));
    QVERIFY(!Parts(s.W()).LampB.Panel->isHidden());
    QCOMPARE(Parts(s.W()).SecondTitlePanel->text(), ElementSymbolText(2));
    // Offline the rows show no instrument value, old or new.
    LinkTestAccess::SetConnected(s.Link().Link(), false);
    LinkTestAccess::AtomizerTemperature(LinkTestAccess::WritableStatus(s.W().GetInstrument())) = 100;
    emit s.W().GetInstrument().ShownStatusChanged();
    QTRY_COMPARE(Parts(s.W()).AtomTemDataPanel->text(), QStringLiteral("Temp. :--  \u00B0C"));
    s.W().GetMethod().ChannelParams.Element[1] = 11;
    Status& st = LinkTestAccess::WritableStatus(s.W().GetInstrument());
    LinkTestAccess::AtomizerTemperature(st) = 0;
    LinkTestAccess::GasFlowReadback(st, 0) = 0;
    LinkTestAccess::GasFlowReadback(st, 1) = 0;
  }

  // News closer together than the rows' pace (read-backs on a fast program
  // clock) is shown a few times a second, the newest last, not once each.
  void newsIsShownAtTheRowsPace() {
    startup::SimSession s;
    QVERIFY(s.Connect());
    Status& st = LinkTestAccess::WritableStatus(s.W().GetInstrument());
    QVERIFY(StandForReadbacks(s, [](Status& status) { LinkTestAccess::AtomizerTemperature(status) = 300; }));
    const QLabel* row = Parts(s.W()).AtomTemDataPanel;
    const auto shows = [](int degrees) { return QStringLiteral("Temp. :%1  \u00B0C").arg(degrees); };
    emit s.W().GetInstrument().ShownStatusChanged();
    QTRY_COMPARE(row->text(), shows(300));
    QSet<QString> seen;
    QElapsedTimer took;
    took.start();
    constexpr int kNews = 20;
    for (int i = 1; i <= kNews; ++i) {
      LinkTestAccess::AtomizerTemperature(st) = uint16_t(300 + i);
      ++st.ReadbackFramesReceived[2];
      emit s.W().GetInstrument().ShownStatusChanged();
      seen << row->text();
    }
    // A showing at once at most every pace, less an eighth of it.
    const qint64 paceLessAnEighth = TStartupConnection::kStatusShowMs * 7 / 8;
    QVERIFY2(seen.size() <= 1 + took.elapsed() / paceLessAnEighth,
             qPrintable(QStringLiteral("%1 showings in %2 ms").arg(seen.size()).arg(took.elapsed())));
    QTRY_COMPARE(row->text(), shows(300 + kNews));
    LinkTestAccess::AtomizerTemperature(st) = 0;
  }

  // A setting the rows show from the method (the high voltage set on the
  // setup page) is drawn at the next tick, with no frame from the
  // instrument telling anything.
  void rowsFollowTheSettingsOnTheTick() {
    startup::SimSession s;  // the window's TestTimer is stopped
    QVERIFY(s.Connect());
    // No more read-backs: the last one asked for is taken, nothing after it.
    QVERIFY(s.Link().Control("readback-ms 0"));
    const auto readbacks = [&s] { return s.W().GetInstrument().Status().ReadbackFramesReceived[2].load(); };
    const uint32_t before = readbacks();
    QVERIFY(s.Link().Control("readback"));
    QTRY_VERIFY(readbacks() != before);
    LinkTestAccess::HighVoltageReadback(LinkTestAccess::WritableStatus(s.W().GetInstrument())) = 2800;
    s.W().GetMethod().LampParams.HV = 280;
    s.S().TestTimerTimer();
    QCOMPARE(Parts(s.W()).HVPanel->text(), QStringLiteral("Neg. Voltage: 280.0 V"));
    s.W().GetMethod().LampParams.HV = 300;
    s.S().TestTimerTimer();
    QCOMPARE(Parts(s.W()).HVPanel->text(), QStringLiteral("Neg. Voltage: 300.0 V"));
  }

  // A method loaded from its file is drawn at once, with no tick.
  void rowsFollowALoadedMethodAtOnce() {
    startup::SimSession s;  // the window's TestTimer is stopped
    QVERIFY(s.Connect());
    Method& method = s.W().GetMethod();
    QVERIFY(StandForReadbacks(s, [](Status& st) { LinkTestAccess::HighVoltageReadback(st) = 3200; }));
    method.LampParams.HV = 320;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hv320.met"));
    MethodFile file(method, s.W().GetMeasurement(), s.W().GetSession());
    FILE_HEAD head;
    head.SetFileName(path);
    head.SetLampParams(method.LampParams);
    QVERIFY(file.WriteMethodFile(head));
    method.LampParams.HV = 280;
    s.S().TestTimerTimer();
    QCOMPARE(Parts(s.W()).HVPanel->text(), QStringLiteral("Neg. Voltage: 280.0 V"));
    QVERIFY(file.LoadMethodFile(path));
    QCOMPARE(method.LampParams.HV, 320);
    QCOMPARE(Parts(s.W()).HVPanel->text(), QStringLiteral("Neg. Voltage: 320.0 V"));
  }

  // The instrument gone (the simulator killed), the program finds out by
  // itself: the state panel is painted "Offline" at once in the normal
  // mode, and no instrument value stays on the rows as if current.
  void lostLinkShowsOfflineAndNoOldValue() {
    startup::SimSession s;
    s.W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.W()));
    QVERIFY(s.Connect());
    // The link check answered, as at a connect: the watchdog watches.
    QVERIFY(s.W().GetInstrument().Link().Exchange([](LinkCommands& c) { return c.CheckLink(2); }, {.seconds = 2}).Done());
    QVERIFY(!s.W().GetSession().IsDebugMode());
    TStatusBar* bar = Parts(s.W()).StatusBar;
    QString painted;
    const auto draw = bar->OnDrawPanel;
    bar->OnDrawPanel = [&](QPainter& canvas, int panel, const QRect& rect) {
      draw(canvas, panel, rect);
      if (panel == 1) painted = s.W().StatePanelText();
    };
    bar->update();
    QTRY_COMPARE(painted, QStringLiteral("Online"));
    auto rows = Parts(s.W());
    QVERIFY(s.Sim().Control("readback"));
    QTRY_VERIFY(!rows.AtomTemDataPanel->text().contains(QLatin1String("--")));
    QTRY_VERIFY(!rows.FluxPanel->text().contains(QLatin1String("--")));
    rows.Panel2->setText(QStringLiteral("Bottle Pressure: 0.2 MPa"));
    const QList<QLabel*> values = {rows.AtomTemDataPanel, rows.FluxPanel, rows.HVPanel, rows.ACurrentPanel,
                                   rows.BCurrentPanel, rows.CCurrentPanel, rows.Panel2};
    QStringList before;
    for (const QLabel* l : values) before << l->text();
    // The question whether to reconnect is answered Cancel.
    s.Presenter().QueueAnswer(IDCANCEL);
    s.Sim().Kill();
    // Program time goes on; nothing tells the program of the loss.
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), painted == QLatin1String("Offline")), 30000);
    QVERIFY(!s.W().GetInstrument().Connected());
    for (int i = 0; i < values.size(); ++i) {
      const QString now = values[i]->text();
      QVERIFY2(now != before[i] && (now.contains(QLatin1String("--")) || now.contains(QLatin1String("unknown"))),
               qPrintable(values[i]->objectName() + QStringLiteral(": ") + now));
    }
    // The pages redrawn for the method (a sample page's channels) bring no
    // old value back.
    s.W().RefreshStatusPanels();
    QVERIFY2(rows.AtomTemDataPanel->text().contains(QLatin1String("--")), qPrintable(rows.AtomTemDataPanel->text()));
  }

  // Read-backs stop on a live link: after a few of their periods the rows
  // that show them say "--" as after a lost link, and show values again
  // when read-backs come back.
  void stoppedReadBacksMarkTheirRows() {
    startup::SimSession s({QStringLiteral("--no-stream"), QStringLiteral("--readback-ms=1000")});
    QVERIFY(s.Connect());
    const auto rows = Parts(s.W());
    const QList<QLabel*> values = {rows.AtomTemDataPanel, rows.FluxPanel, rows.HVPanel, rows.ACurrentPanel};
    const auto allOld = [&](bool old) {
      s.S().TestTimerTimer();
      for (const QLabel* l : values)
        if (l->text().contains(QLatin1String("--")) != old) return false;
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), allOld(false)), 30000);
    QVERIFY(s.Sim().Control("readback-ms 0"));
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), allOld(true)), 30000);
    QVERIFY(s.W().GetInstrument().Connected());
    QVERIFY(s.Sim().Control("readback-ms 1000"));
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), allOld(false)), 30000);
  }

  // The live stream stops on a link that stays alive (the read-backs go
  // on): the lamp's live value says "--" after the rows' own limit, as a
  // row whose read-backs stopped does, and shows a value again once the
  // stream is back.
  void stoppedStreamMarksTheLampValue() {
    startup::SimSession s({QStringLiteral("--readback-ms=1000")});
    QVERIFY(s.Connect());
    const QLabel* value = Parts(s.W()).LampA.ElementPanel;
    const auto old = [&](bool expected) {
      s.S().TestTimerTimer();
      return (value->text() == QLatin1String("--")) == expected;
    };
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), old(false)), 30000);
    QVERIFY(s.Sim().Control("stream off"));
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), old(true)), 30000);
    // The link is alive: read-backs still come, and the value stays old.
    const auto readbacks = [&s] { return s.W().GetInstrument().Status().ReadbackFramesReceived[2].load(); };
    const uint32_t before = readbacks();
    QTRY_VERIFY_WITH_TIMEOUT(readbacks() != before, 30000);
    QVERIFY(s.W().GetInstrument().Connected());
    QVERIFY(old(true));
    QVERIFY(s.Sim().Control("stream on"));
    QTRY_VERIFY_WITH_TIMEOUT((Clock::Skip(250), old(false)), 30000);
  }

  void readBacksRefreshTheStatusRowsWithoutTheTick() {
    startup::SimSession s;  // the window's TestTimer is stopped
    QVERIFY(Parts(s.W()).AtomTemDataPanel->text().contains(QLatin1String("--")));
    QVERIFY(s.Connect());
    // Before the first read-back the rows show no value: the start's zeros
    // are no reading, and a set high voltage is not marked as failing.
    s.W().GetMethod().LampParams.HV = 280;
    s.S().RefreshStatusRows();
    for (const QLabel* row : {Parts(s.W()).HVPanel, Parts(s.W()).AtomTemDataPanel, Parts(s.W()).FluxPanel})
      QVERIFY2(row->text().contains(QLatin1String("--")), qPrintable(row->text()));
    QVERIFY(!PanelWarning(Parts(s.W()).HVPanel));
    // The instrument's own read-backs.
    QVERIFY(s.Sim().Control("readback"));
    QTRY_VERIFY(!Parts(s.W()).AtomTemDataPanel->text().contains(QLatin1String("--")));
    QTRY_VERIFY(!Parts(s.W()).FluxPanel->text().contains(QLatin1String("--")));
    QVERIFY(!Parts(s.W()).TestTimer->isActive());
  }

  void argonWatch() {
    startup::SimSession s;
    QVERIFY(s.Connect());
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).InstrumentGeneration = 1;
    Parts(s.W()).SetupForm->ChangedMarks[0] = 0;
    s.W().GetMethod().SamplingParams.GasAmt = 300;
    // The read-backs come only as the test writes them.
    QVERIFY(s.Sim().Control("readback-ms 0"));
    auto tickAfter = [&s](int readback, bool received = true) {
      Status& status = LinkTestAccess::WritableStatus(s.W().GetInstrument());
      LinkTestAccess::GasFlowReadback(status, 0) = uint16_t(readback);
      if (received) ++status.ReadbackFramesReceived[int(ReadbackKind::VoltageTemperatureGas)];
      Clock::Skip(TStartupConnection::kArgonSettleMs + 1000);
      s.S().CheckArgon();
    };
    s.S().CheckArgon();  // takes the reference tick
    tickAfter(250);  // deficit 50 <= 60
    QVERIFY(!PanelWarning(Parts(s.W()).FluxPanel));
    QVERIFY(s.Presenter().Texts().isEmpty());
    tickAfter(200);  // deficit 100: yellow, not yet half the setting
    QVERIFY(PanelWarning(Parts(s.W()).FluxPanel));
    QVERIFY(s.Presenter().Texts().isEmpty());
    QVERIFY(!s.S().GasWarned());
    tickAfter(100);  // the flow went on sinking: now the message, once
    QCOMPARE(s.Presenter().Texts(), QStringList{QStringLiteral("Please check argon gas!")});
    QVERIFY(s.S().GasWarned());
    tickAfter(90);
    QCOMPARE(s.Presenter().Texts().size(), 1);
    tickAfter(290);  // back to normal
    QVERIFY(!PanelWarning(Parts(s.W()).FluxPanel));
    QVERIFY(!s.S().GasWarned());
    tickAfter(100);  // a new episode warns again
    QCOMPARE(s.Presenter().Texts().size(), 2);
    tickAfter(290);
    QVERIFY(!PanelWarning(Parts(s.W()).FluxPanel));
    // A flow no read-back brought is not judged.
    tickAfter(100, false);
    QVERIFY(!PanelWarning(Parts(s.W()).FluxPanel));
    QCOMPARE(s.Presenter().Texts().size(), 2);
    s.W().GetMethod().SamplingParams.GasAmt = 0;
    LinkTestAccess::GasFlowReadback(LinkTestAccess::WritableStatus(s.W().GetInstrument()), 0) = 0;
  }

  void liquidLevelHintFollowsTheCount() {
    startup::SimSession s;
    QVERIFY(s.Connect());
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).InstrumentStatus.FlowPathPresent = 1;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.WaterAbnormal = true;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.CarrierAbnormal = true;
    s.S().CheckLiquidLevels();
    const QString first = QStringLiteral(
        "Please adjust the instrument, the following liquid level abnormal: \n"
        "> Carrier liquid level abnormal \n> water level abnormal\n");
    QCOMPARE(Parts(s.W()).WarnPanel->text(), QStringLiteral("Sensor: abnormal"));
    QCOMPARE(Parts(s.W()).WarnPanel->toolTip(), first);
    QVERIFY(PanelWarning(Parts(s.W()).WarnPanel));
    // Two other flags: the count is the same, the hint stays.
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.WaterAbnormal = false;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.CarrierAbnormal = false;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.OxidantAbnormal = true;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.FirstWasteAbnormal = true;
    s.S().CheckLiquidLevels();
    QCOMPARE(Parts(s.W()).WarnPanel->toolTip(), first);
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.OxidantAbnormal = false;
    LinkTestAccess::WritableStatus(s.W().GetInstrument()).LevelFlags.FirstWasteAbnormal = false;
    s.S().CheckLiquidLevels();
    QCOMPARE(Parts(s.W()).WarnPanel->text(), QStringLiteral("Sensor: normal"));
    QCOMPARE(Parts(s.W()).WarnPanel->toolTip(), QString());
    QVERIFY(!PanelWarning(Parts(s.W()).WarnPanel));
  }

  void idleGasIsShutOffAndRestored() {
    startup::SimSession s;
    QVERIFY(s.Connect());
    s.idleMs = 600000;  // not yet over ten minutes
    s.S().SaveGasWhenIdle();
    QCOMPARE(s.Sim().CountReceived(1), 0);
    s.idleMs = 600001;
    s.W().GetMeasurement().Measuring = 1;  // a run keeps the gas on
    s.S().SaveGasWhenIdle();
    QCOMPARE(s.Sim().CountReceived(1), 0);
    s.W().GetMeasurement().Measuring = 0;
    s.S().SaveGasWhenIdle();
    s.S().SaveGasWhenIdle();
    QTRY_COMPARE(s.Sim().CountReceived(1), 1);
    for (const QString& f : s.Sim().Received())
      if (f.mid(6, 2) == QLatin1String("01")) QCOMPARE(f.mid(9, 11), QStringLiteral("00 00 00 00"));
    QVERIFY(s.S().GasSaved());
    // Input within the last minute restores the setup page's flows.
    s.idleMs = 59999;
    s.S().SaveGasWhenIdle();
    QCOMPARE(s.gasRestores, 1);
    QVERIFY(!s.S().GasSaved());
    QVERIFY(s.Presenter().Texts().isEmpty());
    // A failed restore says so, and the gas counts as restored all the same.
    s.idleMs = 700000;
    s.S().SaveGasWhenIdle();
    QVERIFY(s.S().GasSaved());
    s.gasRestoreSucceeds = false;
    s.idleMs = 10;
    s.S().SaveGasWhenIdle();
    QCOMPARE(s.Presenter().Texts(),
             QStringList{QStringLiteral("The carrier shield gas has been closed, reset failed!")});
    QVERIFY(!s.S().GasSaved());
  }

  // The gas restore timer fires while a flow-path run waits for its reply:
  // the restore waits for the next tick instead of taking over the wait,
  // and the run keeps its own result (here: its reply is lost).
  void gasRestoreInsideAFlowPathWait() {
    // The run's reply is lost on purpose: its tries pass at a small scale.
    startup::SimSession s({QStringLiteral("--no-stream")}, false, 0.05);
    QVERIFY(s.Connect());
    s.S().Hooks().ApplyGasFlows = [&s] {
      return ApplyGasFlowTexts(s.W().GetInstrument(), s.W().GetMethod(), QStringLiteral("300"), QStringLiteral("600"));
    };
    s.idleMs = 700000;
    // Ticks until the gas is off (a reply may miss its short wait here).
    for (int tick = 0; tick < 20 && !s.S().GasSaved(); ++tick) s.S().SaveGasWhenIdle();
    QVERIFY(s.S().GasSaved());
    QVERIFY(s.Sim().Control(QStringLiteral("silent 115")));
    s.Sim().ClearLines();
    InstrumentControls controls;
    InstrumentCommands commands(s.W().GetInstrument(), s.W().GetMethod(), s.W().GetMeasurement(), s.W().GetSession(),
                                controls);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++ticks;
      s.idleMs = 10;
      s.S().SaveGasWhenIdle();
    });
    timer.start(5);
    commands.OpenCleanItemClick();
    timer.stop();
    QVERIFY(ticks > 0);
    QCOMPARE(s.Presenter().Texts(), QStringList{QStringLiteral("washing with power on command sending error!")});
    QVERIFY(s.S().GasSaved());
    QCOMPARE(s.Sim().CountReceived(1), 0);
    // The next tick outside the wait restores the flows.
    s.S().SaveGasWhenIdle();
    QVERIFY(!s.S().GasSaved());
    QTRY_VERIFY(s.Sim().CountReceived(1) >= 1);
  }
};

QTEST_MAIN(tst_StartupTicks)
#include "tst_StartupTicks.moc"
#include "support/LinkTestAccess.h"
