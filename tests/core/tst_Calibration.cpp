// Calibration curves, their equation texts, the unit factor, and the upkeep
// of the standards list and the lookups over the sample lists.
#include <optional>
#include <QStringLiteral>
#include <QTest>

#include <vector>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/IStdPage.h"
#include "core/StdListKeeper.h"

namespace {

// Records what the calibration does to the standards page.
class FakeStdPage : public IStdPage {
 public:
  // A drawn curve point: x is the concentration on the bottom axis, y the signal on the left axis.
  struct Point {
    double x, y;
  };
  // What one channel's chart was told. The page keeps three of these and uses the channel number
  // as an unchecked index, so it must be 0 to 2.
  struct Frame {
    // The -1 here and in the bottom range marks a value that was not set yet.
    int equationIndex = -1;
    double bottomMin = -1, bottomMax = -1;
    double leftMin = 0, leftMax = 100;  // the range the axis had before
    // Set only by SetLeftAxisRange, so a test can tell an untouched axis from one that was set to
    // the same range again.
    bool axesSet = false;
    std::vector<int> standardRows;
    std::vector<Point> curve;
    QString r2, equation;
  };
  Frame frame[3];
  int clears = 0;

  // Empties what is drawn but leaves the axis ranges and the equation index, so a test can see
  // whether a fit without standards keeps the old axes.
  void ClearCurves() override {
    ++clears;
    for (auto& f : frame) {
      f.standardRows.clear();
      f.curve.clear();
      f.r2.clear();
      f.equation.clear();
    }
  }
  void SetEquationIndex(int ch, int index) override { frame[ch].equationIndex = index; }
  void SetBottomAxisRange(int ch, double lo, double hi) override {
    frame[ch].bottomMin = lo;
    frame[ch].bottomMax = hi;
  }
  void SetLeftAxisRange(int ch, double lo, double hi) override {
    frame[ch].leftMin = lo;
    frame[ch].leftMax = hi;
    frame[ch].axesSet = true;
  }
  // Gives back the last range set, or 0 to 100 before that, so drawing code that asks for the axis
  // gets the range it has just set.
  double LeftAxisMinimum(int ch) const override { return frame[ch].leftMin; }
  double LeftAxisMaximum(int ch) const override { return frame[ch].leftMax; }
  // Keeps only the standard's row index and drops its coordinates. The tests check which standards
  // have a point, not where it lies.
  void AddStandardPoint(int ch, int index, double, double) override {
    frame[ch].standardRows.push_back(index);
  }
  void AddCurvePoint(int ch, double x, double y) override { frame[ch].curve.push_back({x, y}); }
  void SetCorrelationText(int ch, const QString& text) override { frame[ch].r2 = text; }
  void SetEquationText(int ch, const QString& text) override { frame[ch].equation = text; }
};

// A sample with the same signal and concentration on all three channels. Tests pass -1 as the
// sequence number where it does not matter or is to be assigned later.
SAMPLE_PARAMS Row(int seqNo, float ifA = 0, float concA = 0) {
  SAMPLE_PARAMS s;
  s.SeqNo = seqNo;
  for (int ch = 0; ch < 3; ++ch) {
    s.IF[ch] = ifA;
    s.Conc[ch] = concA;
  }
  return s;
}

// Standards with the same signal and concentration on channels A and B;
// channel C has signal 0 everywhere.
void AddStandard(Measurement& m, float signal, float conc, bool excluded = false) {
  SAMPLE_PARAMS s = Row(-1, signal, conc);
  // Equal signals have no slope, so channel C is the degenerate case in each test that uses this
  // helper.
  s.IF[2] = 0;
  m.StdList.Add(s);
  // The two lists run in parallel by index: every standard needs its flag at the same place, where
  // 1 leaves it out of the fit. Adding to one list alone would shift the flags against the
  // standards.
  m.StdDeleteList.Add(SAMPLE_DOFIT(excluded ? 1 : 0));
}

// The channels get one, two and three times the concentration, so values copied to the wrong
// channel show up. Area and disk are fixed numbers that the tests look for later.
CONC_PARAMS ConcRow(double conc, uint16_t cup) {
  CONC_PARAMS row;
  row.Area = 2;
  row.Disk = 3;
  row.Cup = cup;
  row.Conc[0] = conc;
  row.Conc[1] = conc * 2;
  row.Conc[2] = conc * 3;
  return row;
}

// Coefficients are given from the constant upwards, so k[i] belongs to the i-th power of the
// signal. All ten places are written, which leaves nothing over from an earlier curve.
void SetCurve(Method& method, int ch, int type, std::vector<double> k) {
  method.CurveType[ch] = type;
  for (int i = 0; i < 10; ++i) method.CurveCoef[ch][i] = i < int(k.size()) ? k[size_t(i)] : 0.0;
}

}  // namespace

// Each test fills method_ and measurement_, calls the calibration function and reads the results
// back from them. Tests that look at the drawing also call Show before the fit, because the page
// is drawn from the signal the fit sends.
class CalibrationTest : public QObject {
  Q_OBJECT
 private slots:
  // Fresh state per case: no standards, straight lines without coefficients.
  void init() {
    // QTest calls init before every test function and every data row, and emplace destroys the old
    // object and builds a new one.
    method_.emplace();
    measurement_.emplace();
  }
  void cleanup() {
    // Runs after failed tests too. The connected lambda refers to a page that was local to the
    // test and is gone by now, so the link is cut before anything else. Tests that connected
    // nothing leave an empty connection, and disconnecting that does nothing.
    QObject::disconnect(drawing_);
    measurement_.reset();
    method_.reset();
  }

  void workedExample_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("type 1") << 1 << "k1=0.1000  k0=-0.5000  ";
    // Type 0 is the same line solved for the signal: C = 0.1*IF - 0.5 becomes IF = 10*C + 5.
    QTest::newRow("type 0 shows IF over C") << 0 << "IF=10.0000*C+5.0000";
  }
  void workedExample() {
    QFETCH(int, type);
    QFETCH(QString, text);
    // The three points lie exactly on C = 0.1*IF - 0.5, so the coefficients are known and the
    // correlation is 1.
    AddStandard(*measurement_, 15, 1);
    AddStandard(*measurement_, 25, 2);
    AddStandard(*measurement_, 35, 3);
    for (int ch = 0; ch < 3; ++ch) method_->CurveType[ch] = type;
    FitCalibration(*method_, *measurement_);
    QCOMPARE(method_->CurveFitted, uint8_t{1});
    QVERIFY(qFuzzyCompare(method_->CurveCoef[0][0], -0.5));
    QVERIFY(qFuzzyCompare(method_->CurveCoef[0][1], 0.1));
    QCOMPARE(method_->CurveCoef[0][2], 0.0);
    QVERIFY(qFuzzyCompare(method_->CurveCorrelation[0], 1.0));
    // The curve takes a signal and gives a concentration: 0.1 * 45 - 0.5 = 4.
    QVERIFY(qFuzzyCompare(EvalCurve(*method_, 0, 45), 4.0));
    QCOMPARE(CurveEquationText(*method_, 0), text);
    QCOMPARE(CurveEquationText(*method_, 1), text);
    // Channel C: all signals equal, so no curve.
    QCOMPARE(method_->CurveCoef[2][1], 0.0);
    // A channel without a curve reports correlation 0, so it cannot pass for a perfect fit.
    QCOMPARE(method_->CurveCorrelation[2], 0.0);
  }

  void quadraticFit() {
    // The points lie on C = 1 + 2*x*x. The check at 5, outside the fitted range of 1 to 4, expects
    // 51 and would show even a small error in the top coefficient.
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) AddStandard(*measurement_, x, 1 + 2 * x * x);
    method_->CurveType[0] = 2;
    FitCalibration(*method_, *measurement_);
    QVERIFY(qFuzzyCompare(EvalCurve(*method_, 0, 5), 51.0));
    QVERIFY(qFuzzyCompare(method_->CurveCorrelation[0], 1.0));
  }

  // More terms than distinct included signals has no unique curve: the fit
  // is degenerate (coefficients 0, r 0, no curve, no equation), where it
  // used to give coefficients near 1e16 and r = 1. A sound fit still fits.
  void underdeterminedFits_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<std::vector<double>>("readings");  // 0 = not measured
    QTest::addColumn<bool>("fits");
    // A quadratic has three coefficients, so two different signals do not settle it. A cubic needs
    // four.
    QTest::newRow("quadratic, 2 standards") << 2 << std::vector<double>{10, 20} << false;
    QTest::newRow("cubic, 3 standards") << 3 << std::vector<double>{10, 20, 35} << false;
    // There are six standards, but the five unmeasured ones all read 0. That makes two distinct
    // signals, still one short, so counting the standards would not be enough.
    QTest::newRow("quadratic, 1 of 6 measured") << 2 << std::vector<double>{12.5, 0, 0, 0, 0, 0} << false;
    QTest::newRow("quadratic, 3 standards") << 2 << std::vector<double>{10, 20, 35} << true;
  }
  void underdeterminedFits() {
    QFETCH(int, type);
    QFETCH(std::vector<double>, readings);
    QFETCH(bool, fits);
    FakeStdPage page;
    // The page must be connected before the fit, or the checks for an empty drawing would pass
    // without proving anything.
    Show(page);
    // One concentration for each reading by index, so a row may hold at most six readings.
    const double concs[] = {1, 2, 4, 8, 10, 12};
    for (size_t i = 0; i < readings.size(); ++i) {
      SAMPLE_PARAMS s = Row(-1, 0, 0);
      s.IF[0] = readings[i];
      s.Conc[0] = concs[i];
      measurement_->StdList.Add(s);
      measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    }
    method_->CurveType[0] = type;
    FitCalibration(*method_, *measurement_);
    if (!fits) {
      for (int k = 0; k < 4; ++k) QCOMPARE(method_->CurveCoef[0][k], 0.0);
      QCOMPARE(method_->CurveCorrelation[0], 0.0);
      QCOMPARE(EvalCurve(*method_, 0, 20), 0.0);
      // A degenerate fit must leave the page without a curve or an equation, not with a flat line
      // at 0.
      QVERIFY(page.frame[0].curve.empty());
      QCOMPARE(page.frame[0].equation, QString());
      return;
    }
    // Through the three points exactly.
    for (size_t i = 0; i < readings.size(); ++i)
      QVERIFY(std::fabs(EvalCurve(*method_, 0, readings[i]) - concs[i]) < 1e-9);
    // The true value is about 0.0013: the slope goes from 0.1 to 0.1333 over a signal span of 25.
    // The loose bound only rules out coefficients that have run away.
    QVERIFY(std::fabs(method_->CurveCoef[0][2]) < 1.0);
    QVERIFY(!page.frame[0].curve.empty());
    QVERIFY(!page.frame[0].equation.isEmpty());
  }

  void equationText_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<std::vector<double>>("k");
    QTest::addColumn<QString>("text");
    QTest::newRow("type 1") << 1 << std::vector<double>{-0.1, 0.5} << "k1=0.5000  k0=-0.1000  ";
    // Solving C = 0.5*IF - 0.1 for the signal gives IF = 2*C + 0.2, so the offset changes its sign
    // in the text.
    QTest::newRow("type 0, negative offset") << 0 << std::vector<double>{-0.1, 0.5}
                                             << "IF=2.0000*C+0.2000";
    QTest::newRow("type 0, positive offset") << 0 << std::vector<double>{0.1, 0.5}
                                             << "IF=2.0000*C-0.2000";
    // An offset of exactly 0 takes the minus form and is still printed, unlike a zero term in the
    // other types.
    QTest::newRow("type 0, zero offset") << 0 << std::vector<double>{0, 0.5} << "IF=2.0000*C-0.0000";
    // The inverted form divides by the slope, so without a slope there is no equation and the text
    // stays empty.
    QTest::newRow("type 0, no slope") << 0 << std::vector<double>{3, 0} << "";
    QTest::newRow("type 2 leaves out k1") << 2 << std::vector<double>{1, 0, 2}
                                          << "k2=2.0000  k0=1.0000  ";
    // Terms run from the highest power down, each followed by two spaces, and those with
    // coefficient 0 are left out.
    QTest::newRow("type 3") << 3 << std::vector<double>{0, 1, 0, 0.5} << "k3=0.5000  k1=1.0000  ";
    QTest::newRow("type 1, all zero") << 1 << std::vector<double>{} << "";
  }
  void equationText() {
    QFETCH(int, type);
    QFETCH(std::vector<double>, k);
    QFETCH(QString, text);
    SetCurve(*method_, 1, type, k);
    QCOMPARE(CurveEquationText(*method_, 1), text);
  }

  void evalCurve_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("c");
    QTest::newRow("line") << 1 << 2.0 << 5.0;
    QTest::newRow("type 0 is the same line") << 0 << 2.0 << 5.0;
    // With coefficients 1, 2, 3, 4 and x = 2 each type adds one term: 1 + 4 = 5, then + 12 = 17,
    // then + 32 = 49.
    QTest::newRow("quadratic") << 2 << 2.0 << 17.0;
    QTest::newRow("cubic") << 3 << 2.0 << 49.0;
    QTest::newRow("unknown type") << 4 << 2.0 << 0.0;
  }
  void evalCurve() {
    QFETCH(int, type);
    QFETCH(double, x);
    QFETCH(double, c);
    SetCurve(*method_, 0, type, {1, 2, 3, 4});
    QCOMPARE(EvalCurve(*method_, 0, x), c);
    // Channel 3 is one past the last. It must give 0 and not read beyond the arrays.
    QCOMPARE(EvalCurve(*method_, 3, x), 0.0);
  }

  void excludedStandardStillWidensTheAxisAndKeepsItsRow() {
    FakeStdPage page;
    Show(page);
    AddStandard(*measurement_, 15, 1);
    AddStandard(*measurement_, 25, 2);
    AddStandard(*measurement_, 35, 3);
    // The excluded standard lies far off in both directions, so any part it takes in the line or
    // in an axis is plain to see.
    AddStandard(*measurement_, 1000, 10, /*excluded*/ true);
    for (int ch = 0; ch < 3; ++ch) method_->CurveType[ch] = 1;
    FitCalibration(*method_, *measurement_);
    QVERIFY(qFuzzyCompare(method_->CurveCoef[0][1], 0.1));  // the outlier takes no part
    const auto& a = page.frame[0];
    QCOMPARE(page.clears, 1);
    QCOMPARE(a.equationIndex, 1);
    // The two axes follow different rules. The bottom one covers all standards, excluded ones too,
    // while the left one ends at 1.05 times the signal of the last included standard, 1.05 * 35 =
    // 36.75.
    QVERIFY(qFuzzyCompare(a.bottomMax, 10.5));     // 1.05 x the excluded 10
    QVERIFY(qFuzzyCompare(a.leftMax, 36.75));      // last included standard
    QCOMPARE(a.standardRows, (std::vector<int>{0, 1, 2, 3}));
    QCOMPARE(a.curve.size(), size_t{2});           // a line: the two axis ends
    // The line is drawn from signal 0, where the concentration is -0.5, to the top of the left
    // axis, where it is 0.1 * 36.75 - 0.5 = 3.175.
    QVERIFY(qFuzzyCompare(a.curve[0].x + 1, -0.5 + 1));
    QCOMPARE(a.curve[0].y, 0.0);
    QVERIFY(qFuzzyCompare(a.curve[1].x, 0.1 * 36.75 - 0.5));
    QCOMPARE(a.r2, QStringLiteral("1.00000"));
    QCOMPARE(a.equation, QStringLiteral("k1=0.1000  k0=-0.5000  "));
    // The correlation text is written even for a channel that has no curve.
    QCOMPARE(page.frame[2].r2, QStringLiteral("0.00000"));
  }

  void higherCurvesAreDrawnInSteps() {
    FakeStdPage page;
    Show(page);
    // The highest signal is 40, so the left axis ends at 1.05 * 40 = 42.
    for (float x : {10.0f, 20.0f, 30.0f, 40.0f}) AddStandard(*measurement_, x, x * x / 100);
    method_->CurveType[0] = 2;
    FitCalibration(*method_, *measurement_);
    const auto& curve = page.frame[0].curve;
    // The curve is sampled in about a hundred steps along the signal axis. The count has some play
    // because adding up steps in floating point may gain or lose one at the end.
    QVERIFY2(curve.size() >= 99 && curve.size() <= 101, qPrintable(QString::number(curve.size())));
    QCOMPARE(curve.front().y, 0.0);
    for (const auto& p : curve) {
      QVERIFY(p.y < 42.0);
      // Points are stepped by signal and the concentration is calculated from it, so x must agree
      // with the curve at y.
      QVERIFY(qAbs(p.x - EvalCurve(*method_, 0, p.y)) < 1e-9);
    }
  }

  void noStandardInTheFitGivesAFlatCurve() {
    FakeStdPage page;
    Show(page);
    AddStandard(*measurement_, 15, 1, true);
    AddStandard(*measurement_, 25, 2, true);
    // Old coefficients and an old correlation are put in first. The zeros checked below then prove
    // that the fit overwrote them and did not just leave a fresh method alone.
    for (int ch = 0; ch < 3; ++ch) SetCurve(*method_, ch, 1, {7, 7, 7, 7});
    method_->CurveCorrelation[0] = 0.5;
    FitCalibration(*method_, *measurement_);
    for (int k = 0; k < 4; ++k) QCOMPARE(method_->CurveCoef[0][k], 0.0);
    QCOMPARE(method_->CurveCorrelation[0], 0.0);
    // With no included standard to go by, the left axis uses the first one: 1.05 * 15 = 15.75.
    QVERIFY(qFuzzyCompare(page.frame[0].leftMax, 15.75));  // standard 0 when all are excluded
    QCOMPARE(page.frame[0].equation, QString());
  }

  void emptyStandardsListKeepsTheAxes() {
    FakeStdPage page;
    Show(page);
    FitCalibration(*method_, *measurement_);
    // The curves count as fitted even when there was nothing to fit.
    QCOMPARE(method_->CurveFitted, uint8_t{1});
    QVERIFY(!page.frame[0].axesSet);
    QCOMPARE(page.frame[0].leftMax, 100.0);
    QVERIFY(page.frame[0].standardRows.empty());
    // And without any page at all.
    QObject::disconnect(drawing_);
    AddStandard(*measurement_, 15, 1);
    // Nothing is checked after this call. The test passes if the fit gets through with no receiver
    // on its signal.
    FitCalibration(*method_, *measurement_);
  }

  void unitFactor_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("stdUnit");
    QTest::addColumn<int>("resUnit");
    QTest::addColumn<double>("factor");
    // One rule stands for every pairing of its standard units with its result units, all with the
    // same factor.
    struct Rule {
      int type;
      std::vector<int> std, res;
      double factor;
    };
    // In type 0 the factor depends only on which pair each unit code is in, {0, 2} or {1, 3}. In
    // type 1 a standard unit from the second pair gives 1000 times the factor of one from the
    // first, for each result group.
    const std::vector<Rule> table = {
        {0, {0, 2}, {0, 2}, 1},       {0, {0, 2}, {1, 3}, 0.001}, {0, {1, 3}, {0, 2}, 1000},
        {0, {1, 3}, {1, 3}, 1},       {1, {0, 2}, {0}, 1000},     {1, {0, 2}, {1, 3}, 1},
        {1, {0, 2}, {2, 4}, 0.001},   {1, {1, 3}, {0}, 1000000},  {1, {1, 3}, {1, 3}, 1000},
        {1, {1, 3}, {2, 4}, 1},
        // Anything else: 1.
        {0, {0, 1}, {4, -1}, 1},      {1, {0, 1}, {5}, 1},        {0, {4, -1}, {1}, 1},
        {1, {4}, {0}, 1},             {2, {0, 1}, {0, 1}, 1},     {-1, {1}, {0}, 1},
    };
    // Writes out the pairs as separate rows, so the first rule gives four. The numbers in the row
    // name tell which pair failed.
    for (const auto& r : table)
      for (int s : r.std)
        for (int u : r.res)
          QTest::addRow("type %d std %d res %d", r.type, s, u) << r.type << s << u << r.factor;
  }
  void unitFactor() {
    QFETCH(int, type);
    QFETCH(int, stdUnit);
    QFETCH(int, resUnit);
    QFETCH(double, factor);
    QCOMPARE(UnitFactor(type, stdUnit, resUnit), factor);
  }

  void updateStdListShrinks() {
    // Signals are 10, 20, 30, 40 and concentrations 0, 1, 2, 3, so every standard can be
    // recognised after the update.
    for (int i = 0; i < 4; ++i) AddStandard(*measurement_, 10.0f * (i + 1), float(i));
    measurement_->StdList.GetItems(3)->Measured = 1;
    // The type and the exclusion flag of the second standard are changed so that the update has
    // something to reset.
    measurement_->StdList.GetItems(1)->Type = 1;
    measurement_->StdDeleteList.GetItems(1)->Value = 1;
    // Three rows for four standards: concentrations 0.5, 1.5, 2.5 and cups 5, 6, 7. The standards
    // must take over these values in place of their own.
    for (int i = 0; i < 3; ++i) measurement_->ConcList.Add(ConcRow(i + 0.5, uint16_t(i + 5)));
    method_->StockParams.Unit[0] = 3;
    // The unit is stored in 16 bits, so 0x10002 arrives as 2.
    method_->StockParams.Unit[1] = 0x10002;  // only the low 16 bits count
    measurement_->CurrentSampleNo = 7;
    UpdateStdList(*method_, *measurement_);
    // The measured fourth standard has no row: it keeps its readings with its
    // own concentrations, which come back as its row.
    QCOMPARE(measurement_->StdList.Count(), 4);
    QCOMPARE(measurement_->ConcList.Count(), 4);
    QCOMPARE(measurement_->ConcList.GetItems(3)->Conc[0], 3.0);
    QCOMPARE(measurement_->StdList.GetItems(3)->Conc[0], 3.0f);
    QCOMPARE(measurement_->StdList.GetItems(3)->IF[0], 40.0f);
    QCOMPARE(measurement_->CurrentSampleNo, 7);
    QCOMPARE(measurement_->StdDeleteList.Count(), 4);
    // All exclusions are cleared, also the one set above, and the flags still match the standards
    // in number.
    for (int i = 0; i < 4; ++i) QCOMPARE(measurement_->StdDeleteList.GetItems(i)->Value, uint8_t{0});
    const SAMPLE_PARAMS& s = *measurement_->StdList.GetItems(1);
    // Numbers in the names count from 0, so the second standard is Std.1.
    QCOMPARE(s.GetNo(), QStringLiteral("Std.1"));
    QCOMPARE(s.GetName(), QStringLiteral("STD - 1"));
    QCOMPARE(s.Conc[0], 1.5f);
    // Channel C of the second row is 1.5 * 3 = 4.5, and its cup is 1 + 5 = 6.
    QCOMPARE(s.Conc[2], 4.5f);
    QCOMPARE(s.Unit[0], uint16_t{3});
    QCOMPARE(s.Unit[1], uint16_t{2});
    QCOMPARE(s.Cup, uint16_t{6});
    QCOMPARE(s.Area, uint16_t{2});
    QCOMPARE(s.Disk, uint16_t{3});
    QCOMPARE(s.Type, uint16_t{0});
    QCOMPARE(s.IF[0], 20.0f);  // the reading stays

    // An unmeasured surplus standard goes and leaves the sample number alone.
    measurement_->StdList.GetItems(3)->Measured = 0;
    // The first update gave the fourth standard a row again. That row has to go too, or the
    // standard would no longer be surplus.
    measurement_->ConcList.Delete(3);
    UpdateStdList(*method_, *measurement_);
    QCOMPARE(measurement_->StdList.Count(), 3);
    QCOMPARE(measurement_->CurrentSampleNo, 7);
  }

  void updateStdListGrows() {
    for (int i = 0; i < 3; ++i) AddStandard(*measurement_, 1, 1);
    // One standard is marked as measured to show that growing the list keeps the existing entries.
    measurement_->StdList.GetItems(2)->Measured = 1;
    for (int i = 0; i < 5; ++i) measurement_->ConcList.Add(ConcRow(i, uint16_t(i)));
    UpdateStdList(*method_, *measurement_);
    QCOMPARE(measurement_->StdList.Count(), 5);
    QCOMPARE(measurement_->StdDeleteList.Count(), 5);
    QCOMPARE(measurement_->StdList.GetItems(3)->GetNo(), QStringLiteral("Std.3"));
    QCOMPARE(measurement_->StdList.GetItems(4)->GetName(), QStringLiteral("STD - 4"));
    // New standards are filled from their rows at once: the fifth has concentration 4, which is 8
    // on channel B.
    QCOMPARE(measurement_->StdList.GetItems(4)->Conc[1], 8.0f);
    QCOMPARE(measurement_->StdList.GetItems(4)->Measured, uint8_t{0});
    QCOMPARE(measurement_->StdList.GetItems(2)->Measured, uint8_t{1});

    // Unlike the update, a rebuild keeps no results: the measured mark and the reading of 1 are
    // both gone, while the count still follows the rows.
    RebuildStdList(*method_, *measurement_);
    QCOMPARE(measurement_->StdList.Count(), 5);
    QCOMPARE(measurement_->StdList.GetItems(2)->Measured, uint8_t{0});
    QCOMPARE(measurement_->StdList.GetItems(2)->IF[0], 0.0f);
  }

  void renumberAllSamples_data() {
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("stds");
    QTest::addColumn<int>("sampleBlanks");
    QTest::addColumn<int>("samples");
    QTest::addColumn<std::vector<int>>("seq");  // standards, sample blanks, samples
    // The two carrier blanks take up 0 and 1, so the standards get 2 to 4, the sample blank 5 and
    // the samples 6 and 7. An empty list leaves no gap.
    QTest::newRow("all lists") << 2 << 3 << 1 << 2 << std::vector<int>{2, 3, 4, 5, 6, 7};
    QTest::newRow("no sample blank") << 2 << 3 << 0 << 2 << std::vector<int>{2, 3, 4, 5, 6};
    QTest::newRow("no standard") << 2 << 0 << 1 << 2 << std::vector<int>{2, 3, 4};
    QTest::newRow("nothing but samples") << 0 << 0 << 0 << 2 << std::vector<int>{0, 1};
  }
  void renumberAllSamples() {
    QFETCH(int, blanks);
    QFETCH(int, stds);
    QFETCH(int, sampleBlanks);
    QFETCH(int, samples);
    QFETCH(std::vector<int>, seq);
    // Carrier blanks start with numbers from 40, which renumbering would not give them, so a
    // change would be noticed.
    for (int i = 0; i < blanks; ++i) measurement_->StdBlankList.Add(Row(40 + i));
    for (int i = 0; i < stds; ++i) measurement_->StdList.Add(Row(-1));
    for (int i = 0; i < sampleBlanks; ++i) measurement_->UnkBlankList.Add(Row(-1));
    for (int i = 0; i < samples; ++i) measurement_->UnkList.Add(Row(-1));
    RenumberAllSamples(*measurement_);
    std::vector<int> got;
    // Collected in the same order as the seq column: standards, sample blanks, samples.
    for (TSampleList* list : {&measurement_->StdList, &measurement_->UnkBlankList, &measurement_->UnkList})
      for (int i = 0; i < list->Count(); ++i) got.push_back(list->GetItems(i)->SeqNo);
    QCOMPARE(got, seq);
    // Without a carrier blank there is nothing to look at, so 40 is compared with itself.
    QCOMPARE(measurement_->StdBlankList.Count() ? measurement_->StdBlankList.GetItems(0)->SeqNo : 40, 40);  // kept
    QCOMPARE(RenumberSamples(*measurement_, 4, 0), 0);
  }

  void lookups() {
    // Key 5 is used twice, here and for the last sample, to show which list is searched first.
    measurement_->StdBlankList.Add(Row(5));
    measurement_->StdList.Add(Row(1));
    measurement_->StdList.Add(Row(2));
    measurement_->UnkList.Add(Row(3));
    measurement_->UnkList.Add(Row(5));
    // The index runs through the standards and on into the samples without counting the carrier
    // blank: 0 and 1 are standards, 2 and 3 samples. Outside that range the result is null.
    QCOMPARE(SampleByIndex(*measurement_, 1), measurement_->StdList.GetItems(1));
    QCOMPARE(SampleByIndex(*measurement_, 2), measurement_->UnkList.GetItems(0));
    QCOMPARE(SampleByIndex(*measurement_, 3), measurement_->UnkList.GetItems(1));
    QCOMPARE(SampleByIndex(*measurement_, 4), nullptr);
    QCOMPARE(SampleByIndex(*measurement_, -1), nullptr);
    // The carrier blank comes first.
    QCOMPARE(FindSampleByKey(*measurement_, 5), measurement_->StdBlankList.GetItems(0));
    QCOMPARE(FindSampleByKey(*measurement_, 3), measurement_->UnkList.GetItems(0));
    QCOMPARE(FindSampleByKey(*measurement_, 9), nullptr);
  }

  void deductSampleBlank() {
    // All channels use C = 0.1*IF - 0.5, so the concentration can be worked out from the corrected
    // signal.
    SetCurve(*method_, 0, 1, {-0.5, 0.1});
    SetCurve(*method_, 1, 1, {-0.5, 0.1});
    SetCurve(*method_, 2, 1, {-0.5, 0.1});
    for (float v : {1.0f, 100.0f, 3.0f}) measurement_->UnkBlankList.Add(Row(-1, v));
    SAMPLE_PARAMS sample = Row(-1, 10);
    // Flags select blanks by index. The mean of the first and third is (1 + 3) / 2 = 2, so the
    // signal becomes 10 - 2 = 8 and the concentration 0.8 - 0.5 = 0.3. The unselected blank of 100
    // would spoil this if it were counted.
    sample.BlankFlag[0] = 1;
    sample.BlankFlag[2] = 1;
    DeductSampleBlank(*method_, *measurement_, &sample);
    QCOMPARE(sample.IF[0], 8.0f);
    QVERIFY(qFuzzyCompare(sample.Conc[0], 0.3f));

    // No blank selected: the signal stays, the concentration is read anew.
    SAMPLE_PARAMS plain = Row(-1, 45);
    DeductSampleBlank(*method_, *measurement_, &plain);
    QCOMPARE(plain.IF[1], 45.0f);
    // The row started with concentration 0, so 4 can only come from the curve: 0.1 * 45 - 0.5.
    QVERIFY(qFuzzyCompare(plain.Conc[1], 4.0f));

    // A sixth blank has no flag and takes no part.
    measurement_->UnkBlankList.Clear();
    // Five blanks of 2 have the mean 2 and leave 8. With the 50 included the mean would be 60 / 6
    // = 10 and the signal would drop to 0.
    for (float v : {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 50.0f}) measurement_->UnkBlankList.Add(Row(-1, v));
    SAMPLE_PARAMS all = Row(-1, 10);
    for (auto& f : all.BlankFlag) f = 1;
    DeductSampleBlank(*method_, *measurement_, &all);
    QCOMPARE(all.IF[2], 8.0f);
    // A null sample must be accepted and ignored.
    DeductSampleBlank(*method_, *measurement_, nullptr);
  }
 private:
  // Held in an optional so that init can build a fresh object for each case, as is the
  // measurement.
  std::optional<Method> method_;
  // Kept so that the page can be disconnected before it is gone, by cleanup or by the test itself.
  QMetaObject::Connection drawing_;

  // The page draws the curves whenever they were fitted, as the standards
  // page does.
  void Show(FakeStdPage& page) {
    // The page is captured by reference and must live until the connection is cut. The lambda has
    // no receiver object, so it runs directly when the signal is sent and the drawing is complete
    // by the time FitCalibration returns.
    drawing_ = QObject::connect(&*method_, &Method::CurvesFitted,
                                [this, &page] { DrawCalibration(*method_, *measurement_, page); });
  }
  std::optional<Measurement> measurement_;
};

// The fake page stands in for a real chart, so the tests need no widgets and a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(CalibrationTest)
#include "tst_Calibration.moc"
