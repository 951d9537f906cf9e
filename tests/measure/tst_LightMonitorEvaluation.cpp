// The light monitor's numerics fed with synthetic phase windows: the phase
// sequence from the empty first window to stability and the rows of a
// scan, and the single rules at their band edges.
#include <QTest>
#include <optional>
#include <cmath>
#include <functional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/LightMonitorEvaluation.h"
#include "support/FreshState.h"

using namespace LightMonitor;

namespace {

TDoubleChannelDataList Window(int n, float a, float b, float c) {
  TDoubleChannelDataList w;
  for (int i = 0; i < n; ++i) w.Add(DOUBLE_CHANNEL_DATA_STRUCT(a, b, c));
  return w;
}

// The monitor's phase sequence without thread and link: odd phases are
// sample evaluations, even ones reference evaluations, each followed (after
// a sample evaluation) by the row step.  Stops when the rows are complete or
// after `maxPhases`.
struct PhaseRun {
  Method& method;
  Session& session;
  PhaseRun(Method& m, Session& s) : method(m), session(s) {}
  Levels levels;
  int mask = 7;
  int scanTime = 1800;
  int interval = 30;
  int rows = 0;
  int phases = 0;
  std::vector<int> rowPhases;  // phase count of each row
  std::vector<LevelPoint> points;
  std::function<TDoubleChannelDataList(int phase)> sampleWindow = [](int) { return Window(650, 1, 1, 1); };
  std::function<TDoubleChannelDataList(int phase)> referenceWindow = [](int) { return Window(650, 400, 400, 400); };

  void Run(int maxPhases) {
    int count = 0;
    for (phases = 1; phases <= maxPhases; ++phases) {
      const int c = ++count;
      if (c % 2 == 0) {
        TDoubleChannelDataList w = referenceWindow(phases);
        EvaluateReference(method, session, levels, c, w);
        continue;
      }
      TDoubleChannelDataList w = phases == 1 ? TDoubleChannelDataList() : sampleWindow(phases);
      const SampleOutcome out = EvaluateSample(levels, c, w, mask);
      count = out.PhaseCount;
      points.insert(points.end(), out.Points.begin(), out.Points.end());
      if (RowDue(count, levels.Stable, interval)) {
        ++rows;
        rowPhases.push_back(phases);
        if (rows == ScanRows(scanTime, interval)) return;
      }
    }
  }
};

}  // namespace

class tst_LightMonitorEvaluation : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }
  void phaseSequenceToStability() {
    method_->MeasureParams.ReadType = 1;  // reference signal: the height
    PhaseRun run(*method_, *session_);
    run.mask = 3;
    run.Run(1);
    // The first phase has no captured points: every level is 0.
    for (double level : run.levels.SampleLevel) QCOMPARE(level, 0.0);
    PhaseRun two(*method_, *session_);
    two.Run(2);
    QCOMPARE(two.levels.InitialReference[0], 400.0);

    PhaseRun full(*method_, *session_);
    full.mask = 3;
    full.Run(5);
    // c = 3 took the baseline (650 points of 1.0 over 0.02 s: 13); c = 5
    // brought stability, its first level points at x = 0.
    QVERIFY(full.levels.Stable);
    QCOMPARE(full.levels.BaselineLevel[0], 13.0);
    QCOMPARE(int(full.points.size()), 2);
    QCOMPARE(full.points[0].X, 0.0);
    QCOMPARE(full.rowPhases, std::vector<int>{5});
  }

  void stabilityAveragesAndLaterChannelsTakeTheEarlyRule() {
    // Only A is in the mask: stability comes at A, so B and C are corrected
    // by the rule of c <= 3 (reference ratio only) in the same evaluation.
    Levels s;
    for (int ch = 0; ch < 3; ++ch) {
      s.SampleLevel[ch] = 130;  // becomes the previous level
      s.BaselineLevel[ch] = 130;
      s.LastReference[ch] = 100;
    }
    s.CurrentReference[0] = s.InitialReference[0] = 100;
    s.InitialReference[1] = 100;
    s.CurrentReference[1] = 110;
    TDoubleChannelDataList w = Window(650, 10, 20, 30);  // levels 130, 260, 390
    const SampleOutcome out = EvaluateSample(s, 5, w, 1);
    QVERIFY(out.BecameStable);
    QCOMPARE(out.PhaseCount, 3);
    // A: the candidate is the level itself, pulled by the stable-level nudge
    // (stable level 0), then averaged with the previous level.
    const double a = (130 / 1.001 + 130) / 2;
    QVERIFY(qFuzzyCompare(s.SampleLevel[0], a));
    QVERIFY(qFuzzyCompare(s.StableLevel[0], a));
    // B: averaged first, then level x initial / current reference, no nudges.
    QVERIFY(qFuzzyCompare(s.SampleLevel[1], (260.0 + 130) / 2 * 100 / 110));
    // C: no references, the averaged level as it is.
    QVERIFY(qFuzzyCompare(s.SampleLevel[2], (390.0 + 130) / 2));
    QCOMPARE(int(s.LevelHistory.size()), 3);
    QCOMPARE(int(out.Points.size()), 1);
    QCOMPARE(out.Points[0].Channel, 0);
    QCOMPARE(out.Points[0].X, 0.0);
    QVERIFY(out.SetAxes);
    QVERIFY(qFuzzyCompare(out.Axes[0].Minimum, a * 0.98));
    QVERIFY(out.Axes[0].SetFormat);
  }

  void rowsOfAScan_data() {
    QTest::addColumn<int>("scanTime");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("phasesBetweenRows");
    QTest::newRow("1800/30") << 1800 << 30 << 61 << 2;
    QTest::newRow("300/60") << 300 << 60 << 6 << 4;
    QTest::newRow("60/30") << 60 << 30 << 3 << 2;
  }
  void rowsOfAScan() {
    QFETCH(int, scanTime);
    QFETCH(int, interval);
    QFETCH(int, rows);
    QFETCH(int, phasesBetweenRows);
    PhaseRun run(*method_, *session_);
    run.scanTime = scanTime;
    run.interval = interval;
    run.Run(10000);
    QCOMPARE(run.rows, rows);
    QCOMPARE(run.rowPhases.front(), 5);
    for (size_t i = 1; i < run.rowPhases.size(); ++i)
      QCOMPARE(run.rowPhases[i] - run.rowPhases[i - 1], phasesBetweenRows);
    QCOMPARE(GaugePosition(run.rows - 1, scanTime, interval), kGaugeMaximum);
  }

  void aChannelStuckAtZeroIsNeverStable() {
    PhaseRun run(*method_, *session_);
    run.mask = 3;
    run.sampleWindow = [](int) { return Window(650, 1, 0, 1); };
    run.Run(40);
    QVERIFY(!run.levels.Stable);
    QCOMPARE(run.rows, 0);
    QVERIFY(run.points.empty());
  }

  void stabilityBandEdges_data() {
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("steady");
    QTest::newRow("0.998") << 0.998 << false;
    QTest::newRow("1.002") << 1.002 << false;
    QTest::newRow("0.9981") << 0.9981 << true;
    QTest::newRow("1.0019") << 1.0019 << true;
  }
  void stabilityBandEdges() {
    QFETCH(double, ratio);
    QFETCH(bool, steady);
    Levels s;
    s.PreviousSampleLevel[0] = 1;
    s.SampleLevel[0] = ratio;
    QCOMPARE(TestStability(s, 1), steady);
  }

  void baselineBandEdges_data() {
    QTest::addColumn<float>("level");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.95") << 95.0f << false;
    QTest::newRow("1.05") << 105.0f << false;
    QTest::newRow("0.96") << 96.0f << true;
    QTest::newRow("1.04") << 104.0f << true;
  }
  void baselineBandEdges() {
    QFETCH(float, level);
    QFETCH(bool, accepted);
    Levels s;
    s.Stable = true;
    for (int ch = 0; ch < 3; ++ch) s.BaselineLevel[ch] = 100;
    // 50 points of x over 0.02 s each: the level is x.
    TDoubleChannelDataList w = Window(50, level, level, level);
    EvaluateSample(s, 7, w, 7);
    QCOMPARE(s.BaselineHistory[0].size(), size_t(accepted ? 1 : 0));
    if (accepted) QCOMPARE(s.BaselineLevel[0], double(level));
  }

  void referenceStepBand_data() {
    QTest::addColumn<double>("current");
    QTest::addColumn<bool>("candidates");
    QTest::newRow("0.9") << 90.0 << false;
    QTest::newRow("1.1") << 110.0 << false;
    QTest::newRow("0.91") << 91.0 << true;
    QTest::newRow("1.09") << 109.0 << true;
  }
  void referenceStepBand() {
    QFETCH(double, current);
    QFETCH(bool, candidates);
    // Level 100, baseline 105, no drift (initial = current): the candidates
    // reach the baseline through 100 x 1.05; the plain correction keeps 100
    // and only the nudges move it.
    Levels s;
    s.SampleLevel[0] = 100;
    s.BaselineLevel[0] = 105;
    s.StableLevel[0] = 1e9;
    s.CurrentReference[0] = s.InitialReference[0] = current;
    s.LastReference[0] = 100;
    const double trend[3] = {0, 0, 0};
    CorrectChannel(s, 5, 0, trend);
    const double expected = candidates ? 105 * 1.001 : 100 * 1.002 * 1.001;
    QVERIFY2(qFuzzyCompare(s.SampleLevel[0], expected), qPrintable(QString::number(s.SampleLevel[0], 'g', 12)));
  }

  void nudges() {
    const double trend[3] = {0, 0, 0};
    // While the stable level is 0 every corrected level is divided by 1.001.
    Levels s;
    s.SampleLevel[0] = 100;
    s.BaselineLevel[0] = 100;
    s.CurrentReference[0] = s.InitialReference[0] = s.LastReference[0] = 100;
    CorrectChannel(s, 5, 0, trend);
    QVERIFY(qFuzzyCompare(s.SampleLevel[0], 100 / 1.001));
    // Just above the baseline: dividing by 1.002 would end farther below it
    // than the level is above, so the baseline nudge is dropped; the stable
    // nudge would pass the stable level and is dropped too.
    Levels o;
    o.SampleLevel[0] = 100.05;
    o.BaselineLevel[0] = 100;
    o.StableLevel[0] = 100.05;
    o.HalfSlope[0] = 1;  // a steep window: the plain correction (none here)
    CorrectChannel(o, 5, 0, trend);
    QCOMPARE(o.SampleLevel[0], 100.05);
  }

  void trendPicksTheSideAgainstIt_data() {
    QTest::addColumn<double>("trend");
    QTest::addColumn<double>("baseline");
    QTest::addColumn<double>("expected");
    // Level 100 below the baseline: the candidates are 100 x factors (101,
    // 102 around the baseline); the one chosen is then nudged toward the
    // baseline (x 1.002 or / 1.002) and toward the stable level 101 (/ 1.001).
    QTest::newRow("rising: below the baseline") << 1.0 << 101.6 << 101 * 1.002 / 1.001;
    QTest::newRow("flat: nearest") << 0.0 << 101.6 << 102 / 1.002 / 1.001;
    QTest::newRow("flat: nearest, other side") << 0.0 << 101.4 << 101 * 1.002 / 1.001;
    QTest::newRow("falling: above the baseline") << -1.0 << 101.4 << 102 / 1.002 / 1.001;
  }
  void trendPicksTheSideAgainstIt() {
    QFETCH(double, trend);
    QFETCH(double, baseline);
    QFETCH(double, expected);
    Levels s;
    s.SampleLevel[0] = 100;
    s.BaselineLevel[0] = baseline;
    s.StableLevel[0] = 101;
    s.CurrentReference[0] = s.InitialReference[0] = s.LastReference[0] = 100;
    const double t[3] = {trend, 0, 0};
    CorrectChannel(s, 11, 0, t);
    QVERIFY2(qFuzzyCompare(s.SampleLevel[0], expected), qPrintable(QString::number(s.SampleLevel[0], 'g', 12)));
  }

  void windowCutAndHalves() {
    // 651 points: the oldest (an outlier) is cut before both fits.
    TDoubleChannelDataList w = Window(651, 1, 1, 1);
    w.GetItems(0)->Set(0, 5000.0f);
    KeepNewest(w);
    QCOMPARE(w.Count(), 650);
    double level[3], half[3];
    WindowLevels(w, level, half);
    QCOMPARE(level[0], 13.0);

    // 649 points: the second half is points 324..647; the newest is left out.
    TDoubleChannelDataList odd = Window(649, 1, 1, 1);
    odd.GetLast()->Set(0, 5000.0f);
    WindowLevels(odd, level, half);
    QVERIFY(half[0] < 1e-6);
    TDoubleChannelDataList even = Window(650, 1, 1, 1);
    even.GetLast()->Set(0, 5000.0f);
    WindowLevels(even, level, half);
    QVERIFY(half[0] >= kFlatSlope);
    // A steep window: the plain sum of the points x 0.02.
    QVERIFY(qFuzzyCompare(level[0], std::round((649 + 5000.0) * 0.02 * 100) / 100));

    // Fewer than two points: level 0.
    TDoubleChannelDataList one = Window(1, 7, 7, 7);
    WindowLevels(one, level, half);
    QCOMPARE(level[0], 0.0);
  }

  void axesAndRowCells() {
    const LevelAxis at = AxisForLevel(0.001);
    QVERIFY(at.SetFormat);
    QVERIFY(qFuzzyCompare(at.Minimum, 0.00098));
    const LevelAxis below = AxisForLevel(0.000999);
    QVERIFY(!below.SetFormat);
    QCOMPARE(below.Minimum, -0.02);
    QCOMPARE(below.Maximum, 0.02);

    const double level[3] = {1.234, 2.345, 3.456};
    QCOMPARE(RowCells(0, level, 3), (QStringList{"1", "1.23", "2.35"}));
    QCOMPARE(RowCells(4, level, 5), (QStringList{"5", "2.35", "3.46"}));
    QCOMPARE(RowCells(0, level, 7), QStringList{"1"});
    // Intervals below 30 never give a row; the scan of one interval two.
    QVERIFY(!RowDue(3, true, 0));
    QVERIFY(!RowDue(3, true, 29));
    QCOMPARE(ScanRows(30, 30), 2);
    QCOMPARE(GaugePosition(5, 30, 0), 0);
  }
};

QTEST_GUILESS_MAIN(tst_LightMonitorEvaluation)
#include "tst_LightMonitorEvaluation.moc"
