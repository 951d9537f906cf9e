// The keep-alive thread: polls every 15 s while idle, books the lamps' used
// time every 1800 passes and catches up periods that ended while busy; a
// failed lamp read is not booked; Quiet() waits out a poll; Stop() ends the
// pause at once.  Time runs fast (one pass in a millisecond or so).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLatin1String>
#include <QPair>
#include <QStringLiteral>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "link/ConnectHost.h"
#include "link/Instrument.h"
#include "link/LinkFixture.h"
#include "link/ReplyParser.h"
#include "shell/TKeepAliveThread.h"
#include "support/FreshState.h"
#include "support/ProgramClock.h"

namespace {

// Records on which thread the keep-alive's window changes arrive.
class PressureHost : public IConnectHost {
 public:
  void SetPressureText(const QString& text) override {
    texts << text;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++offGuiThread;
  }
  QStringList texts;
  int offGuiThread = 0;
};

// The instrument as the thread sees it, recorded.
struct FakeInstrument {
  std::atomic<bool> connected{true};
  std::atomic<bool> busy{false};
  std::atomic<int> polls{0};
  std::atomic<bool> readFails[3] = {false, false, false};
  std::atomic<bool> noNewCurrent[3] = {false, false, false};  // read-backs stopped
  std::mutex m;
  QList<QPair<int, int>> writes;  // channel, value
  QList<int> reads;

  TKeepAliveThread::Operations Operations() {
    TKeepAliveThread::Operations ops;
    ops.Connected = [this] { return connected.load(); };
    ops.Busy = [this] { return busy.load(); };
    ops.Poll = [this] { ++polls; };
    ops.Channels = [] { return std::vector<int>{0, 2}; };
    ops.ReadUsedTime = [this](int ch) {
      std::lock_guard l(m);
      reads << ch;
      return !readFails[ch].load();
    };
    ops.WriteUsedTime = [this](int ch, uint16_t v) {
      std::lock_guard l(m);
      writes << qMakePair(ch, int(v));
      return true;
    };
    ops.UsedTime = [](int ch) { return 100.0 + ch; };
    ops.MainCurrentReadback = [this](int ch) -> std::optional<double> {
      if (noNewCurrent[ch].load()) return std::nullopt;
      return 400.0;  // 40.0 mA
    };
    return ops;
  }
  // A fresh copy made under the lock: the list the keep-alive thread appends
  // to is never shared with the test's thread.
  QList<QPair<int, int>> Writes() {
    std::lock_guard l(m);
    return QList<QPair<int, int>>(writes.cbegin(), writes.cend());
  }
};

}  // namespace

class tst_KeepAlive : public QObject {
  Q_OBJECT

 private slots:
  void init() { Clock::SetTimeScale(0.0005); }
  void cleanup() { Clock::SetTimeScale(1.0); }

  void bookedValue_data() {
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("readback");
    QTest::addColumn<int>("periods");
    QTest::addColumn<int>("value");
    QTest::newRow("one period at 40 mA") << 100.0 << 400.0 << 1 << 112;     // 400 * 0.032 = 12.8
    QTest::newRow("fractions cut") << 100.9 << 399.0 << 1 << 112;           // 100 + 12
    QTest::newRow("three periods") << 0.0 << 400.0 << 3 << 38;              // 38.4
    QTest::newRow("wraps at 16 bits") << 65530.0 << 400.0 << 1 << 6;        // 65542 - 65536
    QTest::newRow("no current") << 250.0 << 0.0 << 2 << 250;
  }
  void bookedValue() {
    QFETCH(double, used);
    QFETCH(double, readback);
    QFETCH(int, periods);
    QFETCH(int, value);
    QCOMPARE(int(TKeepAliveThread::BookedValue(used, readback, periods)), value);
  }

  // Idle and connected, the thread wakes only for its polls and the end of
  // the lamp period, and the period is counted in program time, not in
  // passes: the booking comes no earlier than 1800 s after the start.
  void pollsWhileIdleAndBooksEveryPeriod() {
    FakeInstrument fake;
    TKeepAliveThread::Operations ops = fake.Operations();
    const auto write = ops.WriteUsedTime;
    std::vector<int64_t> pollTicks;  // written by the keep-alive thread, read after Stop
    ops.Poll = [&] {
      pollTicks.push_back(Clock::TickCount());
      ++fake.polls;
    };
    std::atomic<int64_t> firstWriteTick{0};
    std::atomic<int> passesAtFirstWrite{0};
    TKeepAliveThread* running = nullptr;
    ops.WriteUsedTime = [&](int ch, uint16_t v) {
      if (firstWriteTick.load() == 0) {
        firstWriteTick = Clock::TickCount();
        passesAtFirstWrite = running->Passes();
      }
      return write(ch, v);
    };
    TKeepAliveThread thread(ops);
    running = &thread;
    const int64_t start = Clock::TickCount();
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(fake.Writes().size() >= 2, 30000);
    thread.Stop();
    // A poll every 15 s of program time, never sooner: at this scale a
    // loaded machine makes them later (fewer of them in the period), not
    // more often.
    QVERIFY(pollTicks.size() >= 2);
    QVERIFY(pollTicks.front() - start > TKeepAliveThread::kPollIntervalMs);
    for (size_t i = 1; i < pollTicks.size(); ++i)
      QVERIFY2(pollTicks[i] - pollTicks[i - 1] > TKeepAliveThread::kPollIntervalMs,
               qPrintable(QString::number(pollTicks[i] - pollTicks[i - 1])));
    QCOMPARE(fake.Writes().mid(0, 2), (QList<QPair<int, int>>{{0, 112}, {2, 114}}));
    QVERIFY2(firstWriteTick.load() - start >= TKeepAliveThread::kLampPeriodMs,
             qPrintable(QString::number(firstWriteTick.load() - start)));
    // A pass or two a poll (at this scale the 15-s pause is a few
    // wall-clock milliseconds, rounded, and may end just short of the poll),
    // not one a second (1800).
    QVERIFY2(passesAtFirstWrite.load() <= 2 * 1800 / 15 + 10, qPrintable(QString::number(passesAtFirstWrite.load())));
  }

  // Channel A's used time not read, or no lamp current received since the
  // last booking: its lamp keeps its own counter.
  void aFailedReadIsNotBooked_data() {
    QTest::addColumn<bool>("readFails");
    QTest::newRow("used time not read") << true;
    QTest::newRow("no new lamp current") << false;
  }
  void aFailedReadIsNotBooked() {
    QFETCH(bool, readFails);
    FakeInstrument fake;
    (readFails ? fake.readFails : fake.noNewCurrent)[0] = true;
    TKeepAliveThread thread(fake.Operations());
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(!fake.Writes().isEmpty(), 30000);
    thread.Stop();
    QCOMPARE(fake.Writes().first(), qMakePair(2, 114));
    for (const auto& w : fake.Writes()) QVERIFY(w.first != 0);
  }

  void busyPeriodsAreCaughtUpWhenIdleAgain() {
    FakeInstrument fake;
    fake.busy = true;
    TKeepAliveThread thread(fake.Operations());
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.PeriodsDue() == 2, 30000);
    // Busy: no poll and no booking.
    QCOMPARE(fake.polls.load(), 0);
    QVERIFY(fake.Writes().isEmpty());
    fake.busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(fake.Writes().size() >= 2, 10000);
    thread.Stop();
    // The period that ended during the run is booked at once, once.
    QCOMPARE(fake.Writes().mid(0, 2), (QList<QPair<int, int>>{{0, 112}, {2, 114}}));
    QCOMPARE(thread.PeriodsDue(), 1);
    QVERIFY(thread.LampSeconds() < 1800);
  }

  // The instrument turns busy during a booking round (a close asking its
  // questions, a run starting): the round sends nothing more, and its
  // period is booked once the instrument is free again.
  void aRoundCutShortByBusyIsBookedLater() {
    FakeInstrument fake;
    TKeepAliveThread::Operations ops = fake.Operations();
    const auto read = ops.ReadUsedTime;
    ops.ReadUsedTime = [&](int ch) {
      const bool done = read(ch);
      fake.busy = true;
      return done;
    };
    TKeepAliveThread thread(ops);
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.PeriodsDue() == 2, 30000);
    {
      std::lock_guard l(fake.m);
      QCOMPARE(fake.reads, QList<int>{0});
    }
    QVERIFY(fake.Writes().isEmpty());
    thread.Stop();
  }

  // A close quiets the thread: with the instrument marked busy first, Quiet
  // waits for the poll the thread is in, ending its reply wait, and no later
  // pass polls.
  void quietWaitsForThePollAndHoldsTheNext() {
    FakeInstrument fake;
    TKeepAliveThread::Operations ops = fake.Operations();
    std::atomic<bool> inPoll{false}, aborted{false}, pollEnded{false};
    ops.Poll = [&] {
      inPoll = true;
      while (!aborted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      pollEnded = true;
    };
    ops.AbortExchange = [&] { aborted = true; };
    TKeepAliveThread thread(ops);
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(inPoll.load(), 30000);
    fake.busy = true;
    thread.Quiet();
    QVERIFY(pollEnded.load());
    const int polls = thread.Polls();
    QCOMPARE(polls, 1);
    // Several poll periods (15 passes each) go by without a poll.
    const int passes = thread.Passes();
    QTRY_VERIFY(thread.Passes() >= passes + 50);
    QCOMPARE(thread.Polls(), polls);
    thread.Stop();
  }

  void nothingWhileOffline() {
    FakeInstrument fake;
    fake.connected = false;
    TKeepAliveThread thread(fake.Operations());
    thread.Start();
    QTRY_VERIFY(thread.Passes() >= 50);
    thread.Stop();
    QCOMPARE(thread.LampSeconds(), 0);
    QCOMPARE(fake.polls.load(), 0);
  }

  // The program's own operations against the simulator: bottle pressure
  // (150) and liquid levels (151) while idle; every 1800 passes the used
  // time of channel A's lamp is read (34, item 14) and written back (8) with
  // the burning time added, unless the read failed.  The passes' pauses are
  // skipped on the program clock; the reply waits keep their length (only
  // shortened where no reply comes anyway).
  void againstTheSimulator_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("written");
    QTest::addColumn<double>("scale");
    QTest::newRow("read answered") << QStringLiteral("--readback-ms=1000") << true << 1.0;
    QTest::newRow("read unanswered") << QStringLiteral("--silent=34 --readback-ms=1000") << false << 0.05;
    // The lamp current set by hand below is old: no read-back confirms it.
    QTest::newRow("read-backs stopped") << QStringLiteral("--readback-ms=0") << false << 0.05;
  }
  void againstTheSimulator() {
    QFETCH(QString, rule);
    QFETCH(bool, written);
    QFETCH(double, scale);
    QStringList args{QStringLiteral("--no-stream")};
    if (!rule.isEmpty()) args << rule.split(QLatin1Char(' '));
    FreshState state;
    auto& [method, measurement, session] = state;
    const std::atomic<uint8_t> liveShown{0};
    LinkFixture link(scale, args);
    ProgramClock clock;
    QVERIFY(link.Start());
    link.Status().InstrumentStatus.FlowPathPresent = 1;
    method.ChannelParams.ChannelConfig = 0;      // channel A
    // The simulator's lamps burn at 60.0 mA; with its read-backs stopped
    // this value is not confirmed by any.
    LinkTestAccess::LampCurrentReadback(link.Status(), 0) = 600;
    link.Status().LampInfo[0].UsedTime = 0;
    PressureHost host;
    link.Get().SetConnectHost(&host);
    {
      TKeepAliveThread thread(TKeepAliveThread::DefaultOperations(link.Get(), method, measurement, session, liveShown));
      thread.Start();
      QVERIFY(ProgramClock::WaitFor([&] { return link.Sim().CountReceived(34) >= (written ? 1 : 3); }));
      if (written) QVERIFY(ProgramClock::WaitFor([&] { return link.Sim().CountReceived(8) >= 1; }));
      thread.Stop();
    }
    // The bottle pressure reached its panel on the GUI thread only.
    QTRY_VERIFY(!host.texts.isEmpty());
    QCOMPARE(host.offGuiThread, 0);
    link.Get().SetConnectHost(nullptr);
    QVERIFY(link.Sim().CountReceived(150) >= 10);
    QVERIFY(link.Sim().CountReceived(151) >= 10);
    QStringList writes;
    for (const QString& f : link.Sim().Received())
      if (f.mid(6, 2) == QLatin1String("08")) writes << f.left(32);
    if (written) {
      // The simulator's lamp A has used 120; 600 * 0.032 = 19.2 more.
      QCOMPARE(writes.first(), QStringLiteral("01 FF 08 01 0E 00 8B 00 00 00 00"));
      for (const QString& f : link.Sim().Received())
        if (f.mid(6, 2) == QLatin1String("22")) QCOMPARE(f.mid(9, 5), QStringLiteral("01 0E"));
    } else {
      QVERIFY(writes.isEmpty());
    }
  }

  // The thread asks for the channels while the GUI thread replaces the
  // method's channel block (a method or data file loaded) and the setup page
  // sets the configuration: each answer is a whole configuration (and, in
  // the ThreadSanitizer build, no access is a race).
  void channelsReadWhileTheWindowChangesThem() {
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    const std::atomic<uint8_t> liveShown{0};
    const TKeepAliveThread::Operations ops =
        TKeepAliveThread::DefaultOperations(instrument, method, measurement, session, liveShown);
    CHANNEL_PARAMS ab;
    ab.ChannelConfig = 3;
    CHANNEL_PARAMS c;
    c.ChannelConfig = 2;
    const std::vector<int> allowed[] = {{0, 1}, {2}, {0, 1, 2}};
    method.ChannelParams = c;
    std::atomic<bool> done{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
      while (!done.load()) {
        const std::vector<int> channels = ops.Channels();
        if (std::find(std::begin(allowed), std::end(allowed), channels) == std::end(allowed)) ++odd;
      }
    });
    for (int i = 0; i < 20000; ++i) {
      method.ChannelParams = (i % 2) ? ab : c;
      if (i % 3 == 0) method.ChannelParams.ChannelConfig = 6;
    }
    done = true;
    reader.join();
    QCOMPARE(odd.load(), 0);
  }

  void stopEndsThePauseAtOnce() {
    // A pass pauses 1000 s: a Stop that waited the pause out would keep the
    // test far beyond the generous bound below.
    Clock::SetTimeScale(1000.0);
    FakeInstrument fake;
    TKeepAliveThread thread(fake.Operations());
    thread.Start();
    QTRY_VERIFY(thread.Passes() >= 1);
    QElapsedTimer t;
    t.start();
    thread.Stop();
    Clock::SetTimeScale(1.0);
    QVERIFY(!thread.Running());
    QCOMPARE(thread.Passes(), 1);
    QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
    thread.Stop();  // twice is harmless
  }

  void stopEndsAReplyWaitAndBooksNothing() {
    FakeInstrument fake;
    TKeepAliveThread::Operations ops = fake.Operations();
    std::atomic<bool> inRead{false}, aborted{false};
    // A read whose reply does not come until the wait is aborted; an
    // aborted wait reports success, as the link's waits do.
    ops.ReadUsedTime = [&](int) {
      inRead = true;
      while (!aborted.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    };
    ops.AbortExchange = [&] { aborted = true; };
    TKeepAliveThread thread(ops);
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(inRead.load(), 30000);
    // Stop aborts the wait (the read would never end otherwise).
    thread.Stop();
    QVERIFY(aborted.load());
    QVERIFY(fake.Writes().isEmpty());
  }
};

QTEST_MAIN(tst_KeepAlive)
#include "tst_KeepAlive.moc"
