// The link watchdog against the simulator: silence over 3 s leads to a link
// check; a failed check marks the link down and asks message 57 on the GUI
// thread, whose answer decides between reconnecting and ending.
#include <QElapsedTimer>
#include <QtTest>
#include <thread>

#include "../support/ScriptedPresenter.h"
#include "LinkFixture.h"
#include "core/ApplicationTitle.h"
#include "core/MessageTable.h"
#include "link/LinkWatchdog.h"

namespace {
constexpr double kScale = 0.1;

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
  void cleanup() { SetAutoConnectTrigger({}); }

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
    SetAutoConnectTrigger([&] {
      ++triggers;
      triggerOnGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ExitRequested = exitBefore;

    LinkFixture fixture(kScale);
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(link));
    const int64_t lastFrame = LastReceiveTick.load();
    QVERIFY(fixture.Sim().Control("silent 38"));

    QTRY_COMPARE_WITH_TIMEOUT(presenter.Messages().size(), 1, 10000);
    const auto shown = presenter.Messages().first();
    QCOMPARE(shown.text, MessageText(57));
    QVERIFY(shown.text.startsWith("Warning: the instrument has been off or stops the communication."));
    QCOMPARE(shown.style, MessageStyle(57));
    QCOMPARE(shown.style & 0x0F, unsigned(MB_YESNOCANCEL));
    QCOMPARE(shown.caption, ApplicationTitle());
    QVERIFY(!presenter.offGuiThread);
    // Three seconds of silence, then a 2-s link check that got no answer.
    QVERIFY(Clock::TickCount() - lastFrame >= 5000);
    QCOMPARE(fixture.Sim().Received().count(kWatchdogCheck), 2);

    QVERIFY(!link.Connected);
    QVERIFY(!LinkMonitoring);
    QTRY_COMPARE(triggers.load(), triggered);
    if (triggered) QVERIFY(triggerOnGui);
    QCOMPARE(ExitRequested.load(), exitRequested);
    // Monitoring is off: no further question.
    QTest::qWait(fixture.Real(5000));
    QCOMPARE(presenter.Messages().size(), 1);
    ExitRequested = false;
  }

  void goodAnswerKeepsTheLinkUp() {
    ScriptedPresenter presenter;
    LinkFixture fixture(kScale);
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(link));
    // After 3 s of silence the watchdog checks; the answer keeps all as it is.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Sim().Received().count(kWatchdogCheck), 2, 5000);
    QTRY_VERIFY(Clock::TickCount() - LastReceiveTick.load() < 3000);
    QVERIFY(link.Connected);
    QVERIFY(LinkMonitoring);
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
    LinkFixture fixture(kScale);
    QVERIFY(fixture.Start());
    TVtComm32& link = fixture.Link();
    QVERIFY(SwitchMonitoringOn(link));
    QVERIFY(fixture.Sim().Control("silent 38"));
    if (duringCheck) {
      // The watchdog's check is the only reply wait here.
      QElapsedTimer t;
      t.start();
      while (!link.Busy() && t.elapsed() < 20000) std::this_thread::yield();
      QVERIFY(link.Busy());
      link.Closing = true;
      link.Abort();  // as the close does
    } else {
      link.Closing = true;
    }
    QTest::qWait(fixture.Real(8000));
    QCOMPARE(fixture.Sim().Received().count(kWatchdogCheck), duringCheck ? 2 : 1);
    QVERIFY(presenter.Messages().isEmpty());
    QVERIFY(link.Connected);
  }

  void liveStreamKeepsTheWatchdogQuiet() {
    ScriptedPresenter presenter;
    LinkFixture fixture(kScale, {});
    QVERIFY(fixture.Start());
    QVERIFY(SwitchMonitoringOn(fixture.Link()));
    QVERIFY(fixture.Sim().Control("silent 38"));
    QTest::qWait(fixture.Real(6000));
    QCOMPARE(fixture.Sim().Received().count(kWatchdogCheck), 1);
    QVERIFY(presenter.Messages().isEmpty());
    QVERIFY(fixture.Link().Connected);
  }

 private:
  // A link check answered switches the watchdog on.
  static bool SwitchMonitoringOn(TVtComm32& link) {
    LinkMonitoring = false;
    if (link.CheckLink(2) != 0 || link.WaitReply(2) != 0) return false;
    return LinkMonitoring.load();
  }
};

QTEST_GUILESS_MAIN(TestWatchdog)
#include "tst_Watchdog.moc"
