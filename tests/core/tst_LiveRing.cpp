// The live-data ring and the collection of live points against a writer
// thread that fills the ring like the receive thread does.  Also built and
// run under ThreadSanitizer (CTest label "tsan").
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "core/LiveAcquisition.h"
#include "core/LiveRing.h"
#include "foundation/Clock.h"
#include "support/LiveTestAccess.h"

#if defined(__SANITIZE_THREAD__)
// Qt itself is not built with ThreadSanitizer, so the checker cannot see how
// the test library ends its watchdog thread (a wait condition).  Nothing of
// the ring uses a condition variable.
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\n"
         "race:pthread_cond_wait\n";
}
#endif

namespace {

// Stores points (k, -k, 2k) for k = first, first + 1, ... every `period`
// until stopped; `afterEach(count)` runs on the writer thread after each one.
class RingWriter {
 public:
  RingWriter(Measurement& measurement, float first, std::chrono::microseconds period,
             std::function<void(int)> afterEach = {})
      : thread_([=, this, &measurement] {
          int count = 0;
          for (float k = first; !stop_.load(); k += 1.0f) {
            LiveTestAccess::Writer(measurement.Live()).Store({k, -k, 2 * k});
            LiveTestAccess::Writer(measurement.Live()).WakeWaiters();
            ++count;
            if (afterEach) afterEach(count);
            std::this_thread::sleep_for(period);
          }
        }) {}
  ~RingWriter() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts after stop_ exists
};

constexpr auto kLiveRate = std::chrono::milliseconds(20);

}  // namespace

class LiveRingTest : public QObject {
  Q_OBJECT
 private slots:
  // Fresh state per case (the ring empty), measuring a reading.
  void init() {
    measurement_.emplace();
    measurement_->Measuring = 1;
    measurement_->Live().BeginReading();
    measurement_->LinkUpQuery = [] { return true; };
    ClearAbortKey();
  }
  void cleanup() {
    measurement_.reset();
  }

  void nextRingIndex_data() {
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("next");
    QTest::newRow("no point yet") << -1 << 0;
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("last but one") << 1498 << 1499;
    QTest::newRow("wraps") << 1499 << 0;
  }
  void nextRingIndex() {
    QFETCH(int, i);
    QFETCH(int, next);
    QCOMPARE(LiveAcquisition::NextSlot(i), next);
  }

  void readerFollowsWriterAcrossTheWrap() {
    LiveAcquisition& live = measurement_->Live();
    LiveTestAccess::Writer(live).ResetRing(1497);
    int reader = 1497;
    QVERIFY(!live.Step(reader));  // nothing newer
    QCOMPARE(reader, 1497);

    LiveTestAccess::Writer(live).Store({1, 2, 3});
    LiveTestAccess::Writer(live).Store({7, 8, 9});
    LiveTestAccess::Writer(live).Store({10, 11, 12});
    QCOMPARE(live.NewestSlot(), 0);
    QCOMPARE(live.RingPoint(1498), DOUBLE_CHANNEL_DATA_STRUCT(1, 2, 3));

    std::vector<float> seen;
    while (live.Step(reader)) seen.push_back(live.RingPoint(reader).Get(0));
    QCOMPARE(seen, (std::vector<float>{1, 7, 10}));
    QCOMPARE(reader, 0);  // never overtakes the writer
    QCOMPARE(live.RingPoint(1500), DOUBLE_CHANNEL_DATA_STRUCT());
  }

  // A collection from a program tick takes the points the ring holds from
  // that tick on first (across the wrap), then the new ones, whatever the
  // writer stored meanwhile.  Ten points were stored 0.6 s ago, one a
  // millisecond.
  void collectFromATickTakesThePointsStoredSince_data() {
    QTest::addColumn<int>("from");  // ms after the first stored point
    QTest::addColumn<float>("first");
    QTest::newRow("within the stored points, across the wrap") << 5 << 5.0f;
    QTest::newRow("the newest stored point") << 9 << 9.0f;
    QTest::newRow("after every stored point") << 500 << 100.0f;
  }
  void collectFromATickTakesThePointsStoredSince() {
    QFETCH(int, from);
    QFETCH(float, first);
    const int64_t stored = Clock::TickCount() - 600;
    LiveAcquisition& live = measurement_->Live();
    LiveTestAccess::Writer(live).ResetRing(1494);
    for (int k = 0; k < 10; ++k) LiveTestAccess::Writer(live).Store({float(k), 0, 0}, stored + k);
    QCOMPARE(live.NewestSlot(), 4);
    QCOMPARE(live.PointTick(1499), stored + 4);
    TDoubleChannelDataList capture;
    {
      RingWriter writer(*measurement_, 100, kLiveRate);
      QCOMPARE(CollectLivePoints(*measurement_, capture, 12, 0, {}, stored + from), CollectEnd::Complete);
    }
    QCOMPARE(capture.GetItems(0)->Get(0), first);
    for (int i = 1; i < capture.Count(); ++i) {
      const float prev = capture.GetItems(i - 1)->Get(0), here = capture.GetItems(i)->Get(0);
      QVERIFY2(here == prev + 1 || (prev == 9 && here == 100), qPrintable(QString::number(here)));
    }
  }

  // Two measurements at once keep their own ring clocks: the ticks of one
  // ring's slots, and a point the other's receive thread has begun, do not
  // touch the other ring or its collection.
  void twoMeasurementsKeepTheirOwnRingClocks() {
    Measurement other;
    other.Measuring = 1;
    other.Live().BeginReading();
    other.LinkUpQuery = [] { return true; };
    LiveTestAccess::Writer(measurement_->Live()).Store({1, 0, 0}, 1000);
    LiveTestAccess::Writer(other.Live()).Store({2, 0, 0}, 2000);
    QCOMPARE(measurement_->Live().PointTick(0), int64_t{1000});
    QCOMPARE(other.Live().PointTick(0), int64_t{2000});
    QCOMPARE(other.Live().PointTick(1), int64_t{0});

    // The other measurement's receive thread is making a point when this
    // measurement's collection starts; this measurement's next point is
    // stored while the collection waits and must be taken.
    LiveTestAccess::Writer(other.Live()).BeginPoint();
    QTimer::singleShot(20, [this, &other] {
      LiveTestAccess::Writer(measurement_->Live()).Store({3, 0, 0});
      LiveTestAccess::Writer(measurement_->Live()).WakeWaiters();
      LiveTestAccess::Writer(other.Live()).Store({4, 0, 0});
      LiveTestAccess::Writer(other.Live()).WakeWaiters();
    });
    TDoubleChannelDataList capture;
    QCOMPARE(CollectLivePoints(*measurement_, capture, 1, 2000), CollectEnd::Complete);
    QCOMPARE(capture.Count(), 1);
    QCOMPARE(capture.GetItems(0)->Get(0), 3.0f);
    // The other ring kept its own points.
    QCOMPARE(other.Live().RingPoint(1).Get(0), 4.0f);
    QCOMPARE(other.Live().NewestSlot(), 1);
  }

  // A collection whose thread is held up while the writer goes round the
  // ring past it does not read the later points stored over the ones it
  // meant: it ends with Overrun and leaves the reading to its caller.
  // Held after its first point (the window thread busy elsewhere), or begun
  // after the points from its tick on no longer fit in the ring.
  void collectRefusesPointsOverwrittenBeforeItReadThem_data() {
    QTest::addColumn<bool>("heldAfterFirstPoint");
    QTest::newRow("held while collecting") << true;
    QTest::newRow("begun after the ring went round") << false;
  }
  void collectRefusesPointsOverwrittenBeforeItReadThem() {
    QFETCH(bool, heldAfterFirstPoint);
    const int64_t from = Clock::TickCount();
    // The writer stores a few points, then (held case) waits for the hold
    // before it floods the ring.
    std::atomic<int> stored{0};
    std::atomic<bool> flood{!heldAfterFirstPoint};
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Complete;
    {
      RingWriter writer(*measurement_, 0, std::chrono::milliseconds(0), [&](int count) {
        stored = count;
        while (count >= 5 && !flood.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      const auto release = qScopeGuard([&] { flood = true; });
      QTRY_VERIFY_WITH_TIMEOUT(stored.load() >= (heldAfterFirstPoint ? 5 : LiveRingLength + 10), 60000);
      end = CollectLivePoints(*measurement_, capture, 2 * LiveRingLength, 0,
                              [&](int, int position) {
                                if (!heldAfterFirstPoint || position != 1) return;
                                const int before = stored.load();
                                flood = true;
                                QTRY_VERIFY_WITH_TIMEOUT(stored.load() > before + LiveRingLength + 10, 60000);
                              },
                              from);
    }
    QCOMPARE(end, CollectEnd::Overrun);
    QCOMPARE(capture.Count(), heldAfterFirstPoint ? 1 : 0);
    QVERIFY(measurement_->Live().ReadingOn());
  }

  // The points waiting when the collection wakes are all taken before an
  // event runs: a collection held up behind a busy window catches up with
  // the writer in one turn, not one point per event pass.
  void collectTakesEveryWaitingPointAtOnce() {
    const int64_t from = Clock::TickCount();
    for (int k = 0; k < 200; ++k) LiveTestAccess::Writer(measurement_->Live()).Store({float(k), 0, 0}, from);
    TDoubleChannelDataList capture;
    int takenAtFirstEvent = -1;
    QTimer::singleShot(0, [&] { takenAtFirstEvent = capture.Count(); });
    {
      RingWriter writer(*measurement_, 1000, kLiveRate);
      QCOMPARE(CollectLivePoints(*measurement_, capture, 210, 0, {}, from), CollectEnd::Complete);
    }
    QVERIFY2(takenAtFirstEvent >= 200, qPrintable(QString::number(takenAtFirstEvent)));
    for (int k = 0; k < 200; ++k) QCOMPARE(capture.GetItems(k)->Get(0), float(k));
  }

  // The window thread's event passes are slow (each costs it 4 ms, as the
  // painting of a loaded machine does) while the instrument's points come
  // at the tests' compressed time scale (one every 0.4 ms): the collection
  // keeps up with the writer instead of falling behind it until the ring
  // overran, as a whole run did on a loaded machine.
  void collectKeepsUpBehindSlowEventPasses() {
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] {
      QElapsedTimer work;
      work.start();
      while (work.elapsed() < 4) {
      }
    });
    busy.start(0);
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Overrun;
    {
      RingWriter writer(*measurement_, 0, std::chrono::microseconds(400));
      end = CollectLivePoints(*measurement_, capture, 2 * LiveRingLength, 0);
    }
    QCOMPARE(end, CollectEnd::Complete);
    QCOMPARE(capture.Count(), 2 * LiveRingLength);
    for (int i = 1; i < capture.Count(); ++i)
      QCOMPARE(capture.GetItems(i)->Get(0), capture.GetItems(i - 1)->Get(0) + 1);
  }

  // While other events wake the collection often enough (the page's
  // drawing every 40 ms), its own 50-ms look never comes: it counts from the
  // last look, not from the last time it came.
  void collectionLooksOnlyAfterQuietSpells() {
    struct Checks : QObject {
      int count = 0;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Timer)
          if (auto* timer = qobject_cast<QTimer*>(object); timer && timer->interval() == 50) ++count;
        return false;
      }
    } checks;
    QCoreApplication::instance()->installEventFilter(&checks);
    const auto remove = qScopeGuard([&] { QCoreApplication::instance()->removeEventFilter(&checks); });
    QTimer drawing;
    drawing.start(20);
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Overrun;
    {
      RingWriter writer(*measurement_, 0, std::chrono::milliseconds(4));
      end = CollectLivePoints(*measurement_, capture, 200, 0);
    }
    QCOMPARE(end, CollectEnd::Complete);
    QVERIFY2(checks.count <= 2, qPrintable(QString::number(checks.count)));
  }

  // The receive thread wakes a waiting collection with the point that
  // completes it, not with each point before it: those are taken at the
  // collection's 50-ms looks (or the page's drawing ticks), every one of
  // them, in order.  The window thread's sleeps are counted as its
  // voluntary context switches.
  void collectIsWokenByThePointThatCompletesIt() {
    constexpr int kPoints = 200;
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Overrun;
    long sleeps = 0;
    {
      RingWriter writer(*measurement_, 0, std::chrono::milliseconds(1));
      rusage before{};
      getrusage(RUSAGE_THREAD, &before);
      end = CollectLivePoints(*measurement_, capture, kPoints, 0);
      rusage after{};
      getrusage(RUSAGE_THREAD, &after);
      sleeps = after.ru_nvcsw - before.ru_nvcsw;
    }
    QCOMPARE(end, CollectEnd::Complete);
    QCOMPARE(capture.Count(), kPoints);
    for (int i = 1; i < capture.Count(); ++i)
      QCOMPARE(capture.GetItems(i)->Get(0), capture.GetItems(i - 1)->Get(0) + 1);
    QVERIFY2(sleeps < kPoints / 4, qPrintable(QString::number(sleeps)));
  }

  void collectTakesOnlyPointsAfterItsStart() {
    for (int k = 0; k < 10; ++k) LiveTestAccess::Writer(measurement_->Live()).Store({-1, -1, -1});
    std::vector<std::pair<int, int>> progress;
    TDoubleChannelDataList capture;
    bool ok = false;
    {
      RingWriter writer(*measurement_, 100, kLiveRate);
      ok = CollectPoints(*measurement_, capture, 25, [&](int max, int pos) { progress.push_back({max, pos}); });
    }
    QVERIFY(ok);
    QCOMPARE(capture.Count(), 25);
    // Consecutive points from the writer, none of those stored before the call.
    const float first = capture.GetItems(0)->Get(0);
    QVERIFY(first >= 100);
    for (int i = 0; i < capture.Count(); ++i) {
      const auto* p = capture.GetItems(i);
      QCOMPARE(p->Get(0), first + i);
      QCOMPARE(p->Get(1), -(first + i));
      QCOMPARE(p->Get(2), 2 * (first + i));
    }
    QCOMPARE(progress.size(), size_t{25});
    QCOMPARE(progress.front(), std::make_pair(25, 1));
    QCOMPARE(progress.back(), std::make_pair(25, 25));
    QVERIFY(measurement_->Live().ReadingOn());
  }

  void collectEndsFalseWhenMeasuringDrops() {
    TDoubleChannelDataList capture;
    bool ok = true;
    {
      // The sample page drops the flag on the window thread, in an event of
      // its own (a flag changed without one is seen at the next look).
      RingWriter writer(*measurement_, 0, kLiveRate, [this](int count) {
        if (count == 5)
          QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { measurement_->Measuring = 0; });
      });
      ok = CollectPoints(*measurement_, capture, 1000);
    }
    QVERIFY(!ok);
    QVERIFY(capture.Count() < 10);
    QVERIFY(!measurement_->Live().ReadingOn());
  }

  void collectReturnsFewerPointsOnStopRequest() {
    TDoubleChannelDataList capture;
    bool ok = false;
    {
      RingWriter writer(*measurement_, 0, kLiveRate);
      // The Stop button pressed while the fifth point is shown.
      ok = CollectPoints(*measurement_, capture, 1000, [this](int, int pos) {
        if (pos == 5) measurement_->StopRequested = 1;
      });
    }
    QVERIFY(ok);
    QCOMPARE(capture.Count(), 5);
    QCOMPARE(measurement_->Measuring.load(), uint8_t{1});
    QVERIFY(measurement_->Live().ReadingOn());
  }

  void escEndsCollection() {
    // Esc pressed while the points come in (as the Esc watcher latches it).
    QTimer::singleShot(150, [] { LatchAbortKey(); });
    TDoubleChannelDataList capture;
    bool ok = true;
    {
      RingWriter writer(*measurement_, 0, kLiveRate);
      ok = CollectPoints(*measurement_, capture, 1000);
    }
    QVERIFY(!ok);
    QCOMPARE(measurement_->StopRequested.load(), uint8_t{1});
    QCOMPARE(measurement_->Measuring.load(), uint8_t{0});
    QVERIFY(capture.Count() < 100);
  }

  // An Esc pressed before the collection started (it stays latched for two
  // seconds) belongs to nothing that runs now: the collection is not aborted.
  void escPressedBeforeTheStartIsForgotten() {
    LatchAbortKey();  // as the Esc watcher latches a press
    TDoubleChannelDataList capture;
    bool ok = false;
    {
      RingWriter writer(*measurement_, 0, std::chrono::milliseconds(2));
      ok = CollectPoints(*measurement_, capture, 5);
    }
    QVERIFY(ok);
    QCOMPARE(capture.Count(), 5);
    QCOMPARE(measurement_->StopRequested.load(), uint8_t{0});
    QCOMPARE(measurement_->Measuring.load(), uint8_t{1});
  }

  // A collection that starts with the link already down makes up no
  // points: the reading is given up as for a link lost on the way.
  void offlineGivesTheReadingUp() {
    measurement_->LinkUpQuery = nullptr;
    measurement_->Live().BeginReading();
    TDoubleChannelDataList capture;
    for (int k = 1; k <= 3; ++k) capture.Add({float(k), 0, 0});
    QCOMPARE(CollectLivePoints(*measurement_, capture, 5, 0, {}), CollectEnd::LinkLost);
    QCOMPARE(capture.Count(), 3);
    QVERIFY(!measurement_->Live().ReadingOn());
    QVERIFY(!CollectPoints(*measurement_, capture, 5));
    QCOMPARE(capture.Count(), 3);
  }

  // Without the instrument a collection ends: when the link goes down, and
  // when no point came for the silence limit; the reading is given up.
  void collectionEndsWithoutTheInstrument_data() {
    QTest::addColumn<bool>("linkDrops");
    QTest::newRow("link lost") << true;
    QTest::newRow("points stop") << false;
  }
  void collectionEndsWithoutTheInstrument() {
    QFETCH(bool, linkDrops);
    std::atomic<bool> up{true};
    std::atomic<bool> over{false};
    measurement_->LinkUpQuery = [&] { return up.load(); };
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Complete;
    {
      RingWriter writer(*measurement_, 0, kLiveRate, [&](int count) {
        if (count < 5) return;
        if (linkDrops) up = false;
        // The instrument says nothing more until the collection is over.
        while (!linkDrops && !over.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      end = CollectLivePoints(*measurement_, capture, 1000, 300);
      over = true;
    }
    QCOMPARE(end, linkDrops ? CollectEnd::LinkLost : CollectEnd::NoPoints);
    QVERIFY(capture.Count() < 10);
    QVERIFY(!measurement_->Live().ReadingOn());
  }

  // At a shrunk time scale with a silence floor (a test's whole run), the
  // silence limit also lasts the floor in wall time: points a loaded
  // machine held up that long are not taken for a lost link.
  void silenceLastsItsFloor() {
    Clock::SetTimeScale(0.01);  // the 2-s limit: 20 ms of wall time
    Clock::SetSilenceFloorMs(400);
    auto restore = qScopeGuard([] {
      Clock::SetTimeScale(1.0);
      Clock::SetSilenceFloorMs(0);
    });
    using SteadyClock = std::chrono::steady_clock;
    std::atomic<bool> over{false};
    std::atomic<SteadyClock::rep> silentFrom{0};
    TDoubleChannelDataList capture;
    CollectEnd end = CollectEnd::Complete;
    SteadyClock::time_point ended;
    {
      RingWriter writer(*measurement_, 0, kLiveRate, [&](int count) {
        if (count < 5) return;
        silentFrom = SteadyClock::now().time_since_epoch().count();
        while (!over.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      end = CollectLivePoints(*measurement_, capture, 1000, 2000);
      ended = SteadyClock::now();
      over = true;
    }
    QCOMPARE(end, CollectEnd::NoPoints);
    // The writer's first points may come before the reading has begun (a
    // slow build, ThreadSanitizer): it keeps what came after, never more.
    QVERIFY2(capture.Count() > 0 && capture.Count() <= 5, qPrintable(QString::number(capture.Count())));
    const auto silence = ended - SteadyClock::time_point(SteadyClock::duration(silentFrom.load()));
    QVERIFY2(silence >= std::chrono::milliseconds(400),
             qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(silence).count())));
  }
 private:
  std::optional<Measurement> measurement_;
};

QTEST_MAIN(LiveRingTest)
#include "tst_LiveRing.moc"
