// Signal reductions, rounding of signals, statistics and number formatting.
#include <QTest>

#include <functional>
#include <vector>

#include "core/Method.h"
#include "core/Session.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"

using Values = std::vector<double>;
// Makes the vector type known to Qt's meta-type system, through which addColumn and QFETCH carry
// table values. The macro has to stand at global scope, so it stays outside the namespace below.
Q_DECLARE_METATYPE(Values)

namespace {

// Adds the points in the order given, so a test can write a capture as a braced list of channel
// triples. An empty vector gives an empty list.
TDoubleChannelDataList CaptureOf(const std::vector<DOUBLE_CHANNEL_DATA_STRUCT>& points) {
  TDoubleChannelDataList list;
  for (const auto& p : points) list.Add(p);
  return list;
}

}  // namespace

// QTest runs each slot that has a partner ending in _data once per row of that table. The other
// slots run once.
class CalculationsTest : public QObject {
  Q_OBJECT
 private slots:
  void roundValue_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // Rows of input and expected two-decimal value. The sign must not matter: 1.235 goes to 1.24
    // and -1.235 to -1.24.
    QTest::newRow("truncated before rounding") << 1.23499 << 1.23;
    QTest::newRow("carries up") << 1.23999 << 1.24;
    QTest::newRow("2.0049") << 2.0049 << 2.0;
    QTest::newRow("negative") << -3.14159 << -3.14;
    QTest::newRow("half away from zero") << 1.235 << 1.24;
    QTest::newRow("negative half") << -1.235 << -1.24;
    QTest::newRow("zero") << 0.0 << 0.0;
    // Above 214748.3648 a 32-bit count of ten-thousandths would overflow.
    QTest::newRow("large area") << 300000.5 << 300000.5;
    QTest::newRow("large area rounds") << 300000.126 << 300000.13;
    QTest::newRow("larger negative") << -5000000.0049 << -5000000.0;
  }
  void roundValue() {
    QFETCH(double, x);
    QFETCH(double, expected);
    // The result must be exactly the number its two-decimal text stands for.
    QCOMPARE(RoundValue(x), expected);
  }

  void roundValueLeavesNonFiniteAlone() {
    // NaN is unequal even to itself, so only isnan can test it. 1e300 is finite, but a double that
    // large has no decimals left to round and must come back as it was.
    QVERIFY(std::isnan(RoundValue(std::nan(""))));
    QCOMPARE(RoundValue(1e300), 1e300);
  }

  void reductions() {
    // The expected area is 0.02 times the plain sum of the readings: 100 readings of 50 sum to
    // 5000 and give 100, and those of -10 give -20.
    std::vector<DOUBLE_CHANNEL_DATA_STRUCT> flat(100, DOUBLE_CHANNEL_DATA_STRUCT(50.0f, 0.0f, -10.0f));
    double out[3];
    ComputeAreaSignal(CaptureOf(flat), out);
    QVERIFY(qFuzzyCompare(out[0], 100.0));
    QCOMPARE(out[1], 0.0);
    QVERIFY(qFuzzyCompare(out[2], -20.0));

    // Each channel has its peak in a different place, so the maximum must be taken per channel and
    // not from one common reading. The repeated 9 changes nothing.
    const auto peak = CaptureOf({{3, -5, 1}, {9, -7, 1}, {9, -2, 1}, {2, -9, 1}});
    ComputeHeightSignal(peak, out);
    QCOMPARE(out[0], 9.0);
    QCOMPARE(out[1], -2.0);  // all negative: the largest, not 0
    QCOMPARE(out[2], 1.0);

    // A reading of 0 counts like the others: channel C is (3 + 9 + 0) / 3 = 4.
    ComputeMeanSignal(CaptureOf({{1, 2, 3}, {2, 4, 9}, {3, 6, 0}}), out);
    QCOMPARE(out[0], 2.0);
    QCOMPARE(out[1], 4.0);
    QCOMPARE(out[2], 4.0);

    const TDoubleChannelDataList empty;
    Method method;
    Session session;
    // The lambda fits the function that also needs a method and a session to the same two-argument
    // shape, so one loop covers all four.
    const std::function<void(const TDoubleChannelDataList&, double*)> reductions[] = {
        &ComputeAreaSignal, &ComputeHeightSignal, &ComputeMeanSignal,
        [&](const TDoubleChannelDataList& capture, double* values) {
          ComputeChannelSignals(method, session, capture, values);
        }};
    for (const auto& reduce : reductions) {
      // The 7.0 shows up a reduction that returns early on an empty capture without writing its
      // three results.
      out[0] = out[1] = out[2] = 7.0;
      reduce(empty, out);
      QCOMPARE(out[0], 0.0);
      QCOMPARE(out[1], 0.0);
      QCOMPARE(out[2], 0.0);
    }
  }

  void channelSignalsFollowReadMode_data() {
    QTest::addColumn<int>("readType");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<double>("expectedA");
    // Values 3, 9, 9, 2.0049: area 0.460098, height 9, mean 5.751225.
    QTest::newRow("area") << 0 << false << 0.46;
    QTest::newRow("height") << 1 << false << 9.0;
    QTest::newRow("mean") << 2 << false << 5.75;
    QTest::newRow("other value is mean") << 7 << false << 5.75;
    // Height 9 times the expand factor 3 gives 27. The test sets that factor for the other rows
    // too, and their unscaled results show that it counts only in debug mode.
    QTest::newRow("debug expands") << 1 << true << 27.0;
  }
  void channelSignalsFollowReadMode() {
    QFETCH(int, readType);
    QFETCH(bool, debug);
    QFETCH(double, expectedA);
    Method method;
    Session session;
    method.MeasureParams.ReadType = static_cast<uint16_t>(readType);
    method.ExpandFactor = 3.0;
    session.DebugMode = debug;
    double out[3];
    // The readings sum to 23.0049. Times 0.02 that is 0.460098, and divided by 4 it is 5.751225;
    // the expected values are these after rounding to two decimals.
    ComputeChannelSignals(method, session, CaptureOf({{3, 0, 0}, {9, 0, 0}, {9, 0, 0}, {2.0049f, 0, 0}}), out);
    QCOMPARE(out[0], expectedA);
    QCOMPARE(out[1], 0.0);
  }

  void statistics_data() {
    QTest::addColumn<Values>("x");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<double>("rsd");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("maxDev");
    QTest::newRow("none") << Values{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("one value") << Values{5} << 5.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The deviation divides by n - 1, giving 1 here. Spread is largest minus smallest over the
    // first value, (3 - 1) / 1 = 200 %.
    QTest::newRow("1 2 3") << Values{1, 2, 3} << 2.0 << 1.0 << 50.0 << 200.0 << 200.0;
    // A mean of 0 cannot be a divisor, so the relative deviation is 0. The spread keeps the sign
    // of the first value: 2 / -1 = -200 %.
    QTest::newRow("sum 0") << Values{-1, 1} << 0.0 << std::sqrt(2.0) << 0.0 << -200.0 << -200.0;
    QTest::newRow("negative mean") << Values{-1, -2, -3} << -2.0 << 1.0 << -50.0 << -200.0 << -200.0;
    QTest::newRow("spread 10 12 8") << Values{10, 12, 8} << 10.0 << 2.0 << 20.0 << 40.0 << 20.0;
    // Tells the last two figures apart: the spread is (12 - 7) / 10 = 50 %, while the largest
    // distance from the first value is 3 / 10 = 30 %.
    QTest::newRow("max dev 10 12 7") << Values{10, 12, 7} << (29.0 / 3) << std::sqrt(19.0 / 3)
                                     << std::sqrt(19.0 / 3) / (29.0 / 3) * 100 << 50.0 << 30.0;
    // Rounding of n*Sum(x^2) - Sum(x)^2 must never give a negative deviation.
    QTest::newRow("equal values, variance below 0") << Values(6, 2.675) << 2.675 << 0.0 << 0.0
                                                    << 0.0 << 0.0;
    QTest::newRow("large equal values") << Values(3, 100000.1) << 100000.1 << 0.0 << 0.0 << 0.0
                                        << 0.0;
    // The first value is the divisor of the printed spread figures.
    QTest::newRow("first value 0") << Values{0, 4, 2} << 2.0 << 2.0 << 100.0 << 0.0 << 0.0;
  }
  void statistics() {
    QFETCH(Values, x);
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(double, rsd);
    QFETCH(double, spread);
    QFETCH(double, maxDev);
    const int n = static_cast<int>(x.size());
    const double* p = x.data();
    // qFuzzyCompare is relative and cannot match a tiny value against 0, so 1 is added on both
    // sides.
    QVERIFY(qFuzzyCompare(1 + Mean(p, n), 1 + mean));
    QVERIFY2(qFuzzyCompare(1 + StdDev(p, n), 1 + sd), qPrintable(QString::number(StdDev(p, n))));
    // Also fails on NaN, for which every ordered comparison is false.
    QVERIFY(StdDev(p, n) >= 0.0);
    QVERIFY2(qFuzzyCompare(1 + RSDPercent(p, n), 1 + rsd),
             qPrintable(QString::number(RSDPercent(p, n))));
    QVERIFY(qFuzzyCompare(1 + SpreadPercent(p, n), 1 + spread));
    QVERIFY(qFuzzyCompare(1 + MaxDeviationPercent(p, n), 1 + maxDev));
  }

  void statisticsNeverRaise() {
    // The squares, and even the difference 2e308, overflow a double. The results must then be 0
    // and not infinity or NaN.
    const double huge[] = {1e308, -1e308, 1e308};
    QCOMPARE(StdDev(huge, 3), 0.0);
    QCOMPARE(RSDPercent(huge, 3), 0.0);
    QCOMPARE(SpreadPercent(huge, 3), 0.0);
    // With a count of 0 or less the null pointer must not be read.
    QCOMPARE(Mean(nullptr, 0), 0.0);
    QCOMPARE(StdDev(nullptr, -4), 0.0);
  }

  void formatNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // With 0 decimals the fraction is cut off, not rounded: 2.5 gives 2 and -2.9 gives -2.
    QTest::newRow("0 decimals truncates") << 2.5 << 0 << "2";
    QTest::newRow("negative truncates toward zero") << -2.9 << 0 << "-2";
    QTest::newRow("3 decimals") << 2.5 << 3 << "2.500";
    QTest::newRow("2 decimals") << 1.005 << 2 << "1.00";  // binary value 1.00499...
    QTest::newRow("beyond 32 bits") << 5e9 << 0 << "5000000000";
    // C's printf treats a negative precision as if none were given, which means six decimals.
    QTest::newRow("negative count as C does") << 1.5 << -1 << "1.500000";
  }
  void formatNumber() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(FormatNumber(value, decimals), text);
  }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file included after it
// holds the code that Q_OBJECT asks for in a .cpp file.
QTEST_GUILESS_MAIN(CalculationsTest)
#include "tst_Calculations.moc"
