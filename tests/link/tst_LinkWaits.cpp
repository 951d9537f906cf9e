// Reply waits over a pseudo-terminal against the simulator: re-sends, busy
// answers, early replies, Abort, damaged and split frames, and one exchange
// at a time across threads.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "LinkFixture.h"
#include "PtyPair.h"
#include "support/LinkTestAccess.h"

namespace {
constexpr double kWaitsScale = 0.1;
}

class TestLinkWaits : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    fixture_ = std::make_unique<LinkFixture>(kWaitsScale);
    QVERIFY(fixture_->Start());
  }
  void cleanupTestCase() { fixture_.reset(); }

  // A fresh Instrument per case on the running simulator.
  void init() {
    QVERIFY(fixture_->Sim().Control("clear"));
    QVERIFY(fixture_->Renew());
    fixture_->Sim().ClearLines();
    fixture_->Thread().Dispatcher().AddObserver([this](const LinkFrame& f) {
      if (f[1] == kStreamSource && f[2] == 0x70) ++extraFrames_;
    });
    extraFrames_ = 0;
  }

  // Each try waits `seconds`: 1 where every try is meant to time out, 10
  // where a reply is meant to land inside its try, so that a reply that is
  // slow on a loaded machine is not taken for silence (an extra re-send).
  void waitReplyRetry_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("onWorker");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("framesSent");
    QTest::newRow("plain reply") << 10 << "" << 2 << false << 0 << 1;
    QTest::newRow("silence: two re-sends, then 1") << 1 << "silent 5" << 2 << false << 1 << 3;
    QTest::newRow("silence on a worker") << 1 << "silent 5" << 2 << true << 1 << 3;
    QTest::newRow("single try: -1, no re-send") << 1 << "silent 5" << 1 << false << -1 << 1;
    QTest::newRow("busy then done: uncounted re-send") << 10 << "busy 5:1" << 2 << false << 0 << 2;
    QTest::newRow("busy three times with two tries") << 10 << "busy 5:3" << 2 << true << 0 << 4;
    QTest::newRow("single try gives busy as it is") << 10 << "busy 5:1" << 1 << false << 1 << 1;
    QTest::newRow("one silence then a reply") << 10 << "silent 5:1" << 2 << false << 0 << 2;
    QTest::newRow("instrument status") << 10 << "status 5:18" << 2 << false << 18 << 1;
    QTest::newRow("late reply within the time") << 10 << "delay 5:400" << 1 << false << 0 << 1;
    QTest::newRow("split 5 + 7") << 10 << "split 5:5" << 1 << false << 0 << 1;
    QTest::newRow("split on a worker") << 10 << "split 5:1" << 1 << true << 0 << 1;
    QTest::newRow("merged with a data frame") << 10 << "merge 5" << 1 << false << 0 << 1;
    QTest::newRow("garbage before") << 10 << "garbage 5:7" << 1 << false << 0 << 1;
    QTest::newRow("start byte with a wrong source before") << 10 << "decoy 5" << 1 << false << 0 << 1;
    QTest::newRow("corrupt once, then re-sent") << 10 << "corrupt 5:1" << 2 << false << 0 << 2;
    QTest::newRow("corrupt single try") << 1 << "corrupt 5" << 1 << false << -1 << 1;
  }

  void waitReplyRetry() {
    QFETCH(int, seconds);
    QFETCH(QString, rule);
    QFETCH(int, tries);
    QFETCH(bool, onWorker);
    QFETCH(int, result);
    QFETCH(int, framesSent);
    if (!rule.isEmpty()) QVERIFY(fixture_->Sim().Control(rule));
    TVtComm32& link = fixture_->Link();
    int got = 99;
    const auto exchange = [&] {
      const int sent = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2);
      got = sent == 0 ? LinkTestAccess::WaitReplyRetry(link, seconds, tries) : 100 + sent;
    };
    if (onWorker) {
      std::thread worker(exchange);
      // The GUI thread keeps its events flowing meanwhile.
      while (got == 99) QTest::qWait(5);
      worker.join();
    } else {
      exchange();
    }
    QCOMPARE(got, result);
    // The exchange is over: every frame it sent is logged once the
    // simulator answered a control line.
    QVERIFY(fixture_->Sim().Control("stats"));
    QCOMPARE(fixture_->Sim().CountReceived(5), framesSent);
    if (rule.startsWith("merge")) QCOMPARE(extraFrames_.load(), 1);
  }

  void replyBeforeTheWaitIsNotMissed() {
    TVtComm32& link = fixture_->Link();
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    // No events processed: the reply is read and matched meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(LinkTestAccess::Awaited(link).status.load(), 0, 2000);
    // Nothing else comes: a reply missed would leave the wait to its end
    // and -1.
    const int64_t start = Clock::TickCount();
    QCOMPARE(LinkTestAccess::WaitReply(link, 10), 0);
    QVERIFY(Clock::TickCount() - start < 10 * 1000);
  }

  void abortEndsTheWaitAtOnce_data() {
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("GUI thread waits") << false;
    QTest::newRow("worker waits") << true;
  }
  void abortEndsTheWaitAtOnce() {
    QFETCH(bool, onWorker);
    QVERIFY(fixture_->Sim().Control("silent 5"));
    TVtComm32& link = fixture_->Link();
    std::atomic<int> got{99};
    const auto exchange = [&] {
      const int r = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2);
      got = r == 0 ? LinkTestAccess::WaitReplyRetry(link, 20, 3) : 100 + r;
    };
    if (onWorker) {
      std::thread worker(exchange);
      QTRY_VERIFY(link.Busy());
      link.Abort();
      worker.join();
    } else {
      QTimer::singleShot(fixture_->Real(500), [&] { link.Abort(); });
      exchange();
    }
    QCOMPARE(got.load(), int(LinkAborted));
    // Ended within its first try: a try that ran out would have re-sent.
    QVERIFY(fixture_->Sim().Control("stats"));
    QCOMPARE(fixture_->Sim().CountReceived(5), 1);
  }

  void abortDuringThePauseBeforeAResendEndsTheExchange() {
    // A stop asked for between two tries is not undone by the re-send.
    QVERIFY(fixture_->Sim().Control("silent 5"));
    Clock::SetTimeScale(1.0);  // a 100-ms pause to hit
    TVtComm32& link = fixture_->Link();
    std::atomic<int> got{99};
    std::thread worker([&] {
      const int r = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2);
      got = r == 0 ? LinkTestAccess::WaitReplyRetry(link, 1, 5) : 100 + r;
    });
    QElapsedTimer t;
    t.start();
    while (!link.Busy() && t.elapsed() < 5000) std::this_thread::yield();
    while (link.Busy() && t.elapsed() < 5000) std::this_thread::yield();
    link.Abort();
    worker.join();
    Clock::SetTimeScale(kWaitsScale);
    QCOMPARE(got.load(), int(LinkAborted));
    QVERIFY(fixture_->Sim().Control("stats"));
    QCOMPARE(fixture_->Sim().CountReceived(5), 1);
  }

  void waitKeepsTheEventLoopRunning() {
    QVERIFY(fixture_->Sim().Control("delay 5:600"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    TVtComm32& link = fixture_->Link();
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    // The reply comes after 60 ms of real time; the wait allows 10 s, so a
    // loaded machine (a race-check build beside other work) that delivers
    // it late still has it in time.
    QCOMPARE(LinkTestAccess::WaitReply(link, 100), 0);
    QVERIFY(ticks >= 3);
    QVERIFY(!link.Busy());
  }

  void exchangesOfThreadsDoNotOverlap() {
    // The worker's reply takes a while; the GUI thread's command must not
    // go out before the worker's exchange is over.
    QVERIFY(fixture_->Sim().Control("delay 5:500"));
    TVtComm32& link = fixture_->Link();
    std::atomic<int> workerResult{99};
    std::atomic<qint64> workerStart{0};
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
      workerStart = clock.nsecsElapsed();
      const int r = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2);
      workerResult = r == 0 ? LinkTestAccess::WaitReply(link, 50) : 100 + r;
    });
    QTRY_COMPARE(fixture_->Sim().CountReceived(5), 1);
    QCOMPARE(LinkTestAccess::SendCommand(link, 6, {1}, 1), 0);
    const qint64 guiSent = clock.nsecsElapsed();
    QCOMPARE(LinkTestAccess::WaitReply(link, 50), 0);
    worker.join();
    QCOMPARE(workerResult.load(), 0);
    // The reply to 5 comes 500 ms after its frame: had the GUI thread's send
    // not waited for the worker's exchange it would have gone out sooner.
    // (Measured from before the worker's send, so a worker descheduled after
    // its wait cannot make the check fail.)
    const qint64 gapMs = (guiSent - workerStart.load()) / 1000000;
    QVERIFY2(gapMs >= fixture_->Real(500) * 9 / 10, qPrintable(QString::number(gapMs)));
  }

  void stopAllEndsAnotherThreadsWait() {
    QVERIFY(fixture_->Sim().Control("silent 5"));
    TVtComm32& link = fixture_->Link();
    std::atomic<int> workerResult{99};
    std::thread worker([&] {
      const int r = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2);
      workerResult = r == 0 ? LinkTestAccess::WaitReplyRetry(link, 20, 3) : 100 + r;
    });
    QTRY_VERIFY(link.Busy());
    QCOMPARE(link.StopAll(), 0);
    worker.join();
    QCOMPARE(workerResult.load(), int(LinkAborted));
    // Ended within its first try (no re-send of 5).
    QVERIFY(fixture_->Sim().Control("stats"));
    QCOMPARE(fixture_->Sim().CountReceived(5), 1);
    QTRY_VERIFY(fixture_->Sim().Received().contains("01 FF 00 00 01 01 01 00 00 00 FF 02"));
    QVERIFY(LinkTestAccess::AbortRequested(link));
  }

  // A wait keeps its own deadline on every thread: a reply ends it at
  // once, silence at its deadline (-1).
  void waitsEndOnTheReplyOrTheirDeadline_data() {
    QTest::addColumn<bool>("onWorker");
    QTest::newRow("GUI thread waits") << false;
    QTest::newRow("worker waits") << true;
  }
  void waitsEndOnTheReplyOrTheirDeadline() {
    QFETCH(bool, onWorker);
    TVtComm32& link = fixture_->Link();
    QVERIFY(link.ReplyTimeoutsStarted());
    const auto onThread = [onWorker](const std::function<void()>& work) {
      if (!onWorker) return work();
      std::thread worker(work);
      worker.join();
    };
    for (int i = 0; i < 5; ++i) {
      int got = 99;
      onThread([&] {
        got = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2) == 0 ? LinkTestAccess::WaitReply(link, 10) : 100;
      });
      QCOMPARE(got, 0);
    }
    QVERIFY(fixture_->Sim().Control("silent 5"));
    int got = 99;
    onThread([&] {
      got = LinkTestAccess::SendCommand(link, 5, {7, 9}, 2) == 0 ? LinkTestAccess::WaitEvent(link, 1) : 100;
    });
    QCOMPARE(got, -1);
  }

  void waitBeforeTheReplyTimeoutsCountsItsSlices() {
    // Reply timeouts not started and nobody answering: the wait ends after
    // (seconds * 5 + 1) slices of 200 ms, not after its second.  At the real
    // pace, so the upper end leaves a loaded machine seconds.
    Clock::SetTimeScale(1.0);
    PtyPair pty;
    QVERIFY(pty.Ok());
    SerialPortNames::SetMapping({{"COM3", fixture_->Sim().PtyPath()}, {"COM4", pty.SlavePath()}});
    TVtComm32 link;
    link.SetPortA("COM4");
    QVERIFY(link.Open());
    LinkTestAccess::SetConnected(link, true);
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    const int64_t start = Clock::TickCount();
    QCOMPARE(LinkTestAccess::WaitEvent(link, 1), -1);
    const int64_t took = Clock::TickCount() - start;
    Clock::SetTimeScale(kWaitsScale);
    QVERIFY2(took >= 1200 && took < 5000, qPrintable(QString::number(took)));
  }

 private:
  std::unique_ptr<LinkFixture> fixture_;
  std::atomic<int> extraFrames_{0};
};

QTEST_GUILESS_MAIN(TestLinkWaits)
#include "tst_LinkWaits.moc"
