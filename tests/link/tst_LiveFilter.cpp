// Live points of the unsolicited stream: scaling and the three filter types,
// the restart of the floating-point shaping, the ring and the capture lists,
// and the hand-over of a point to the sample page on the GUI thread.
#include <QCoreApplication>
#include <QStringLiteral>
#include <QTest>
#include <QThread>

#include <QTimer>

#include <atomic>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

#include "core/LiveAcquisition.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ILivePointSink.h"
#include "link/LiveFilter.h"
#include "link/LiveHandOver.h"
#include "support/LiveTestAccess.h"

namespace {

using Point = DOUBLE_CHANNEL_DATA_STRUCT;

LinkFrame LiveFrame(int a, int b, int c) {
  LinkFrame f{0xFF, kStreamSource, 0,
              uint8_t(a >> 8), uint8_t(a), uint8_t(b >> 8), uint8_t(b), uint8_t(c >> 8), uint8_t(c)};
  f[11] = FrameChecksum(f.data());
  return f;
}


void ExpectPoint(const Point& got, float a, float b, float c, const char* what) {
  const float want[3] = {a, b, c};
  for (int i = 0; i < 3; ++i)
    QVERIFY2(qAbs(got.Get(i) - want[i]) < 1e-3f,
             qPrintable(QStringLiteral("%1 channel %2: %3, expected %4")
                            .arg(what).arg(i).arg(got.Get(i)).arg(want[i])));
}

void SetFilter(Method& method, int filterType, double k) {
  method.FilterParams.FilterType = filterType;
  method.FilterParams.Filter = k;
}

// Stands in for the sample page: records each point handed over, the
// thread it was handed over on and the batches.
class RecordingSink : public ILivePointSink {
 public:
  bool showLive = true;
  std::vector<Point> drawn;
  std::vector<QThread*> threads;
  std::atomic<int> calls{0};
  int batches = 0;

  bool ShowLive() const override { return showLive; }
  void AddReadings(const std::vector<Point>& points) override {
    ++batches;
    for (const Point& p : points) {
      drawn.push_back(p);
      threads.push_back(QThread::currentThread());
      ++calls;
    }
  }
};

}  // namespace

class TestLiveFilter : public QObject {
  Q_OBJECT

 private slots:
  // Fresh state per case: the live data and flags at their start values.
  void init() {
    method_.emplace();
    measurement_.emplace();
  }
  void cleanup() {
    measurement_->Live().SetSink(nullptr);
    measurement_.reset();
    method_.reset();
  }

  void firstPoint_data();
  void firstPoint();
  void unsignedShaping_data();
  void unsignedShaping();
  void truncate16_data();
  void truncate16();
  void floatShapingSmooths();
  void restart_data();
  void restart();
  void delayEndRestartAfterALightSwitch_data();
  void delayEndRestartAfterALightSwitch();
  void delayEndRestartAfterARingRestart_data();
  void delayEndRestartAfterARingRestart();
  void collectionAfterARestartSkipsThePointInTheMaking();
  void captureLists_data();
  void captureLists();
  void unknownFilterTypeMakesNoPoint();
  void handOver_data();
  void handOver();
  void handOverKeepsOrderAcrossABatch();
  void handOverOnGuiThreadCallsDirectly();

 private:
  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
  // The receive thread's side of the measurement's acquisition.
  LiveWriter& Writer() { return LiveTestAccess::Writer(measurement_->Live()); }
};

// The first point after the ring was reset: scaled by the filter type and
// its own smoothing base; it lands in slot 0 of both rings.
void TestLiveFilter::firstPoint_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QList<int>>("raw");
  QTest::addColumn<QList<float>>("stored");
  QTest::newRow("none") << 0 << QList<int>{1000, 2000, 3000} << QList<float>{100, 200, 300};
  QTest::newRow("unsigned shaping") << 1 << QList<int>{1000, 2000, 3000} << QList<float>{100, 200, 300};
  QTest::newRow("unsigned shaping truncates") << 1 << QList<int>{1005, 1, 65535}
                                              << QList<float>{100, 0, 6553};
  QTest::newRow("floating-point shaping") << 2 << QList<int>{3300, 3000, 6000}
                                          << QList<float>{10, 0, 100};
  QTest::newRow("floating-point shaping negative") << 2 << QList<int>{0, 1500, 65535}
                                                   << QList<float>{-100, -50, 2084.5f};
}

void TestLiveFilter::firstPoint() {
  QFETCH(int, type);
  QFETCH(QList<int>, raw);
  QFETCH(QList<float>, stored);
  SetFilter(*method_, type, 0.01);

  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(raw[0], raw[1], raw[2])));
  QCOMPARE(measurement_->Live().NewestSlot(), 0);
  QVERIFY(!measurement_->Live().PointRejected());
  for (int i = 0; i < 3; ++i) QCOMPARE(int(measurement_->Live().RawSample(i)), raw[i]);
  ExpectPoint(measurement_->Live().RingPoint(0), stored[0], stored[1], stored[2], "LiveRing");
  ExpectPoint(Writer().LastStoredPoint(), type == 0 ? 0 : stored[0], type == 0 ? 0 : stored[1],
              type == 0 ? 0 : stored[2], "LastStoredPoint");
}

// Unsigned shaping smooths twice per frame, truncating to 16 bits each time:
// LivePoint := U(U(base) * (1 - k) + LivePoint * k), applied two times.
void TestLiveFilter::unsignedShaping_data() {
  QTest::addColumn<double>("k");
  QTest::addColumn<int>("firstRaw");
  QTest::addColumn<int>("secondRaw");
  QTest::addColumn<float>("expected");
  // base 100, reading 300: once 200, twice 150.
  QTest::newRow("double step") << 0.5 << 1000 << 3000 << 150.0f;
  // base 100, reading 103.9: once U(101.95) = 101, twice U(100.5) = 100.
  QTest::newRow("truncation in each step") << 0.5 << 1000 << 1039 << 100.0f;
  // base 100, reading 200: once U(99 + 2) = 101, twice U(99 + 1.01) = 100.
  QTest::newRow("default coefficient") << 0.01 << 1000 << 2000 << 100.0f;
  QTest::newRow("k 1 takes the reading") << 1.0 << 1000 << 2345 << 234.0f;
}

void TestLiveFilter::unsignedShaping() {
  QFETCH(double, k);
  QFETCH(int, firstRaw);
  QFETCH(int, secondRaw);
  QFETCH(float, expected);
  SetFilter(*method_, 1, k);

  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(firstRaw, firstRaw, firstRaw)));
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(secondRaw, secondRaw, secondRaw)));
  QCOMPARE(measurement_->Live().NewestSlot(), 1);
  ExpectPoint(measurement_->Live().RingPoint(1), expected, expected, expected, "LiveRing");
  ExpectPoint(measurement_->Live().LivePoint(), expected, expected, expected, "LivePoint");
  ExpectPoint(Writer().LastStoredPoint(), expected, expected, expected, "LastStoredPoint");
}

void TestLiveFilter::truncate16_data() {
  QTest::addColumn<double>("x");
  QTest::addColumn<int>("expected");
  QTest::newRow("toward zero") << 101.99 << 101;
  QTest::newRow("largest") << 65535.9 << 65535;
  QTest::newRow("wraps") << 70000.0 << 4464;
  QTest::newRow("negative wraps") << -1.5 << 65535;
  QTest::newRow("not a number") << qQNaN() << 0;
  QTest::newRow("huge") << 1e300 << 0;
}

void TestLiveFilter::truncate16() {
  QFETCH(double, x);
  QFETCH(int, expected);
  QCOMPARE(int(LiveFilter::Truncate16(x)), expected);
}

// Floating-point shaping: the stored point is smoothed against the last
// stored point; LivePoint keeps the scaled reading.
void TestLiveFilter::floatShapingSmooths() {
  SetFilter(*method_, 2, 0.01);
  // 10.0, its own base; then 100.0, 0.0, 10.0.
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(3300, 3300, 3300)));
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(6000, 3000, 3300)));
  ExpectPoint(measurement_->Live().LivePoint(), 100, 0, 10, "LivePoint");
  ExpectPoint(measurement_->Live().SecondLivePoint(), 10.9f, 9.9f, 10, "SecondLivePoint");
  ExpectPoint(measurement_->Live().RingPoint(1), 10.9f, 9.9f, 10, "LiveRing");
  ExpectPoint(measurement_->Live().RingPoint(0), 10, 10, 10, "the smoothing base");
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(6000, 3000, 3300)));
  ExpectPoint(measurement_->Live().RingPoint(2), 10.9f * 0.99f + 1.0f, 9.9f * 0.99f, 10, "third point");
}

// A restart of the floating-point shaping (optical path switched) takes the
// scaled reading, or the mean of the last 50 ring points, on all three
// channels at once; the flags are cleared and the next frame is smoothed
// again.
void TestLiveFilter::restart_data() {
  QTest::addColumn<bool>("fromAverage");
  QTest::newRow("from the reading") << false;
  QTest::newRow("from the 50-point mean") << true;
}

void TestLiveFilter::restart() {
  QFETCH(bool, fromAverage);
  SetFilter(*method_, 2, 0.01);
  // Ten old points, then 50 points whose window wraps over the ring's end:
  // slots 1480..1499 and 0..29, newest in slot 29.
  Writer().ResetRing(LiveRingLength - 31);
  for (int n = 0; n < 10; ++n) Writer().Store(Point(1000, 1000, 1000));
  for (int n = 0; n < 50; ++n) {
    const Point p(float(n), float(2 * n), 100.0f);
    Writer().StoreShaped(p);
  }
  QCOMPARE(measurement_->Live().NewestSlot(), 29);

  measurement_->Live().RestartShaping(fromAverage);
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(3300, 3600, 4200)));  // 10, 20, 40
  QCOMPARE(measurement_->Live().ShapingRestartPending(), false);
  QCOMPARE(measurement_->Live().ShapingFromAveragePending(), false);
  QCOMPARE(measurement_->Live().NewestSlot(), 30);
  const Point restarted = fromAverage ? Point(24.5f, 49.0f, 100.0f) : Point(10, 20, 40);
  ExpectPoint(measurement_->Live().RingPoint(30), restarted.Get(0), restarted.Get(1), restarted.Get(2), "restarted");
  ExpectPoint(measurement_->Live().LivePoint(), 10, 20, 40, "LivePoint");

  // The next frame is smoothed against the restarted point.
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(3300, 3600, 4200)));
  for (int i = 0; i < 3; ++i) {
    const float want = restarted.Get(i) * 0.99f + measurement_->Live().LivePoint(i) * 0.01f;
    QVERIFY(qAbs(measurement_->Live().RingPoint(31).Get(i) - want) < 1e-3f);
  }
}

// The reading's restart from the mean at the end of its delay, after the
// light path went back from the reference light to the sample light (a
// restart from the point itself): the mean takes only the sample light's
// points stored since the switch, and with none (the instrument silent from
// the switch to the delay's end: a held-up line) the point itself.  The
// mean of the last 50 ring points took the reference light's level as the
// reading's baseline, and the reading came out hundreds of units high.
void TestLiveFilter::delayEndRestartAfterALightSwitch_data() {
  QTest::addColumn<int>("between");  // sample-light points between the switch and the delay's end
  QTest::newRow("none between") << 0;
  QTest::newRow("ten between") << 10;
  QTest::newRow("more than 50 between") << 80;
}

void TestLiveFilter::delayEndRestartAfterALightSwitch() {
  QFETCH(int, between);
  SetFilter(*method_, 2, 0.01);
  const LinkFrame sample = LiveFrame(3600, 3600, 3600);  // 20
  for (int n = 0; n < 60; ++n) Writer().StoreShaped(Point(420, 420, 420));
  measurement_->Live().RestartShaping();  // back to the sample light
  for (int n = 0; n < between; ++n) QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), sample));
  measurement_->Live().RestartShapingAt(0);  // the delay has ended
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), sample));
  QCOMPARE(measurement_->Live().ShapingRestartAt(), int64_t(-1));
  ExpectPoint(measurement_->Live().RingPoint(measurement_->Live().NewestSlot()), 20, 20, 20, "the reading's first point");
}

// A reconnect restarts the ring: the points stored before it are an earlier
// connection's (the instrument may have been switched off, its light path
// changed).  A reading's restart from the mean right after it takes only
// the points stored since, or the point itself when none came.
void TestLiveFilter::delayEndRestartAfterARingRestart() {
  QFETCH(int, between);
  SetFilter(*method_, 2, 0.01);
  const LinkFrame sample = LiveFrame(3600, 3600, 3600);  // 20
  for (int n = 0; n < 60; ++n) Writer().StoreShaped(Point(420, 420, 420));
  measurement_->Live().RestartRing();
  for (int n = 0; n < between; ++n) QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), sample));
  measurement_->Live().RestartShapingAt(0);  // the delay has ended
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), sample));
  ExpectPoint(measurement_->Live().RingPoint(measurement_->Live().NewestSlot()), 20, 20, 20, "the reading's first point");
}

void TestLiveFilter::delayEndRestartAfterARingRestart_data() { delayEndRestartAfterALightSwitch_data(); }

// The capture lists get the unsmoothed point of every frame, whatever the
// filter type; CaptureList not during a real-time scan.
// A scan switches the light path, asks for a fresh start of the smoothing
// and collects its baseline; the receive thread was making a point from the
// old smoothing state (still near the reference light's level) at that very
// moment and stores it after the collection began.  That point is not part
// of the baseline: every point taken starts afresh at the sample light's
// level.
void TestLiveFilter::collectionAfterARestartSkipsThePointInTheMaking() {
  SetFilter(*method_, 2, 0.01);
  measurement_->LinkUpQuery = [] { return true; };
  measurement_->Measuring = 1;
  measurement_->StopRequested = 0;
  const LinkFrame reference = LiveFrame(15600, 15600, 15600);  // 420
  const LinkFrame sample = LiveFrame(3030, 3030, 3030);        // 1
  measurement_->Live().RestartShaping();
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), reference);
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), sample);  // 0.01 of the way down from 420

  std::binary_semaphore made{0}, release{0};
  bool held = false;  // receive thread only
  LiveFilter::SetPointMadeHook([&] {
    if (held) return;
    held = true;
    made.release();
    release.acquire();
  });
  std::atomic<bool> stop{false};
  std::thread receive([&] {
    while (!stop.load()) {
      LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), sample);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  made.acquire();  // the point in the making has read its (cleared) restart flag
  measurement_->Live().RestartShaping();
  // Stored once the collection runs.
  QTimer::singleShot(0, [&] { release.release(); });
  TDoubleChannelDataList points;
  const bool collected = CollectPoints(*measurement_, points, 20);
  stop = true;
  receive.join();
  LiveFilter::SetPointMadeHook({});

  QVERIFY(collected);
  QCOMPARE(points.Count(), 20);
  for (int i = 0; i < points.Count(); ++i) ExpectPoint(*points.GetItems(i), 1, 1, 1, "baseline point");
}

void TestLiveFilter::captureLists_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("realTimeScan");
  QTest::addColumn<float>("expectedA");
  QTest::newRow("none") << 0 << false << 330.0f;
  QTest::newRow("unsigned shaping") << 1 << false << 330.0f;
  QTest::newRow("floating-point shaping") << 2 << false << 10.0f;
  QTest::newRow("during a real-time scan") << 2 << true << 10.0f;
}

void TestLiveFilter::captureLists() {
  QFETCH(int, type);
  QFETCH(bool, realTimeScan);
  QFETCH(float, expectedA);
  SetFilter(*method_, type, 0.5);
  // A base unlike the reading.
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(1000, 1000, 1000)));
  LiveAcquisition& live = measurement_->Live();
  for (CaptureList list : {CaptureList::Reading, CaptureList::ReferenceLight, CaptureList::SampleLight})
    live.StartCapture(list);
  if (realTimeScan) measurement_->Live().StartScan(false);
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(3300, 3300, 3300)));
  TDoubleChannelDataList reading, reference, sample;
  live.TakeCapture(CaptureList::Reading, reading);
  live.TakeCapture(CaptureList::ReferenceLight, reference);
  live.TakeCapture(CaptureList::SampleLight, sample);
  QCOMPARE(reading.Count(), realTimeScan ? 0 : 1);
  QCOMPARE(reference.Count(), 1);
  QCOMPARE(sample.Count(), 1);
  const float livePointA = live.LivePoint(0);
  if (type == 1) {
    // Under unsigned shaping the point itself is the smoothed one.
    QCOMPARE(reference.GetItems(0)->Get(0), livePointA);
  } else {
    QCOMPARE(reference.GetItems(0)->Get(0), expectedA);
  }
  QCOMPARE(sample.GetItems(0)->Get(0), livePointA);
  // A capture taken takes no more points.
  QVERIFY(LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(3300, 3300, 3300)));
  QCOMPARE(live.CaptureCount(CaptureList::ReferenceLight), 1);
  QVERIFY(!live.Capturing(CaptureList::ReferenceLight));
}

void TestLiveFilter::unknownFilterTypeMakesNoPoint() {
  SetFilter(*method_, 3, 0.01);
  measurement_->Live().StartCapture(CaptureList::Reading);
  QVERIFY(!LiveFilter::MakeLivePoint(*method_, *measurement_, Writer(), LiveFrame(1000, 1000, 1000)));
  QCOMPARE(measurement_->Live().NewestSlot(), -1);
  QVERIFY(measurement_->Live().PointRejected());
  QCOMPARE(measurement_->Live().CaptureCount(CaptureList::Reading), 0);
}

// Which live frames reach the sample page, and that they are drawn on the
// GUI thread by its drawing timer, which stops once nothing is left (the
// receive thread does not wait).
void TestLiveFilter::handOver_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("showLive");
  QTest::addColumn<int>("draws");
  QTest::newRow("reading shown") << 2 << "shown reading" << true << 1;
  QTest::newRow("reading shown, filter none") << 0 << "shown reading" << true << 1;
  QTest::newRow("measuring stopped") << 2 << "stopped" << true << 0;
  QTest::newRow("reading not shown yet") << 2 << "reading" << true << 0;
  QTest::newRow("no reading") << 2 << "idle" << true << 0;
  QTest::newRow("reading ended") << 2 << "ended" << true << 0;
  QTest::newRow("single-beam scan") << 2 << "single-beam scan" << true << 1;
  QTest::newRow("double-beam scan") << 2 << "double-beam scan" << true << 0;
  QTest::newRow("the beam switched to double during a scan") << 2 << "switched to double" << true << 0;
  QTest::newRow("a scan after a reading") << 2 << "scan after a reading" << true << 1;
  // The page decides what it draws; a scan counts every point.
  QTest::newRow("page not showing: handed over all the same") << 2 << "single-beam scan" << false << 1;
}

void TestLiveFilter::handOver() {
  QFETCH(int, type);
  QFETCH(QString, mode);
  QFETCH(bool, showLive);
  QFETCH(int, draws);

  SetFilter(*method_, type, 0.01);
  RecordingSink sink;
  sink.showLive = showLive;
  measurement_->Live().SetSink(&sink);
  LiveAcquisition& live = measurement_->Live();
  measurement_->Measuring = 1;
  const QStringList shown{"shown reading", "stopped", "ended", "scan after a reading"};
  if (shown.contains(mode) || mode == "reading") live.BeginReading();
  if (shown.contains(mode)) live.ShowReading();
  if (mode == "stopped") measurement_->StopMeasuring();
  if (mode == "ended") live.EndReading();
  if (mode == "scan after a reading") live.StartScan(false);
  if (mode == "single-beam scan" || mode == "switched to double") live.StartScan(false);
  if (mode == "double-beam scan") live.StartScan(true);
  if (mode == "switched to double") live.SetScanBeam(true);

  // The receive thread's side: it hands the point over and goes on.
  std::thread receive(
      [&] { LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(3300, 3600, 4200)); });
  receive.join();
  QCOMPARE(sink.calls.load(), 0);
  QTRY_VERIFY(!measurement_->Live().DrawingScheduled());

  QCOMPARE(int(sink.drawn.size()), draws);
  QCOMPARE(sink.batches, draws > 0 ? 1 : 0);
  for (QThread* t : sink.threads) QCOMPARE(t, QCoreApplication::instance()->thread());
  const Point expected = type == 0 ? Point(330, 360, 420) : Point(10, 20, 40);
  for (const Point& p : sink.drawn) ExpectPoint(p, expected.Get(0), expected.Get(1), expected.Get(2), "drawn");
}

// Points handed over while the GUI thread is busy wait in a queue: the next
// drawing draws them all in one batch, in the order received; a drawing the
// GUI thread asks for first (as after a reply) takes them, so none is drawn
// twice; a point of the GUI thread's own comes after the queued ones.
void TestLiveFilter::handOverKeepsOrderAcrossABatch() {
  SetFilter(*method_, 0, 0.01);
  RecordingSink sink;
  measurement_->Live().SetSink(&sink);
  measurement_->Measuring = 1;
  measurement_->Live().BeginReading();
  measurement_->Live().ShowReading();
  constexpr int kPoints = 40;
  std::thread receive([this] {
    for (int n = 0; n < kPoints; ++n)
      LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(1000 + 10 * n, 2000, 3000));
  });
  receive.join();
  QCOMPARE(sink.calls.load(), 0);
  measurement_->Live().DrawQueued();
  QCOMPARE(sink.calls.load(), kPoints);
  QCOMPARE(sink.batches, 1);
  QTRY_VERIFY(!measurement_->Live().DrawingScheduled());  // the drawing timer finds nothing left
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(5000, 2000, 3000));  // on the GUI thread
  QCOMPARE(sink.calls.load(), kPoints + 1);
  std::thread later(
      [this] { LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(6000, 2000, 3000)); });
  later.join();
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(7000, 2000, 3000));
  QCOMPARE(sink.calls.load(), kPoints + 3);

  std::vector<float> expected;
  for (int n = 0; n < kPoints; ++n) expected.push_back(100.0f + n);
  expected.insert(expected.end(), {500.0f, 600.0f, 700.0f});
  std::vector<float> drawn;
  for (const Point& p : sink.drawn) drawn.push_back(p.Get(0));
  QCOMPARE(drawn, expected);
}

// Handed over from the GUI thread itself (no receive thread), the routine
// runs at once instead of waiting for itself.
void TestLiveFilter::handOverOnGuiThreadCallsDirectly() {
  SetFilter(*method_, 2, 0.01);
  RecordingSink sink;
  measurement_->Live().SetSink(&sink);
  measurement_->Live().StartScan(false);
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(3300, 3300, 3300));
  QCOMPARE(sink.calls.load(), 1);
  measurement_->Live().SetSink(nullptr);
  LiveFilter::HandleLiveFrame(*method_, *measurement_, Writer(), LiveFrame(3300, 3300, 3300));
  QCOMPARE(sink.calls.load(), 1);
}

QTEST_MAIN(TestLiveFilter)
#include "tst_LiveFilter.moc"
