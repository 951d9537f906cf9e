// The typed exchange against the simulator: a wait ends only on the reply
// to its own command, a second exchange of the same thread is refused while
// one is open, an aborted exchange is never taken as done, and the link is
// free as soon as an exchange ends.
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "../support/ReplyFloor.h"
#include "LinkFixture.h"
#include "link/TSAComm32.h"
#include "support/LinkTestAccess.h"

namespace {
// Reply waits long enough in real time to survive a loaded machine.
constexpr double kExchangeScale = 0.25;

ExchangeResult Send5(TVtComm32& link, int seconds, int tries = 1) {
  return link.Exchange(
      [](LinkCommands& c) {
        return LinkTestAccess::SendCommand(c, 5, {7, 9}, 2);
      },
      {.seconds = seconds, .tries = tries});
}
ExchangeResult Send5Stoppable(TVtComm32& link, const ExchangeStop& stop) {
  return link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 5, {7, 9}, 2); },
                       {.seconds = 4, .stop = &stop});
}
}  // namespace

class TestExchange : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fixture_ = std::make_unique<LinkFixture>(kExchangeScale);
    QVERIFY(fixture_->Start());
  }
  void cleanup() {
    fixture_.reset();
    Clock::SetTimeScale(1.0);
  }

  void results_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("tries");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::newRow("confirmed") << "" << 1 << int(LinkError::None) << 0;
    QTest::newRow("instrument status") << "status 5:18" << 1 << int(LinkError::None) << 18;
    QTest::newRow("busy with one try") << "busy 5:1" << 1 << int(LinkError::None) << 1;
    QTest::newRow("busy, then confirmed") << "busy 5:1" << 2 << int(LinkError::None) << 0;
    QTest::newRow("no reply, one try") << "silent 5" << 1 << int(LinkError::NoReply) << -1;
    QTest::newRow("no reply, two tries") << "silent 5" << 2 << int(LinkError::NoReply) << -1;
  }
  void results() {
    QFETCH(QString, rule);
    QFETCH(int, tries);
    QFETCH(int, error);
    QFETCH(int, status);
    if (!rule.isEmpty()) QVERIFY(fixture_->Sim().Control(rule));
    const ExchangeResult r = Send5(fixture_->Link(), 4, tries);
    QCOMPARE(int(r.error), error);
    QCOMPARE(r.status, status);
    QCOMPARE(r.Done(), error == int(LinkError::None) && status == 0);
  }

  // An exchange run again: only when not confirmed, after the pause, as
  // many times as asked; the result is that of the last one.
  void runAgainAfterAPause_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("again");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("error");
    QTest::newRow("confirmed at once") << "" << 2 << 1 << int(LinkError::None);
    QTest::newRow("no reply, once again") << "silent 5" << 1 << 2 << int(LinkError::NoReply);
    QTest::newRow("no reply, twice again") << "silent 5" << 2 << 3 << int(LinkError::NoReply);
  }
  void runAgainAfterAPause() {
    QFETCH(QString, rule);
    QFETCH(int, again);
    QFETCH(int, writes);
    QFETCH(int, error);
    if (!rule.isEmpty()) QVERIFY(fixture_->Sim().Control(rule));
    constexpr int kPauseMs = 700;
    const int64_t start = Clock::TickCount();
    const ExchangeResult r = fixture_->Link().Exchange(
        [](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 5, {7, 9}, 2); },
        {.seconds = 1, .again = again, .pauseMs = kPauseMs});
    QCOMPARE(int(r.error), error);
    QTRY_COMPARE_WITH_TIMEOUT(fixture_->Sim().CountReceived(5), writes, fixture_->Real(2000));
    if (writes > 1) QVERIFY(Clock::TickCount() - start >= int64_t(writes - 1) * kPauseMs);
  }

  void notConnectedWritesNothing() {
    LinkTestAccess::SetConnected(fixture_->Link(), false);
    const ExchangeResult r = Send5(fixture_->Link(), 1);
    QCOMPARE(r.error, LinkError::NotConnected);
    LinkTestAccess::SetConnected(fixture_->Link(), true);
    QTest::qWait(fixture_->Real(300));
    QCOMPARE(fixture_->Sim().CountReceived(5), 0);
  }

  // A click or timer inside a wait starts a second exchange on the same
  // thread: it is refused, nothing of it is written, and the first wait
  // still ends on its own reply only.
  void secondExchangeOfTheSameThreadIsRefused_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("outerError");
    QTest::newRow("outer reply lost") << "silent 5" << int(LinkError::NoReply);
    QTest::newRow("outer reply late") << "delay 5:600" << int(LinkError::None);
  }
  void secondExchangeOfTheSameThreadIsRefused() {
    QFETCH(QString, rule);
    QFETCH(int, outerError);
    QVERIFY(fixture_->Sim().Control(rule));
    TVtComm32& link = fixture_->Link();
    ExchangeResult inner{LinkError::None, 99};
    int rawSend = 99;
    QTimer::singleShot(fixture_->Real(200), [&] {
      QVERIFY(link.ExchangeOpenOnThisThread());
      inner = link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }, {.seconds = 1});
      rawSend = LinkTestAccess::SendCommand(link, 6, {1}, 1);
    });
    const ExchangeResult outer = Send5(link, 4);
    QCOMPARE(inner.error, LinkError::Busy);
    QVERIFY(!inner.Done());
    QCOMPARE(rawSend, int(LinkBusy));
    QCOMPARE(int(outer.error), outerError);
    QCOMPARE(outer.Done(), outerError == int(LinkError::None));
    QVERIFY(!link.ExchangeOpenOnThisThread());
    QTest::qWait(fixture_->Real(300));
    QCOMPARE(fixture_->Sim().CountReceived(6), 0);
    // Once the first has ended, the same exchange runs normally.
    QVERIFY(link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }, {.seconds = 4})
                .Done());
  }

  // The reply of an earlier command that comes after its wait gave up ends
  // no later wait, of the main unit or of the accessory.
  void lateReplyOfAnEarlierCommandEndsNoLaterWait_data() {
    QTest::addColumn<bool>("accessory");
    QTest::newRow("main unit after main unit") << false;
    QTest::newRow("accessory after main unit") << true;
  }
  void lateReplyOfAnEarlierCommandEndsNoLaterWait() {
    QFETCH(bool, accessory);
    // The late reply must come after the first wait gave up.
    const ReplyFloor noFloor(0);
    TVtComm32& link = fixture_->Link();
    TSAComm32 sa(&link);
    QVERIFY(fixture_->Sim().Control("delay 5:1500"));
    QVERIFY(fixture_->Sim().Control(accessory ? "silent 40/8" : "silent 6"));
    std::atomic<int> lateReplies{0};
    fixture_->Thread().Dispatcher().AddObserver([&](const LinkFrame& f) {
      if (f[1] == kMainUnitAddress && f[2] == 5) ++lateReplies;
    });
    QCOMPARE(Send5(link, 1).error, LinkError::NoReply);
    QCOMPARE(lateReplies.load(), 0);
    // Command 5's reply arrives while this wait runs.
    const ExchangeResult later =
        accessory
            ? link.Exchange([](LinkCommands& c) { return c.Accessory().UVLampOn(); }, {.seconds = 3})
            : link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }, {.seconds = 3});
    QCOMPARE(lateReplies.load(), 1);
    QCOMPARE(later.error, LinkError::NoReply);
  }

  // With time scaled down, a reply that comes after the scaled wait but
  // within the reply floor's wall time is the reply (here 375 ms of wall
  // time after a one-second wait that alone lasts 300 ms): the wait's one
  // deadline is no earlier than the floor.
  void lateReplyWithinTheFloorIsTheReply() {
    const ReplyFloor floor(1000);
    QVERIFY(fixture_->Sim().Control("delay 5:1500"));
    const ExchangeResult r = Send5(fixture_->Link(), 1);
    QCOMPARE(r.error, LinkError::None);
    QVERIFY(r.Done());
  }

  // A stop during a wait (a close request, the stop button) ends it as
  // aborted, never as confirmed; exchanges after it (the close's own
  // cleaning) run normally, and the first still reports the abort.
  void abortedExchangeIsNeverDone_data() {
    QTest::addColumn<bool>("stopAll");
    QTest::addColumn<bool>("exchangeAfterStop");
    QTest::newRow("Abort") << false << false;
    QTest::newRow("StopAll") << true << false;
    QTest::newRow("StopAll, then an exchange of its own") << true << true;
  }
  void abortedExchangeIsNeverDone() {
    QFETCH(bool, stopAll);
    QFETCH(bool, exchangeAfterStop);
    QVERIFY(fixture_->Sim().Control("silent 5"));
    TVtComm32& link = fixture_->Link();
    ExchangeResult afterStop{LinkError::None, 99};
    QTimer::singleShot(fixture_->Real(200), [&] {
      stopAll ? void(link.StopAll()) : link.Abort();
      if (exchangeAfterStop)
        afterStop =
            link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }, {.seconds = 4});
    });
    const ExchangeResult r = Send5(link, 20, 3);
    QCOMPARE(r.error, LinkError::Aborted);
    QVERIFY(!r.Done());
    QCOMPARE(r.Code(), int(LinkAborted));
    if (exchangeAfterStop) QVERIFY(afterStop.Done());
    // The two-step form says the same.
    QTimer::singleShot(fixture_->Real(200), [&] { link.Abort(); });
    QCOMPARE(LinkTestAccess::SendCommand(link, 5, {7, 9}, 2), 0);
    QCOMPARE(LinkTestAccess::WaitReplyRetry(link, 20, 3), int(LinkAborted));
  }

  // An exchange's own stop (a service test's Stop button): requested
  // before, it writes nothing; during the wait, it ends the wait at once as
  // aborted, never as done.  Exchanges without it are untouched.
  void stopOfItsOwn_data() {
    QTest::addColumn<bool>("before");
    QTest::newRow("requested before the exchange") << true;
    QTest::newRow("requested during a long wait") << false;
  }
  void stopOfItsOwn() {
    QFETCH(bool, before);
    const ReplyFloor noFloor(0);
    TVtComm32& link = fixture_->Link();
    QVERIFY(fixture_->Sim().Control("delay 5:60000"));
    ExchangeStop stop;
    if (before) stop.Request();
    QObject timerScope;  // the timer ends with the case, fired or not
    QTimer::singleShot(fixture_->Real(200), &timerScope, [&] { stop.Request(); });
    const int64_t start = Clock::TickCount();
    const ExchangeResult r = link.Exchange(
        [](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 5, {7, 9}, 2); }, {.seconds = 100, .stop = &stop});
    QCOMPARE(r.error, LinkError::Aborted);
    QVERIFY(!r.Done());
    QVERIFY2(Clock::TickCount() - start < 10000, qPrintable(QString::number(Clock::TickCount() - start)));
    // Every frame already on the line has reached the simulator.
    QVERIFY(!fixture_->Sim().Query(QStringLiteral("stats"), QStringLiteral("STATS")).isEmpty());
    QCOMPARE(fixture_->Sim().CountReceived(5), before ? 0 : 1);
    // The next exchange without the stop runs as usual.
    QVERIFY(link.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }, {.seconds = 4})
                .Done());
  }

  // The reply of a stopped exchange that comes after all is read and
  // dropped: the same command asked again (other data, its own reply lost)
  // is not taken as done on the late one.
  void lateReplyOfAStoppedExchangeIsDropped() {
    const ReplyFloor noFloor(0);
    TVtComm32& link = fixture_->Link();
    QVERIFY(fixture_->Sim().Control("delay 5.7:1500"));
    QVERIFY(fixture_->Sim().Control("silent 5.8"));
    std::atomic<int> replies{0};
    fixture_->Thread().Dispatcher().AddObserver([&](const LinkFrame& f) {
      if (f[1] == kMainUnitAddress && f[2] == 5) ++replies;
    });
    ExchangeStop stop;
    QTimer::singleShot(fixture_->Real(200), [&] { stop.Request(); });
    QCOMPARE(Send5Stoppable(link, stop).error, LinkError::Aborted);
    QCOMPARE(replies.load(), 0);
    // The late reply comes during this wait.
    const ExchangeResult again = link.Exchange(
        [](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 5, {8, 9}, 2); }, {.seconds = 4});
    QCOMPARE(replies.load(), 1);
    QCOMPARE(again.error, LinkError::Unclear);
  }

  // The reply of a command whose wait ran out is owed while the instrument
  // may still send it: coming during the next exchange of the same command
  // (asked again, as a second zero reset) it is dropped and never taken as
  // that exchange's answer.  That exchange's own reply after it is taken;
  // with its own reply lost it fails as unclear, never as done.  A command
  // whose wait was as long as its time byte owes nothing once the wait ran
  // out: asked again after a lost reply, it is answered at once.
  void lateReplyOfATimedOutCommandAnswersNoLaterOne_data() {
    QTest::addColumn<int>("timeByte");  // -1: none
    QTest::addColumn<QString>("first");   // the simulator's rule for the first exchange
    QTest::addColumn<bool>("ownReplyLost");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("replies");  // replies of command 5 by the end of the second
    QTest::addColumn<int>("owed");
    const QString late = QStringLiteral("delay 5:1500");
    QTest::newRow("no time byte, own reply lost") << -1 << late << true << int(LinkError::Unclear) << 1 << 1;
    QTest::newRow("no time byte, own reply late too") << -1 << late << false << int(LinkError::None) << 2 << 0;
    QTest::newRow("time byte past the wait, own reply lost") << 3 << late << true << int(LinkError::Unclear) << 1 << 0;
    QTest::newRow("wait as long as the time byte, reply lost")
        << 1 << QStringLiteral("silent 5:1") << false << int(LinkError::None) << 1 << 0;
  }
  void lateReplyOfATimedOutCommandAnswersNoLaterOne() {
    QFETCH(int, timeByte);
    QFETCH(QString, first);
    QFETCH(bool, ownReplyLost);
    QFETCH(int, error);
    QFETCH(int, replies);
    QFETCH(int, owed);
    const ReplyFloor noFloor(0);
    TVtComm32& link = fixture_->Link();
    const auto send = [&link, timeByte](int seconds) {
      return link.Exchange(
          [timeByte](LinkCommands& c) {
            return timeByte < 0 ? LinkTestAccess::SendCommand(c, 5, {7, 9}, 2)
                                : LinkTestAccess::SendCommand(c, 5, {7, 9, 0, 0, 0, 0, 0, uint8_t(timeByte)}, 8);
          },
          {.seconds = seconds});
    };
    QVERIFY(fixture_->Sim().Control(first));
    std::atomic<int> seen{0};
    fixture_->Thread().Dispatcher().AddObserver([&](const LinkFrame& f) {
      if (f[1] == kMainUnitAddress && f[2] == 5) ++seen;
    });
    QCOMPARE(send(1).error, LinkError::NoReply);
    QCOMPARE(seen.load(), 0);
    if (ownReplyLost) QVERIFY(fixture_->Sim().Control("silent 5"));
    // A late first reply arrives while this wait runs.
    const ExchangeResult again = send(4);
    QCOMPARE(int(again.error), error);
    QCOMPARE(again.Done(), error == int(LinkError::None));
    // Taken only once its own reply (the second) had come (the observer
    // hears of it just after the wait).
    QTRY_COMPARE(seen.load(), replies);
    QCOMPARE(LinkTestAccess::RepliesOwed(link), owed);
  }

  // Half a frame left on the line before a reconnect does not swallow the
  // first reply after it: the contact succeeds with its first link check.
  void reconnectStartsWithAnEmptyAssembler() {
    TVtComm32& link = fixture_->Link();
    const uint64_t before = fixture_->Thread().BytesRead();
    QVERIFY(fixture_->Sim().Control("bytes FF 01 26 00"));
    // The receive thread has fed the half frame to its assembler.
    QTRY_VERIFY_WITH_TIMEOUT(fixture_->Thread().BytesRead() >= before + 4, fixture_->Real(5000));
    LinkTestAccess::SetConnected(link, false);
    QCOMPARE(link.Contact(), 0);
    QTest::qWait(fixture_->Real(300));
    QCOMPARE(fixture_->Sim().CountReceived(38), 1);
  }

  // An exchange waiting while another thread holds the link is one of the
  // exchanges a stop ends: it returns Aborted and writes nothing, also after
  // the link is free again.  (A close that quiets the keep-alive thread from
  // inside a wait of the window thread relies on it.)
  void abortEndsAnExchangeWaitingForTheLink() {
    TVtComm32& link = fixture_->Link();
    const int before = fixture_->Sim().CountReceived(5);
    std::atomic<bool> held{false}, release{false}, done{false};
    std::thread holder([&] {
      TVtComm32::ExchangeHold hold(link);
      held = true;
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QTRY_VERIFY(held.load());
    ExchangeResult result;
    std::thread waiter([&] {
      result = Send5(link, 4, 1);
      done = true;
    });
    // Stops until the waiting exchange has ended: one may come before it
    // took its mark.
    QTRY_VERIFY_WITH_TIMEOUT((link.Abort(), done.load()), 20000);
    release = true;
    holder.join();
    waiter.join();
    QCOMPARE(result.error, LinkError::Aborted);
    QCOMPARE(fixture_->Sim().CountReceived(5), before);
    QVERIFY(!link.LinkClaimedByOtherThread());
  }

  // A claim taken by a send without a wait ends with that send; another
  // thread's exchange does not wait for it to lapse.
  void sendOnlyLeavesTheLinkFree() {
    TVtComm32& link = fixture_->Link();
    Clock::SetTimeScale(1.0);  // a lapse of the claim would take a real second
    std::thread worker([&] {
      QVERIFY(link.SendOnly([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 6, {1}, 1); }).Done());
    });
    worker.join();
    QVERIFY(!link.LinkClaimedByOtherThread());
  }

 private:
  std::unique_ptr<LinkFixture> fixture_;
};

QTEST_MAIN(TestExchange)
#include "tst_Exchange.moc"
