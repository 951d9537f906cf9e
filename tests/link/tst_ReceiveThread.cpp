// The receive thread on a bare pseudo-terminal: the test plays the
// instrument byte by byte.  Every complete frame of a read is dispatched at
// once; damaged frames leave the receive state alone.
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PtyPair.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/FreshState.h"
#include "support/FrameBytes.h"
#include "support/LinkTestAccess.h"

namespace {

const QByteArray kReply = FromInstrument("01 05 00 00 00 00 00 00 00 00");
const QByteArray kLive1 = FromInstrument("AA 00 03 E8 07 D0 0B B8 00 01");
const QByteArray kLive2 = FromInstrument("AA 00 03 E9 07 D1 0B B9 00 02");

// Command 5 sent on a thread of its own, its reply awaited up to `seconds`
// (`stop` may end the wait).  A test that returns with the exchange still
// running aborts its wait.
class Exchange5 {
 public:
  Exchange5(TVtComm32& link, int seconds, const ExchangeStop* stop = nullptr)
      : link_(link), sender_([this, seconds, stop] {
          code_ = link_.Exchange([](LinkCommands& c) { return LinkTestAccess::SendCommand(c, 5, {}, 0); },
                                 {.seconds = seconds, .stop = stop})
                      .Code();
        }) {}
  ~Exchange5() {
    if (!sender_.joinable()) return;
    link_.Abort();
    sender_.join();
  }
  // The exchange's code so far (-1: still running), and once it ended.
  int Code() const { return code_.load(); }
  int Join() {
    sender_.join();
    return code_.load();
  }

 private:
  TVtComm32& link_;
  std::atomic<int> code_{-1};
  std::thread sender_;
};

}  // namespace

class TestReceiveThread : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    QVERIFY(pty_.Ok());
    SerialPortNames::SetMapping({{"COM6", pty_.SlavePath()}});
    link_ = std::make_unique<TVtComm32>();
    link_->SetPortA("COM6");
    QVERIFY(link_->Open());
    LinkTestAccess::SetConnected(*link_, true);
    status_ = std::make_unique<Status>();
    NewState();
    thread_ = std::make_unique<TCommThread>(*method_, *measurement_, *session_, *link_, *status_, true);
    thread_->Dispatcher().AddObserver([this](const LinkFrame& f) {
      std::lock_guard lock(mutex_);
      frames_.push_back(f);
    });
    thread_->Start();
  }
  void cleanup() {
    thread_->Stop();
    thread_.reset();
    FreeState();
    link_.reset();
    frames_.clear();
  }

  void everyFrameOfOneReadIsDispatched() {
    // Three frames in one write and nothing after them: none may wait for
    // further bytes.
    LinkTestAccess::Awaited(*link_).command = 5;
    QVERIFY(pty_.Write(kLive1 + kReply + kLive2));
    QTRY_COMPARE_WITH_TIMEOUT(Frames().size(), 3, 2000);
    QCOMPARE(Frames(), (QList<QByteArray>{kLive1, kReply, kLive2}));
    QCOMPARE(LinkTestAccess::Awaited(*link_).status.load(), 0);
  }

  void splitFrameIsReassembled() {
    QVERIFY(pty_.Write(kLive1.left(5)));
    QTRY_COMPARE(thread_->BytesRead(), uint64_t(5));
    QVERIFY(Frames().isEmpty());
    QVERIFY(pty_.Write(kLive1.mid(5)));
    QTRY_COMPARE(Frames().size(), 1);
    QCOMPARE(Frames().first(), kLive1);
  }

  void damagedFrameLeavesTheReceiveStateAlone() {
    LinkTestAccess::AwaitingFirstFrame(*link_) = 1;
    QByteArray bad = kReply;
    bad[11] = char(bad[11] ^ 1);
    QVERIFY(pty_.Write(QByteArray::fromHex("1020304050") + bad));
    // Wait until the thread has judged the damaged frame, then look at what
    // it left behind.
    QTRY_COMPARE_WITH_TIMEOUT(thread_->ChecksumErrors(), uint64_t(1), 10000);
    QTRY_COMPARE(thread_->BytesRead(), uint64_t(5 + 12));
    QVERIFY(Frames().isEmpty());
    QCOMPARE(status_->LastReceiveTick.load(), int64_t(0));
    QCOMPARE(int(LinkTestAccess::AwaitingFirstFrame(*link_)), 1);
    QCOMPARE(thread_->ChecksumErrors(), uint64_t(1));
    // The next good frame counts.
    const int64_t before = Clock::TickCount();
    QVERIFY(pty_.Write(kLive1));
    QTRY_COMPARE(Frames().size(), 1);
    QCOMPARE(int(LinkTestAccess::AwaitingFirstFrame(*link_)), 0);
    QVERIFY(status_->LastReceiveTick.load() >= before);
  }

  void nothingIsReadWhileNotConnected() {
    LinkTestAccess::SetConnected(*link_, false);
    QVERIFY(pty_.Write(kLive1));
    // Two more turns of the loop: it has looked since the bytes came.
    const uint64_t rounds = thread_->Rounds();
    QTRY_VERIFY(thread_->Rounds() >= rounds + 2);
    QVERIFY(Frames().isEmpty());
    QCOMPARE(thread_->BytesRead(), uint64_t(0));
    LinkTestAccess::SetConnected(*link_, true);
    QTRY_COMPARE(Frames().size(), 1);
  }

  // Between reads of the stream the thread rests, the frames waiting in the
  // port, but a reply never waits there: a write and the start of a reply
  // wait end the rest, and while a reply is due the thread does not rest.
  // The rest here outlasts the reply waits many times over, so a reply it
  // held would fail them.
  void replyIsNotHeldByARest_data() {
    QTest::addColumn<bool>("twoStep");
    QTest::newRow("exchange, reply after the write") << false;
    QTest::newRow("reply before the wait starts") << true;
  }
  void replyIsNotHeldByARest() {
    QFETCH(bool, twoStep);
    thread_->SetRest(600000, 600000);
    const uint64_t rests = thread_->Rests();
    QVERIFY(pty_.Write(kLive1));
    QTRY_VERIFY(thread_->Rests() > rests);  // resting now, for ten minutes
    QVERIFY(pty_.Write(kLive2));            // waits in the port

    // The test plays the instrument: the command, then its reply.
    const auto answer = [this] {
      const QByteArray command = pty_.Read(10000);
      return command.size() == 12 && command[2] == 5 && pty_.Write(kReply);
    };
    int result = -1;
    if (twoStep) {
      QCOMPARE(LinkTestAccess::SendCommand(*link_, 5, {}, 0), int(LinkDone));
      QVERIFY(answer());
      result = LinkTestAccess::WaitEvent(*link_, 2);
    } else {
      Exchange5 exchange(*link_, 2);
      const bool answered = answer();
      result = exchange.Join();
      QVERIFY(answered);
    }
    QCOMPARE(result, int(LinkDone));
    QTRY_COMPARE(Frames().size(), 3);  // the stream frame that waited came too
    QCOMPARE(Frames().at(1), kLive2);
  }

  // In a reply wait that has lasted ten times the rest (a slow step of the
  // instrument's) the thread rests between stream frames again, and the
  // reply still ends the wait.
  void restsInALongReplyWait() {
    thread_->SetRest(20, 20);
    Exchange5 exchange(*link_, 30);
    QVERIFY(CommandAwaited());
    const uint64_t rests = thread_->Rests();
    // Stream frames come until the thread rests on them.
    QTRY_VERIFY_WITH_TIMEOUT(pty_.Write(kLive1) && thread_->Rests() > rests, 10000);
    QVERIFY(link_->Busy());
    QVERIFY(pty_.Write(kReply));
    QCOMPARE(exchange.Join(), int(LinkDone));
  }

  // However long the rest may be, in a reply wait it lasts a tenth of how
  // long the reply has been awaited: a wait of a second (the rest allowed
  // here is ten minutes) rests about 100 ms at a time, and the reply still
  // ends the wait soon after it came.
  void restInAReplyWaitIsATenthOfTheWait() {
    thread_->SetRest(600000, 600000);
    Exchange5 exchange(*link_, 3600);
    QVERIFY(CommandAwaited());
    LinkTestAccess::BackdateWait(*link_, 1000);
    const uint64_t rests = thread_->Rests();
    QTRY_VERIFY_WITH_TIMEOUT(pty_.Write(kLive1) && thread_->Rests() > rests, 10000);
    QVERIFY(pty_.Write(kReply));
    QTRY_COMPARE_WITH_TIMEOUT(exchange.Code(), int(LinkDone), 5000);
  }

  // Near the end of a long reply wait the thread does not rest: a reply
  // that comes in time is taken before the wait gives up.  The wait counts
  // as long (begun long ago) but ends within a second; a rest would last
  // three.
  void noRestNearTheEndOfALongReplyWait() {
    thread_->SetRest(3000, 3000);
    Exchange5 exchange(*link_, 1);
    QVERIFY(CommandAwaited());
    LinkTestAccess::BackdateWait(*link_, 10 * 3000);
    QVERIFY(pty_.Write(kLive1));
    QTRY_COMPARE(Frames().size(), 1);
    QVERIFY(pty_.Write(kReply));
    QCOMPARE(exchange.Join(), int(LinkDone));
    QCOMPARE(thread_->Rests(), uint64_t(0));
  }

  // A rest in a long reply wait (ten minutes here) holds nothing but the
  // frames in the port: the receive thread's Stop, the port's close, a
  // write (the analyst's stop) and the next wait's start end it at once,
  // and a stop of the wait ends the wait without it.
  void restInALongReplyWaitEndsAtOnce_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("receive thread stopped") << "stop thread";
    QTest::newRow("port closed") << "close";
    QTest::newRow("stop written") << "stop all";
    QTest::newRow("wait stopped") << "stop wait";
    QTest::newRow("wait aborted") << "abort";
    QTest::newRow("next wait") << "next wait";
  }
  void restInALongReplyWaitEndsAtOnce() {
    QFETCH(QString, what);
    thread_->SetRest(600000, 600000);
    ExchangeStop stop;
    // Whatever the row leaves running ends before the test returns.
    Exchange5 exchange(*link_, 3600, &stop);
    QVERIFY(CommandAwaited());
    LinkTestAccess::BackdateWait(*link_, 10 * 600000);
    const uint64_t rests = thread_->Rests();
    QVERIFY(pty_.Write(kLive1));
    QTRY_VERIFY(thread_->Rests() > rests);  // resting now, for ten minutes
    QVERIFY(pty_.Write(kLive2));            // waits in the port
    const uint64_t rounds = thread_->Rounds();

    if (what == "stop thread") {
      thread_->Stop();
      // Ended by the rest's end, not by Stop's fallback (which aborts the wait).
      QVERIFY(link_->Busy());
    } else if (what == "close") {
      link_->Close();
      QTRY_VERIFY(thread_->Rounds() > rounds);
    } else if (what == "stop all") {
      link_->StopAll();
      const QByteArray written = pty_.Read(10000);
      QVERIFY(written.size() == 12 && written[2] == 0);  // the stop went out
      QTRY_COMPARE(Frames().size(), 2);                  // the frame that waited was taken
      QCOMPARE(Frames().at(1), kLive2);
    } else if (what == "next wait") {
      // The long wait ends (the rest runs on); the next wait's start ends it.
      link_->Abort();
      QTRY_VERIFY(!link_->Busy());
      exchange.Join();
      QCOMPARE(Frames().size(), 1);
      (void)LinkTestAccess::WaitEvent(*link_, 1);  // aborted at once or not answered: its start is what counts
      QTRY_COMPARE(Frames().size(), 2);
    } else {
      if (what == "stop wait")
        stop.Request();
      else
        link_->Abort();
      QTRY_VERIFY(!link_->Busy());
      QCOMPARE(exchange.Join(), int(LinkAborted));
    }
  }

  // A wake-up found beside received bytes is used up by the wait that found
  // them.  Left in the counter it ended the next rest at once: a receive
  // thread scheduled late on a crowded machine found the port's opening
  // wake-ups beside its first stream frame and took the next frame at once
  // instead of resting on it.
  void wakeFoundWithBytesDoesNotEndTheNextRest() {
    thread_->Stop();  // the port is worked by hand below
    link_->WakeInputWait();
    QVERIFY(pty_.Write(kLive1));
    QVERIFY(link_->WaitForInput(10000));
    QElapsedTimer rest;
    rest.start();
    QVERIFY(link_->Rest(300, [] { return true; }));
    // Nothing ends a rest early but a wake-up: a woken one took no time.
    QVERIFY2(rest.elapsed() >= 250, qPrintable(QString::number(rest.elapsed())));
  }

  // Around a reading's start (a smoothing restart set ahead for a moment)
  // the thread takes every frame as it comes and does not rest: the ticks of
  // the points on either side of that moment decide which the reading takes.
  void noRestAroundASmoothingRestart() {
    thread_->SetRest(600000, 600000);
    measurement_->Live().RestartShapingAt(Clock::TickCount() + 500);
    QVERIFY(pty_.Write(kLive1));
    QTRY_COMPARE(Frames().size(), 1);
    QVERIFY(pty_.Write(kLive2));
    QTRY_COMPARE(Frames().size(), 2);
    QCOMPARE(thread_->Rests(), uint64_t(0));
  }

  // Without live points (an idle instrument's read-backs, a reply nobody
  // waits for) there is nothing to gather: no rest, and the next frame is
  // taken as it comes.
  void noRestWithoutLivePoints() {
    thread_->SetRest(600000, 600000);
    for (int written = 1; written <= 3; ++written) {
      QVERIFY(pty_.Write(kReply));
      QTRY_COMPARE(Frames().size(), written);
    }
  }

  void longRunOfGarbageDoesNotLoseTheNextFrame() {
    QVERIFY(pty_.Write(QByteArray(1000, char(0x33))));
    QVERIFY(pty_.Write(QByteArray::fromHex("FF02FF0733") + kLive2));
    QTRY_COMPARE(Frames().size(), 1);
    QCOMPARE(Frames().first(), kLive2);
  }

 private:
  // An Exchange5's command reached the instrument's side and the link
  // awaits its reply.
  bool CommandAwaited() {
    const QByteArray command = pty_.Read(10000);
    return command.size() == 12 && command[2] == 5 && QTest::qWaitFor([this] { return link_->Busy(); });
  }

  // Fresh copies made under the lock: nothing the receive thread appends to
  // is shared with the test's thread.
  QList<QByteArray> Frames() {
    std::lock_guard lock(mutex_);
    QList<QByteArray> frames;
    for (const LinkFrame& f : frames_) frames << QByteArray(reinterpret_cast<const char*>(f.data()), 12);
    return frames;
  }

  PtyPair pty_;
  std::unique_ptr<TVtComm32> link_;
  std::unique_ptr<Status> status_;
  std::unique_ptr<TCommThread> thread_;
  std::mutex mutex_;
  std::vector<LinkFrame> frames_;
};

QTEST_GUILESS_MAIN(TestReceiveThread)
#include "tst_ReceiveThread.moc"
