// SKNR (roots of P(t) = y) and CalcInsertValue (Lagrange insertion).
#include <QStringLiteral>
#include <QTest>
#include <cmath>

#include "mathlib/Tamvek.h"

using Values = QList<double>;

namespace {
// Fills entry 0 of the root arrays and every output slot before a call. No expected root or
// inserted value equals it, so a write to a slot that should stay untouched shows up.
constexpr double kRootSentinel = 99.0;
}

class RootsAndInterpolationTest : public QObject {
  Q_OBJECT
 private slots:
  void roots_data() {
    QTest::addColumn<Values>("a");       // ascending coefficients, degree = size - 1
    QTest::addColumn<double>("y");
    QTest::addColumn<Values>("start");   // entries 1..n (entry 0 unused)
    QTest::addColumn<int>("converged");
    QTest::addColumn<Values>("roots");   // entries 1..n after the call
    const double s = kRootSentinel;
    // 1 + 2t = 5 gives t = 2, however far away the start of 123 lies.
    QTest::newRow("degree 1 ignores the start") << Values{1, 2} << 5.0 << Values{s, 123}
                                                << 1 << Values{s, 2};
    QTest::newRow("t^2-4") << Values{-4, 0, 1} << 0.0 << Values{s, 3, -3} << 1
                           << Values{s, 2, -2};
    // The right-hand side moves the roots: t^2 - 4 = 5 means t^2 = 9, so the entries end at 3 and
    // -3, not at 2 and -2.
    QTest::newRow("t^2-4 = 5") << Values{-4, 0, 1} << 5.0 << Values{s, 1, -1} << 1
                               << Values{s, 3, -3};
    // The slope 2t is zero at the start 0, so a tangent there never meets the axis. The call still
    // has to reach 2.
    QTest::newRow("start at a stationary point is nudged")
        << Values{-4, 0, 1} << 0.0 << Values{s, 0, -1} << 1 << Values{s, 2, -2};
    // The polynomial is (t - 1)(t - 2)(t - 3). Each root is expected in the entry of its own
    // start, so the order of the entries matters as well as the values.
    QTest::newRow("cubic with deflation") << Values{-6, 11, -6, 1} << 0.0
                                          << Values{s, 0.5, 2.2, 10} << 1 << Values{s, 1, 2, 3};
    QTest::newRow("leading coefficient too small")
        << Values{1, 2, 0.000009} << 0.0 << Values{s, 7, 8} << 0 << Values{s, 7, 8};
    QTest::newRow("no real root") << Values{1, 0, 1} << 0.0 << Values{s, 0.5, 0.5} << 0
                                  << Values{s, 0.5, 0.5};
    // (t - 1)(t^2 + 1): the first root is kept, the rest fails.
    QTest::newRow("roots found before stay") << Values{-1, 1, -1, 1} << 0.0
                                             << Values{s, 0.9, 0.5, 0.5} << 0
                                             << Values{s, 1, 0.5, 0.5};
    // At the start 1e200 the cubic term is 1e300 * 1e600, far beyond the range of a double. The
    // call has to return 0 and leave the starts as they were.
    QTest::newRow("overflow") << Values{1, 0, 0, 1e300} << 0.0 << Values{s, 1e200, 1, 1} << 0
                              << Values{s, 1e200, 1, 1};
  }
  void roots() {
    QFETCH(Values, a);
    QFETCH(double, y);
    QFETCH(Values, start);
    QFETCH(int, converged);
    QFETCH(Values, roots);
    const int n = int(a.size()) - 1;
    // The copy shares its data with a until the non-const a.data() below detaches a. It therefore
    // keeps the coefficients from before the call, and the last compare shows that SKNR did not
    // change them.
    const Values a0 = a;
    Values r = start;
    QCOMPARE(SKNR(n, a.data(), r.data(), y), converged);
    QCOMPARE(r[0], kRootSentinel);
    // Rows that fail are checked here too: an entry whose root was not found must still hold its
    // start. A NaN fails the check, because its comparison with the tolerance is false.
    for (int k = 1; k <= n; ++k)
      QVERIFY2(std::fabs(r[k] - roots[k]) < 1e-6,
               qPrintable(QStringLiteral("root %1: %2").arg(k).arg(r[k], 0, 'g', 17)));
    QCOMPARE(a, a0);
  }

  // A constant has no root to look for, so the result is 0 just as for a failed search.
  void rootsOfDegreeZero() {
    double a[] = {1.0};
    double r[] = {kRootSentinel, kRootSentinel};
    QCOMPARE(SKNR(0, a, r, 0.0), 0);
  }

  void insertion_data() {
    QTest::addColumn<Values>("x");  // the samples; index 0 of this list is array index -pad
    QTest::addColumn<Values>("y");
    QTest::addColumn<int>("pad");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("count");
    QTest::addColumn<Values>("ox");  // expected outputs from index start; empty: nothing done
    QTest::addColumn<Values>("oy");
    // Each interval yields count + 1 points including both ends, so count 2 inserts one midpoint
    // and the inner sample x = 2 appears twice. Two samples per window mean a straight line: at
    // 1.5 the value is (1 + 4) / 2 = 2.5, not 2.25.
    QTest::newRow("linear, two per interval")
        << Values{0, 1, 2, 3} << Values{0, 1, 4, 9} << 0 << 1 << 3 << 2 << 2
        << Values{1, 1.5, 2, 2, 2.5, 3} << Values{1, 2.5, 4, 4, 6.5, 9};
    // The cubic window of the first interval reaches index -1, of the last index 5;
    // cubic data are reproduced exactly.
    QTest::newRow("cubic window beyond start and end")
        << Values{-1, 0, 1, 2, 3, 4, 5} << Values{-1, 0, 1, 8, 27, 64, 125} << 1 << 0 << 4 << 4
        << 2 << Values{0, 0.5, 1, 1, 1.5, 2, 2, 2.5, 3, 3, 3.5, 4}
        << Values{0, 0.125, 1, 1, 3.375, 8, 8, 15.625, 27, 27, 42.875, 64};
    // Samples 0 to 3 form three intervals against a window of 4, so nothing is done. The row
    // before has four intervals and passes.
    QTest::newRow("fewer intervals than the window")
        << Values{-1, 0, 1, 2, 3, 4} << Values{0, 0, 0, 0, 0, 0} << 1 << 0 << 3 << 4 << 1
        << Values{} << Values{};
    // Descending x: the inserted abscissa lies above x[i], away from x[i + 1].
    QTest::newRow("descending x") << Values{3, 2, 1, 0} << Values{3, 2, 1, 0} << 0 << 0 << 2
                                  << 2 << 1 << Values{3, 4, 2, 3} << Values{3, 4, 2, 3};
    QTest::newRow("no inserted points") << Values{0, 1, 2} << Values{0, 1, 2} << 0 << 0 << 2
                                        << 2 << 0 << Values{} << Values{};
  }
  void insertion() {
    QFETCH(Values, x);
    QFETCH(Values, y);
    QFETCH(int, pad);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, w);
    QFETCH(int, count);
    QFETCH(Values, ox);
    QFETCH(Values, oy);
    // The longest expected output has 12 points, so there is room behind it in which a write past
    // the end is noticed.
    const int size = 40;
    Values outX(size, kRootSentinel), outY(size, kRootSentinel);
    int first = -7, last = -7;
    // Moving the pointers by pad makes the first list element index -pad. A window that reaches
    // index -1 then still reads inside the list.
    CalcInsertValue(x.data() + pad, y.data() + pad, start, end, w, count, outX.data(),
                    outY.data(), &first, &last);
    if (ox.isEmpty()) {
      QCOMPARE(first, -7);
      QCOMPARE(last, -7);
      QCOMPARE(outX, Values(size, kRootSentinel));
      return;
    }
    QCOMPARE(first, start);
    QCOMPARE(last, start + int(ox.size()) - 1);
    // Ties the expected list to the formula: four intervals with count 2 give 4 * 3 = 12 points,
    // so last is 11 when start is 0.
    QCOMPARE(last, start + (end - start) * (count + 1) - 1);
    for (int i = 0; i < size; ++i) {
      const int k = i - start;
      if (k < 0 || k >= ox.size()) {
        QCOMPARE(outX[i], kRootSentinel);
        QCOMPARE(outY[i], kRootSentinel);
      } else {
        QVERIFY2(std::fabs(outX[i] - ox[k]) < 1e-12 && std::fabs(outY[i] - oy[k]) < 1e-12,
                 qPrintable(QStringLiteral("output %1: (%2, %3)").arg(i).arg(outX[i]).arg(outY[i])));
      }
    }
  }

  void insertionWithNullIndexes() {
    double x[] = {0, 1, 2}, y[] = {0, 2, 4}, ox[6] = {}, oy[6] = {};
    CalcInsertValue(x, y, 0, 2, 2, 1, ox, oy, nullptr, nullptr);
    QCOMPARE(ox[1], 1.0);
    QCOMPARE(oy[1], 2.0);
  }

  // Two equal abscissae in one window would divide by zero: the call stops and
  // does not report an output range.
  void insertionStopsAtEqualAbscissae() {
    // The interval from index 1 to 2 has length zero, so the very first window meets the equal
    // pair. The output arrays are left unset because they are not read afterwards.
    double x[] = {0, 1, 1, 2}, y[] = {0, 1, 1, 2}, ox[16], oy[16];
    int first = -7, last = -7;
    CalcInsertValue(x, y, 1, 3, 2, 1, ox, oy, &first, &last);
    QCOMPARE(first, -7);
    QCOMPARE(last, -7);
  }
};

// Only numeric functions are tested, so a core application without a display is enough.
QTEST_GUILESS_MAIN(RootsAndInterpolationTest)
#include "tst_RootsAndInterpolation.moc"
