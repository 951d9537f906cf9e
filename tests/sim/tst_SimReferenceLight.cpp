// The reference light as the workstation sees it: the simulator's live
// points go through the workstation's own live filter (floating-point
// shaping, k 0.01, restarted at the switch of the light path, as the
// workstation does).  Lit channels read inside 300..600; a dark channel
// reads its dark level; the optional drift moves the level.
#include <QStringLiteral>
#include <QTest>

#include <memory>
#include <optional>

#include "../support/SimProcess.h"
#include "SimLine.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "link/LiveFilter.h"
#include "support/LiveTestAccess.h"


namespace {

constexpr double kLightScale = 0.05;
constexpr double kLightBaseline = 5.0;
constexpr int kLightWaitMs = 10000;

LinkFrame ToLinkFrame(const SimLine::LivePoint& p) {
  LinkFrame f{0xFF, kStreamSource, 0, uint8_t(p.raw[0] >> 8), uint8_t(p.raw[0]), uint8_t(p.raw[1] >> 8),
              uint8_t(p.raw[1]), uint8_t(p.raw[2] >> 8), uint8_t(p.raw[2]), uint8_t(p.seq >> 8), uint8_t(p.seq)};
  f[11] = FrameChecksum(f.data());
  return f;
}

}  // namespace

class TestSimReferenceLight : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    sim_ = std::make_unique<SimProcess>(QStringLiteral(QELTO_SIM_PATH), kLightScale, QStringList{});
    QVERIFY(sim_->Start());
    for (const QString& c : {QStringLiteral("stream on"), QStringLiteral("noise 0.5"),
                             QStringLiteral("baseline %1").arg(kLightBaseline)})
      QVERIFY(sim_->Control(c));
    line_ = std::make_unique<SimLine>(sim_->PtyPath());
    QVERIFY(line_->Ok());
  }
  void cleanupTestCase() {
    line_.reset();
    sim_.reset();
  }
  // Fresh live state per case, filtered as the workstation does.
  void init() {
    method_.emplace();
    measurement_.emplace();
    method_->FilterParams.FilterType = 2;
    method_->FilterParams.Filter = 0.01;
  }
  void cleanup() {
    measurement_.reset();
    method_.reset();
  }

  void referenceLevels_data();
  void referenceLevels();
  void drift();
  void referenceProfile();

 private:
  // Sends the command; then filters `points` live points from its reply on
  // as the workstation does and returns the point it shows last.
  DOUBLE_CHANNEL_DATA_STRUCT ShownAfter(const SimLine::Frame& f, size_t points) {
    const int before = line_->CountReplies(f[2]);
    line_->Send(f);
    SimLine::ReplyFrame reply{};
    if (!line_->WaitReply(f[2], before, kLightWaitMs, &reply)) return {};
    const auto live = line_->Collect(reply.liveBefore, points, kLightWaitMs);
    if (live.size() != points) return {};
    measurement_->Live().RestartShaping();
    LiveWriter& writer = LiveTestAccess::Writer(measurement_->Live());
    for (const auto& p : live) LiveFilter::MakeLivePoint(*method_, *measurement_, writer, ToLinkFrame(p));
    return measurement_->Live().SecondLivePoint();
  }

  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<SimLine> line_;
};

// Each row changes lamps or light path and says which channels are lit
// afterwards (the others show the baseline).
void TestSimReferenceLight::referenceLevels_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QList<int>>("data");
  QTest::addColumn<QList<bool>>("lit");
  QTest::newRow("reference light, lamps lit") << 178 << QList<int>{0, 1, 0, 0, 0, 0, 0, 8}
                                              << QList<bool>{true, true, true};
  QTest::newRow("channel B current 0") << 2 << QList<int>{60, 30, 0, 0, 60, 30}
                                       << QList<bool>{true, false, true};
  QTest::newRow("lamps off") << 19 << QList<int>{0} << QList<bool>{false, false, false};
  QTest::newRow("lamps on again") << 19 << QList<int>{1} << QList<bool>{true, false, true};
  QTest::newRow("currents back") << 2 << QList<int>{60, 30, 60, 30, 60, 30}
                                 << QList<bool>{true, true, true};
}

void TestSimReferenceLight::referenceLevels() {
  QFETCH(int, command);
  QFETCH(QList<int>, data);
  QFETCH(QList<bool>, lit);
  const auto shown = ShownAfter(SimLine::CommandOf(command, data), 300);
  for (int c = 0; c < 3; ++c) {
    const double v = shown.Get(c);
    if (lit[c])
      QVERIFY2(v >= 300 && v <= 600, qPrintable(QStringLiteral("channel %1 shows %2").arg(c).arg(v)));
    else
      QVERIFY2(qAbs(v - kLightBaseline) < 1.0, qPrintable(QStringLiteral("channel %1 dark shows %2").arg(c).arg(v)));
  }
}

// 30 units a minute: 12 s of points later the level is 6 units higher.
void TestSimReferenceLight::drift() {
  QVERIFY(sim_->Control(QStringLiteral("ref-drift 30")));
  QVERIFY(sim_->Control(QStringLiteral("noise 0")));
  const auto first = ShownAfter(SimLine::Command(178, {0, 0, 0, 0, 0, 0, 0, 8}), 10);
  QVERIFY(qAbs(first.Get(0) - kLightBaseline) < 1.0);  // sample light
  const int before = line_->CountReplies(178);
  line_->Send(SimLine::Command(178, {0, 1, 0, 0, 0, 0, 0, 8}));
  SimLine::ReplyFrame reply{};
  QVERIFY(line_->WaitReply(178, before, kLightWaitMs, &reply));
  // Every point after the reply shows the reference light.
  const auto live = line_->Collect(reply.liveBefore, 501, kLightWaitMs);
  QCOMPARE(live.size(), size_t(501));
  // Points a busy machine left out still count (their sequence numbers).
  const int points = uint16_t(live[500].seq - live[0].seq);
  const double rise = live[500].Shown(0) - live[0].Shown(0);
  QVERIFY2(qAbs(rise - 30.0 * points * 0.02 / 60) < 0.2, qPrintable(QString::number(rise)));
  QVERIFY(sim_->Control(QStringLiteral("ref-drift 0")));
}

// With a profile, channel A's reference level follows its motor (177):
// the peak at step 300, 40 units above the base, gone 200 steps either
// side; channels B and C keep their levels.
void TestSimReferenceLight::referenceProfile() {
  QVERIFY(sim_->Control(QStringLiteral("noise 0")));
  QVERIFY(!sim_->Control(QStringLiteral("ref-profile 4:250,290,300,200")));
  QVERIFY(!sim_->Control(QStringLiteral("ref-profile 1:250,290,300,0")));
  QVERIFY(sim_->Control(QStringLiteral("ref-profile 1:250,290,300,200")));
  ShownAfter(SimLine::Command(178, {0, 1, 0, 0, 0, 0, 0, 8}), 1);
  struct Move {
    int direction, steps;
    double level;
  };
  const Move moves[] = {{1, 0, 250}, {1, 100, 250}, {1, 150, 280}, {1, 50, 290},
                        {1, 100, 270}, {0, 150, 280}, {1, 400, 250}};
  for (const Move& m : moves) {
    const int before = line_->CountReplies(177);
    line_->Send(SimLine::Command(177, {1, m.direction, m.steps >> 8, m.steps & 0xFF, 0, 0, 0, 5}));
    SimLine::ReplyFrame reply{};
    QVERIFY(line_->WaitReply(177, before, kLightWaitMs, &reply));
    const auto live = line_->Collect(reply.liveBefore, 2, kLightWaitMs);
    QCOMPARE(live.size(), size_t(2));
    QVERIFY2(qAbs(live[1].Shown(0) - m.level) < 0.1, qPrintable(QString::number(live[1].Shown(0))));
    QVERIFY(live[1].Shown(1) >= 300 && live[1].Shown(1) <= 600);
  }
  QVERIFY(sim_->Control(QStringLiteral("ref-profile off")));
  const auto after = ShownAfter(SimLine::Command(177, {1, 1, 0, 0, 0, 0, 0, 5}), 1);
  QVERIFY(after.Get(0) >= 300 && after.Get(0) <= 600);
}

QTEST_GUILESS_MAIN(TestSimReferenceLight)
#include "tst_SimReferenceLight.moc"
