// The link watchdog against the simulator: silence over 3 s leads to a link
// check; a failed check marks the link down and asks message 57 on the GUI
// thread, whose answer decides between reconnecting and ending.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QStringLiteral>
#include <QTest>
#include <QThread>
#include <optional>

#include "../support/FreshState.h"
#include "../support/ProgramClock.h"
#include "../support/ScriptedPresenter.h"
#include "LinkFixture.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/ApplicationTitle.h"
#include "foundation/MessageTable.h"
#include "link/LinkWatchdog.h"
#include "support/LinkTestAccess.h"

namespace {
// The silences are skipped on the program clock; the link checks' reply
// waits run at this scale (the simulator is silent on purpose there).
constexpr double kWatchdogScale = 0.1;

// Notes whether every box was asked on the GUI thread.
class GuiCheckingPresenter : public ScriptedPresenter {
 public:
  int MessageBox(const QString& text, const QString& caption, unsigned style) override {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) offGuiThread = true;
    return ScriptedPresenter::MessageBox(text, caption, style);
  }
  std::atomic<bool> offGuiThread{false};
};

const QString kWatchdogCheck = QStringLiteral("01 FF 26 00 00 00 00 00 00 00 02 28");
}  // namespace

class TestWatchdog : public QObject {
  Q_OBJECT

 private slots:
  void lostLinkAsksMessage57_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("exitBefore");
    QTest::addColumn<bool>("exitRequested");
    QTest::addColumn<int>("triggered");
    QTest::newRow("Yes: reconnect") << int(IDYES) << true << false << 1;
    QTest::newRow("No: exit") << int(IDNO) << false << true << 1;
    QTest::newRow("Cancel: stay down, exit flag unchanged") << int(IDCANCEL) << true << true << 0;
  }
  void lostLinkAsksMessage57() {
    QFETCH(int, answer);
    QFETCH(bool, exitBefore);
    QFETCH(bool, exitRequested);
    QFETCH(int, triggered);
    GuiCheckingPresenter presenter;
    presenter.QueueAnswer(answer);
    std::atomic<int> triggers{0};
    std::atomic<bool> triggerOnGui{false};
    FreshState state;
    auto& [method, measurement, session] = state;
    session.ExitRequested = exitBefore;

    LinkFixture fixture(kWatchdogScale);
    fixture.UseState(method, measurement, session);
    ProgramClock clock;
    fixture.WatchSilence();  // the watchdog is what is tested: the silence at the scale
    QVERIFY(fixture.Start());
    // A receiver on the window thread, as the main window's reconnect timer.
    QObject receiver;
    connect(&fixture.Get(), &Instrument::ReconnectRequested, &receiver, [&] {
      ++triggers;
      triggerOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(fixture));
    const int64_t lastFrame = fixture.Status().LastReceiveTick.load();
    QVERIFY(fixture.Sim().Control("silent 38"));

    QVERIFY(ProgramClock::WaitFor([&] { return presenter.Messages().size() == 1; }));
    const auto shown = presenter.Messages().first();
    QCOMPARE(shown.text, MessageText(57));
    QVERIFY(shown.text.startsWith("Warning: the instrument has been off or stops the communication."));
    QCOMPARE(shown.style, MessageStyle(57));
    QCOMPARE(shown.style & 0x0F, unsigned(MB_YESNOCANCEL));
    QCOMPARE(shown.caption, ApplicationTitle());
    QVERIFY(!presenter.offGuiThread);
    // Three seconds of silence, then a 2-s link check that got no answer.
    QVERIFY(Clock::TickCount() - lastFrame >= 5000);
    QCOMPARE(Checks(fixture), 2);

    QVERIFY(!LinkTestAccess::Connected(link));
    QVERIFY(!LinkTestAccess::LinkMonitoring(fixture.Thread()));
    QTRY_COMPARE(triggers.load(), triggered);
    if (triggered) QVERIFY(triggerOnGui);
    QCOMPARE(session.ExitRequested.load(), exitRequested);
    // Monitoring is off: no further question, well past another silence.
    QVERIFY(ProgramClock::Run(2 * LinkWatchdog::kSilenceMs));
    QCOMPARE(presenter.Messages().size(), 1);
  }

  // In real time the receive thread, awake for every frame, is what ends
  // the watchdog's sleep when the silence is due.
  void goodAnswerKeepsTheLinkUp_data() {
    QTest::addColumn<bool>("skipping");
    QTest::newRow("program time skips") << true;
    QTest::newRow("real time") << false;
  }
  void goodAnswerKeepsTheLinkUp() {
    QFETCH(bool, skipping);
    ScriptedPresenter presenter;
    LinkFixture fixture(kWatchdogScale);
    std::optional<ProgramClock> clock;
    if (skipping) clock.emplace();
    fixture.WatchSilence();
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(fixture));
    const int64_t lastFrame = fixture.Status().LastReceiveTick.load();
    // After 3 s of silence the watchdog checks; the answer keeps all as it is.
    const auto checked = [&] { return Checks(fixture) == 2; };
    QVERIFY(skipping ? ProgramClock::WaitFor(checked) : fixture.WaitFor(checked));
    QVERIFY(Clock::TickCount() - lastFrame > LinkWatchdog::kSilenceMs);
    const auto replied = [&] { return fixture.Status().LastReceiveTick.load() > lastFrame + LinkWatchdog::kSilenceMs; };
    QVERIFY(skipping ? ProgramClock::Settle() : fixture.WaitFor(replied));
    QVERIFY(fixture.Status().LastReceiveTick.load() > lastFrame + LinkWatchdog::kSilenceMs);
    QVERIFY(LinkTestAccess::Connected(link));
    QVERIFY(LinkTestAccess::LinkMonitoring(fixture.Thread()));
    QVERIFY(presenter.Messages().isEmpty());
  }

  // With a silence floor (a test's shrunk time scale) the check waits until
  // the silence has also lasted the floor in wall time: 3 s of program time
  // are 0.3 s here, the floor is 3 s.
  void checkWaitsForTheSilenceFloor() {
    Clock::SetSilenceFloorMs(3000);
    auto restore = qScopeGuard([] { Clock::SetSilenceFloorMs(0); });
    ScriptedPresenter presenter;
    LinkFixture fixture(kWatchdogScale);
    fixture.WatchSilence();
    QVERIFY(fixture.Start());
    QElapsedTimer silence;
    silence.start();
    QVERIFY(SwitchMonitoringOn(fixture));  // its answer is the last frame
    const int before = Checks(fixture);
    QVERIFY(fixture.WaitFor([&] { return Checks(fixture) > before; }));
    QVERIFY2(silence.elapsed() >= 1500, qPrintable(QString::number(silence.elapsed())));
    QVERIFY(LinkTestAccess::Connected(fixture.Link()));
    QVERIFY(presenter.Messages().isEmpty());
  }

  // With nothing to watch the watchdog sleeps until it is woken: a link
  // that is back up, still monitored, is watched again.
  void linkBackUpIsWatchedAgain() {
    ScriptedPresenter presenter;
    LinkFixture fixture(kWatchdogScale);
    ProgramClock clock;
    fixture.WatchSilence();
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(fixture));
    LinkTestAccess::SetConnected(link, false);
    QVERIFY(ProgramClock::Run(2 * LinkWatchdog::kSilenceMs));
    QCOMPARE(Checks(fixture), 1);  // none while the link is down
    LinkTestAccess::SetConnected(link, true);
    QVERIFY(ProgramClock::WaitFor([&] { return Checks(fixture) == 2; }));
    QVERIFY(ProgramClock::Settle());
    QVERIFY(LinkTestAccess::Connected(link));
    QVERIFY(LinkTestAccess::LinkMonitoring(fixture.Thread()));
    QVERIFY(presenter.Messages().isEmpty());
  }

  // Once a close has begun the watchdog asks nothing: neither a new link
  // check nor the question of a check that was running when the close came.
  void closeSilencesTheWatchdog_data() {
    QTest::addColumn<bool>("duringCheck");
    QTest::newRow("close before the silence") << false;
    QTest::newRow("close during the link check") << true;
  }
  void closeSilencesTheWatchdog() {
    QFETCH(bool, duringCheck);
    ScriptedPresenter presenter;
    LinkFixture fixture(kWatchdogScale);
    ProgramClock clock;
    fixture.WatchSilence();
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(fixture));
    QVERIFY(fixture.Sim().Control("silent 38"));
    if (duringCheck) {
      // The watchdog's check is the only reply wait here.
      QVERIFY(ProgramClock::WaitFor([&] { return link.Busy(); }));
      link.SetClosing(true);
      link.Abort();  // as the close does
    } else {
      link.SetClosing(true);
    }
    // Well past the silence and the check's reply wait.
    QVERIFY(ProgramClock::Run(2 * LinkWatchdog::kSilenceMs + 2000));
    QCOMPARE(Checks(fixture), duringCheck ? 2 : 1);
    QVERIFY(presenter.Messages().isEmpty());
    QVERIFY(LinkTestAccess::Connected(link));
  }

  void liveStreamKeepsTheWatchdogQuiet() {
    // The stream flows in real time: program time does not skip here, and
    // the scale leaves the stream's pauses on a loaded machine far below
    // the silence.
    ScriptedPresenter presenter;
    LinkFixture fixture(0.5, {});
    QVERIFY(fixture.Start());
    QVERIFY(SwitchMonitoringOn(fixture));
    QVERIFY(fixture.Sim().Control("silent 38"));
    // Twice the silence on the program clock.
    const int64_t end = Clock::TickCount() + 2 * LinkWatchdog::kSilenceMs;
    QVERIFY(SimInstrument::WaitFor([&] { return Clock::TickCount() >= end; }));
    QCOMPARE(Checks(fixture), 1);
    QVERIFY(presenter.Messages().isEmpty());
    QVERIFY(LinkTestAccess::Connected(fixture.Link()));
  }

 private:
  // The watchdog's link checks the simulator received (its answer to a
  // control line means every frame sent before is logged).
  static int Checks(LinkFixture& fixture) {
    fixture.Sim().Control(QStringLiteral("stats"));
    return fixture.Sim().Received().count(kWatchdogCheck);
  }
  // A link check answered switches the watchdog on.
  static bool SwitchMonitoringOn(LinkFixture& fixture) {
    TVtComm32& link = fixture.Link();
    LinkTestAccess::LinkMonitoring(fixture.Thread()) = false;
    if (LinkTestAccess::Commands(link).CheckLink(2) != 0 || LinkTestAccess::WaitReply(link, 2) != 0) return false;
    return LinkTestAccess::LinkMonitoring(fixture.Thread()).load();
  }
};

QTEST_GUILESS_MAIN(TestWatchdog)
#include "tst_Watchdog.moc"
