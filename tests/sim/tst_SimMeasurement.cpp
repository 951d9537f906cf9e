// A whole reading played against the simulator by hand: the needle, the
// volumes, the sample intake and the push give a peak in the live points
// whose area follows the concentration at the needle times the sample
// volume; carrier liquid, an unlisted vial and a stopped push give none;
// the same seed gives the same points.
#include <QElapsedTimer>
#include <QStringLiteral>
#include <QTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>

#include "../support/SimProcess.h"
#include "SimLine.h"


namespace {

constexpr double kScale = 0.1;
constexpr double kBaseline = 5.0;  // display units
constexpr double kGain = 40.0;     // display units per (concentration * mL)
constexpr double kWidthS = 1.0;    // the peak's area is height * width
constexpr double kNoise = 1.0;
constexpr double kPointS = 0.02;   // program seconds between live points
constexpr size_t kReadingPoints = 750;  // 15 s of live points
constexpr int kWaitMs = 10000;
// Area of pure noise over 750 points: sd sqrt(750) * 0.02 = 0.55.
constexpr double kAreaTolerance = 3.0;

int Millilitres(double ml) { return int(ml * 1000); }

SimLine::Frame Volumes(double first, double second, double sample) {
  const int a = Millilitres(first), b = Millilitres(second), c = Millilitres(sample);
  return SimLine::Command(99, {0, a >> 8, a & 0xFF, b >> 8, b & 0xFF, c >> 8, c & 0xFF});
}

// Area above the baseline per channel, display units * seconds.
std::array<double, 3> Area(const std::vector<SimLine::LivePoint>& points) {
  std::array<double, 3> area{0, 0, 0};
  for (const auto& p : points)
    for (int c = 0; c < 3; ++c) area[c] += (p.Shown(c) - kBaseline) * kPointS;
  return area;
}

bool Consecutive(const std::vector<SimLine::LivePoint>& points) {
  for (size_t i = 1; i < points.size(); ++i)
    if (uint16_t(points[i - 1].seq + 1) != points[i].seq) return false;
  return true;
}

}  // namespace

class TestSimMeasurement : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimProcess>(QStringLiteral(QELTO_SIM_PATH), kScale,
                                        QStringList{QStringLiteral("--stream-ms=20")});
    QVERIFY(sim_->Start());
    line_ = std::make_unique<SimLine>(sim_->PtyPath());
    QVERIFY(line_->Ok());
  }
  void init() {
    for (const QString& c :
         {QStringLiteral("clear"), QStringLiteral("stream on"), QStringLiteral("timing instant"),
          QStringLiteral("baseline %1").arg(kBaseline), QStringLiteral("gain %1").arg(kGain),
          QStringLiteral("width %1").arg(kWidthS), QStringLiteral("onset 5"),
          QStringLiteral("noise %1").arg(kNoise), QStringLiteral("response linear")})
      QVERIFY(sim_->Control(c));
    sim_->ClearLines();
  }
  void cleanupTestCase() {
    line_.reset();
    sim_.reset();
  }

  void peakFollowsTheVial_data();
  void peakFollowsTheVial();
  void curvedResponse_data();
  void curvedResponse();
  void sameSeedSamePoints();
  void stopDuringThePushGivesNoPeak();
  void heldUpStreamLeavesNoPointOut();
  void pushReadAfterAHoldUpStartsItsPeakThen();
  void readmeLinesPrintAPeak();
  void examplesFileLoads();

 private:
  // Sends `f` and waits for its reply.
  void Exchange(const SimLine::Frame& f, int timeoutMs = kWaitMs) {
    const int before = line_->CountReplies(f[2]);
    line_->Send(f);
    QVERIFY2(line_->WaitReply(f[2], before, timeoutMs), qPrintable(QStringLiteral("no reply to %1").arg(f[2])));
  }
  // Pushes and returns the next 15 s of live points.
  std::vector<SimLine::LivePoint> PushAndRead(size_t points = kReadingPoints) {
    const size_t from = line_->LiveCount();
    line_->Send(SimLine::Command(119));
    auto read = line_->Collect(from, points, kWaitMs + int(points));
    return read;
  }
  // `intake`, then the push and the next 15 s of points, all of them: a
  // machine too busy to run the simulator in time leaves points out, and
  // then the reading is taken again (three times at most).
  std::vector<SimLine::LivePoint> Reading(const std::function<void()>& intake) {
    std::vector<SimLine::LivePoint> points;
    for (int attempt = 0; attempt < 3; ++attempt) {
      intake();
      points = PushAndRead();
      if (points.size() == kReadingPoints && Consecutive(points)) break;
    }
    return points;
  }
  // Lines the simulator printed so far (everything before this call).
  QStringList Printed() {
    sim_->Control(QStringLiteral("stats"));
    return sim_->Lines();
  }
  // Stops the stream and waits until every point already sent was read.
  void StopStream() {
    QVERIFY(sim_->Control(QStringLiteral("stream off")));
    Exchange(SimLine::Command(38));
  }

  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<SimLine> line_;
};

// 68 -> 99 -> 117 -> 119 for a table of vials: the area is gain * width *
// concentration * sample volume on every channel; tray type 4 travels as 5;
// carrier liquid and an unlisted vial give 0.
void TestSimMeasurement::peakFollowsTheVial_data() {
  QTest::addColumn<QList<int>>("needle");  // 66: {position}; 68: {rack, type sent, position}
  QTest::addColumn<double>("volume");      // sample volume, mL
  QTest::addColumn<QList<double>>("amount");
  QTest::addColumn<QString>("expectLine");
  QTest::newRow("standard") << QList<int>{1, 1, 1} << 1.0 << QList<double>{1, 0.5, 0.2}
                            << "LIQUID step=sample needle=vial:1,1,1 conc=1,0.5,0.2 volume=1.000";
  QTest::newRow("strong standard") << QList<int>{1, 1, 4} << 1.0 << QList<double>{8, 4, 2}
                                   << "PEAK amount=8,4,2 height=320,160,80";
  QTest::newRow("auto-diluted: half the volume") << QList<int>{1, 1, 4} << 0.5
                                                  << QList<double>{4, 2, 1} << "";
  QTest::newRow("tray type 4 is sent as 5") << QList<int>{2, 5, 7} << 1.2
                                           << QList<double>{0, 3 * 1.2, 0.5 * 1.2}
                                           << "LIQUID step=sample needle=vial:2,4,7";
  QTest::newRow("vial not listed") << QList<int>{3, 1, 45} << 1.0 << QList<double>{0, 0, 0}
                                   << "NOSOLUTION rack=3 type=1 position=45";
  QTest::newRow("carrier liquid") << QList<int>{1} << 1.0 << QList<double>{0, 0, 0}
                                  << "LIQUID step=sample needle=carrier:1 conc=0,0,0";
}

void TestSimMeasurement::peakFollowsTheVial() {
  QFETCH(QList<int>, needle);
  QFETCH(double, volume);
  QFETCH(QList<double>, amount);
  QFETCH(QString, expectLine);
  for (const char* s : {"solution 1,1,1 1,0.5,0.2", "solution 1,1,4 8,4,2", "solution 2,4,7 0,3,0.5"})
    QVERIFY(sim_->Control(QString::fromLatin1(s)));

  const auto points = Reading([&] {
    if (needle.size() == 1) Exchange(SimLine::Command(66, {needle[0], 0, 0, 0, 0, 0, 0, 10}));
    else Exchange(SimLine::Command(68, {needle[0], needle[1], needle[2], 2, 0, 0, 0, 10}));
    Exchange(Volumes(1.0, 1.6, volume));
    Exchange(SimLine::Command(117, {0, 0, 0, 0, 0, 0, 0, 30}));
  });
  QCOMPARE(points.size(), kReadingPoints);
  QVERIFY(Consecutive(points));

  const auto area = Area(points);
  for (int c = 0; c < 3; ++c) {
    const double want = kGain * kWidthS * amount[c];
    QVERIFY2(std::abs(area[c] - want) < kAreaTolerance,
             qPrintable(QStringLiteral("channel %1: area %2, expected %3").arg(c).arg(area[c]).arg(want)));
  }
  if (!expectLine.isEmpty()) {
    const QStringList printed = Printed();
    bool found = false;
    for (const QString& l : printed) found = found || l.startsWith(expectLine);
    QVERIFY2(found, qPrintable(expectLine + " not in:\n" + printed.join('\n')));
  }
}

// Curved response: height = gain * amount * (1 - k * amount).
void TestSimMeasurement::curvedResponse_data() {
  QTest::addColumn<double>("k");
  QTest::addColumn<double>("amount");
  QTest::newRow("k 0.05, amount 10: half the linear height") << 0.05 << 10.0;
  QTest::newRow("k 0.05, amount 4") << 0.05 << 4.0;
  QTest::newRow("k 0.02, amount 6") << 0.02 << 6.0;
}

void TestSimMeasurement::curvedResponse() {
  QFETCH(double, k);
  QFETCH(double, amount);
  QVERIFY(sim_->Control(QStringLiteral("response curved %1").arg(k)));
  QVERIFY(sim_->Control(QStringLiteral("solution 1,2,9 %1,0,0").arg(amount)));
  const auto points = Reading([&] {
    Exchange(SimLine::Command(68, {1, 2, 9, 2}));
    Exchange(Volumes(1.0, 1.6, 1.0));
    Exchange(SimLine::Command(117));
  });
  QCOMPARE(points.size(), kReadingPoints);
  QVERIFY(Consecutive(points));
  const double want = kGain * kWidthS * amount * (1 - k * amount);
  const double area = Area(points)[0];
  QVERIFY2(std::abs(area - want) < kAreaTolerance,
           qPrintable(QStringLiteral("area %1, expected %2").arg(area).arg(want)));
}

// With the stream held while seeding and pushing, the points from the
// restart on are the same for the same seed, and others for another seed.
// The intake follows an intake with no needle move: the manual solution.
void TestSimMeasurement::sameSeedSamePoints() {
  QVERIFY(sim_->Control(QStringLiteral("noise 2")));
  QVERIFY(sim_->Control(QStringLiteral("manual 3,2,1")));
  Exchange(Volumes(1.0, 1.6, 1.0));
  auto run = [&](int seed) {
    std::vector<SimLine::LivePoint> points;
    StopStream();
    if (QTest::currentTestFailed()) return points;
    const size_t from = line_->LiveCount();
    sim_->Control(QStringLiteral("seed %1").arg(seed));
    Exchange(SimLine::Command(116));
    Exchange(SimLine::Command(117));
    Exchange(SimLine::Command(119));
    sim_->Control(QStringLiteral("stream on"));
    return line_->Collect(from, 600, kWaitMs);
  };
  // A machine too busy to run the simulator in time leaves points out;
  // such a run is taken again.
  auto wholeRun = [&](int seed) {
    std::vector<SimLine::LivePoint> points;
    for (int attempt = 0; attempt < 3; ++attempt) {
      points = run(seed);
      if (points.size() == 600 && Consecutive(points)) break;
    }
    return points;
  };
  const auto first = wholeRun(7);
  const auto second = wholeRun(7);
  const auto other = wholeRun(8);
  QCOMPARE(first.size(), size_t(600));
  QCOMPARE(second.size(), size_t(600));
  QCOMPARE(other.size(), size_t(600));
  int same = 0, differ = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    same += std::equal(first[i].raw, first[i].raw + 3, second[i].raw);
    differ += !std::equal(first[i].raw, first[i].raw + 3, other[i].raw);
  }
  QCOMPARE(same, 600);
  QVERIFY(differ > 500);
  // The peak of the manual solution is in those points.
  const auto area = Area(first);
  for (int c = 0; c < 3; ++c)
    QVERIFY2(std::abs(area[c] - kGain * (3 - c)) < 2 * kAreaTolerance,
             qPrintable(QStringLiteral("channel %1: area %2").arg(c).arg(area[c])));
  bool manual = false;
  for (const QString& l : Printed()) manual = manual || l.startsWith("LIQUID step=sample needle=manual conc=3,2,1");
  QVERIFY(manual);
}

// A simulator held up by a busy machine takes it that the instrument's time
// stood still with it: the stream goes on from where it stood, none of its
// points is left out, so a peak in them keeps its area.  The hold-up (0.4 s,
// 200 points at this scale) is far more than one burst of the stream.
void TestSimMeasurement::heldUpStreamLeavesNoPointOut() {
  const size_t running = line_->LiveCount();
  QVERIFY(line_->WaitFor([&] { return line_->LiveCount() > running; }, kWaitMs));
  const size_t from = line_->LiveCount();
  const qint64 pid = sim_->ProcessId();
  QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
  QThread::msleep(400);
  QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
  const auto points = line_->Collect(from, 400, kWaitMs);
  QCOMPARE(points.size(), size_t(400));
  QVERIFY(Consecutive(points));
}

// A push that reaches a simulator held up by a busy machine starts its peak
// `onset` after the moment it is read, in the stream as it goes on from
// where it stood: no point of the hold-up comes before it.  (Started at the
// count of points sent before the hold-up with the hold-up's points sent
// late, the peak came a whole hold-up early against the workstation's
// delay, which counts from the push, and fell partly before its reading
// window; with the hold-up's points sent late before it, the peak came a
// whole hold-up late against a workstation that took those points as the
// first of its reading, and fell partly after its window.)  The hold-up is
// 0.4 s, 200 points.
void TestSimMeasurement::pushReadAfterAHoldUpStartsItsPeakThen() {
  QVERIFY(sim_->Control(QStringLiteral("solution 1,1,4 8,4,2")));
  Exchange(SimLine::Command(68, {1, 1, 4, 2, 0, 0, 0, 10}));
  Exchange(Volumes(1.0, 1.6, 1.0));
  Exchange(SimLine::Command(117, {0, 0, 0, 0, 0, 0, 0, 30}));
  const size_t running = line_->LiveCount();
  QVERIFY(line_->WaitFor([&] { return line_->LiveCount() > running; }, kWaitMs));
  const qint64 pid = sim_->ProcessId();
  QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
  // Every point sent before the hold-up is read; the push waits on the line.
  size_t before = 0;
  QVERIFY(line_->WaitFor([&] {
    const size_t n = line_->LiveCount();
    QThread::msleep(50);
    return (before = line_->LiveCount()) == n;
  }, kWaitMs));
  const uint16_t lastBefore = line_->Live(before - 1).front().seq;
  line_->Send(SimLine::Command(119));
  QThread::msleep(400);
  QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
  const auto points = line_->Collect(before, 900, 2 * kWaitMs);
  QCOMPARE(points.size(), size_t(900));
  QVERIFY(Consecutive(points));
  int rise = -1;
  for (const auto& p : points)
    if (p.Shown(0) > kBaseline + 20) {
      rise = uint16_t(p.seq - lastBefore);
      break;
    }
  // 5 s (250 points) to the peak, and not the hold-up's 200 points more.
  QVERIFY2(rise >= 250 && rise < 450,
           qPrintable(QStringLiteral("the peak rose %1 points after the last point before the hold-up").arg(rise)));
}

// A stop right after the push: no peak in the next 22 s of points, no PEAK
// line and no end-of-push reply; the next push works again.
void TestSimMeasurement::stopDuringThePushGivesNoPeak() {
  QVERIFY(sim_->Control(QStringLiteral("timing plausible")));
  QVERIFY(sim_->Control(QStringLiteral("solution 1,1,2 5,5,5")));
  Exchange(SimLine::Command(68, {1, 1, 2, 2}));
  Exchange(Volumes(1.0, 1.6, 1.0));
  Exchange(SimLine::Command(117));
  const int pushReplies = line_->CountReplies(119);
  const size_t from = line_->LiveCount();
  line_->Send(SimLine::Command(119));
  line_->Send(SimLine::Command(0, {0, 1, 1, 1}));
  const auto points = line_->Collect(from, 1100, 2 * kWaitMs);
  QCOMPARE(points.size(), size_t(1100));
  const auto area = Area(points);
  for (int c = 0; c < 3; ++c)
    QVERIFY2(std::abs(area[c]) < kAreaTolerance, qPrintable(QString::number(area[c])));
  QCOMPARE(line_->CountReplies(119), pushReplies);
  const QStringList printed = Printed();
  QVERIFY(printed.contains(QStringLiteral("STOPPED steps=1 peak=1")));
  for (const QString& l : printed) QVERIFY2(!l.startsWith("PEAK"), qPrintable(l));

  // Sample the vial again and push: the peak and the end of the push come.
  const auto again = Reading([&] {
    Exchange(SimLine::Command(68, {1, 1, 2, 2}));
    Exchange(SimLine::Command(117));
  });
  QVERIFY(std::abs(Area(again)[0] - kGain * 5) < kAreaTolerance);
  QVERIFY(line_->WaitReply(119, pushReplies, 2 * kWaitMs));
}

// The lines of sim/README.md that make the simulator print a PEAK line.
void TestSimMeasurement::readmeLinesPrintAPeak() {
  for (const char* c : {"solution 1,1,3 2,1,0.5", "cmd 01 FF 44 01 01 03 02",
                        "cmd 01 FF 63 00 03 E8 06 40 03 E8", "cmd 01 FF 75", "cmd 01 FF 77"})
    QVERIFY(sim_->Control(QString::fromLatin1(c)));
  bool peak = false;
  QElapsedTimer timer;
  timer.start();
  while (!peak && timer.elapsed() < kWaitMs) {
    for (const QString& l : Printed()) peak = peak || l == "PEAK amount=2,1,0.5 height=80,40,20";
    if (!peak) QTest::qWait(20);
  }
  QVERIFY(peak);
}

// The example solutions file loads (a bad line would stop the simulator).
void TestSimMeasurement::examplesFileLoads() {
  SimProcess sim(QStringLiteral(QELTO_SIM_PATH), kScale,
                 {QStringLiteral("--no-stream"),
                  QStringLiteral("--solutions=" QELTO_SOURCE_DIR "/sim/examples/solutions.txt")});
  QVERIFY(sim.Start());
  SimProcess bad(QStringLiteral(QELTO_SIM_PATH), kScale,
                 {QStringLiteral("--no-stream"), QStringLiteral("--solutions=/nonexistent/solutions.txt")});
  QVERIFY(!bad.Start(2000));
}

QTEST_GUILESS_MAIN(TestSimMeasurement)
#include "tst_SimMeasurement.moc"
