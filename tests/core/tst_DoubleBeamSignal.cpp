// Double-beam evaluation: the reading's signal from two line fits, the
// settling of the carrier blanks, the drift correction, the pull toward the
// stable blank and the pull of repeat readings.
#include <QTest>
#include <cmath>

#include "core/DoubleBeamSignal.h"
#include "core/Measurement.h"
#include "core/SignalCalc.h"

namespace {
// Least-squares line through (i * 0.02, y[i]), independent of the library.
void Line(const std::vector<double>& y, double& k0, double& k1) {
  const int n = int(y.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    const double x = i * 0.02;
    sx += x;
    sy += y[size_t(i)];
    sxx += x * x;
    sxy += x * y[size_t(i)];
  }
  k1 = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  k0 = (sy - k1 * sx) / n;
}

TDoubleChannelDataList Points(const std::vector<double>& y) {
  TDoubleChannelDataList list;
  for (double v : y) list.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(v), float(v), float(v)));
  return list;
}

// A fresh measurement with channel A in use, and its carrier blanks.
struct Blanks {
  Measurement measurement;
  Blanks() { measurement.LampChannelMask = 1; }
  void Add(float signal, float reference) {
    SAMPLE_PARAMS s;
    s.IF[0] = s.IF[1] = s.IF[2] = signal;
    s.RefIF[0] = s.RefIF[1] = s.RefIF[2] = reference;
    measurement.StdBlankList.Add(s);
  }
};

DoubleBeamReading Reading(int listType, double reference, int planned = 1, bool first = true) {
  DoubleBeamReading r;
  r.ListType = listType;
  for (double& x : r.Reference) x = reference;
  r.PlannedReadings = planned;
  r.FirstOfRow = first;
  return r;
}
}  // namespace

class tst_DoubleBeamSignal : public QObject {
  Q_OBJECT
 private slots:
  // A flat second half: the area under the line over the whole reading; a
  // rising one: the sum of the points times 0.02.  A 50 s reading too.
  void readingSignal_data() {
    Measurement measurement;
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("secondHalfSlope");
    QTest::newRow("15 s flat") << 750 << 0.0;
    QTest::newRow("15 s rising") << 750 << 0.75;
    QTest::newRow("15 s below") << 750 << 0.65;
    QTest::newRow("50 s flat") << 2500 << 0.0;
    QTest::newRow("odd count") << 751 << 0.0;
  }
  void readingSignal() {
    Measurement measurement;
    QFETCH(int, n);
    QFETCH(double, secondHalfSlope);
    std::vector<double> y(size_t(n), 0.0);
    const int half = n / 2;
    for (int i = 0; i < n; ++i) {
      const double x = i * 0.02;
      y[size_t(i)] = i < half ? 40 * x : 40 * half * 0.02 + secondHalfSlope * (i - half) * 0.02;
    }
    double out[3] = {};
    DoubleBeamReadingSignal(measurement, Points(y), out);
    QVERIFY(std::fabs(measurement.HalfSlope[0] - secondHalfSlope) < 1e-4);
    double expected = 0;
    if (secondHalfSlope < 0.7) {
      double k0, k1;
      Line(y, k0, k1);
      const double t = n * 0.02;
      expected = RoundValue((2 * k0 + k1 * t) * t / 2);
    } else {
      double sum = 0;
      for (double v : y) sum += float(v);
      expected = RoundValue(sum * 0.02);
    }
    QVERIFY2(std::fabs(out[0] - expected) <= 0.011, qPrintable(QString::number(out[0]) + " " + QString::number(expected)));
  }

  void readingSignalEmpty() {
    Measurement measurement;
    double out[3] = {1, 1, 1};
    DoubleBeamReadingSignal(measurement, TDoubleChannelDataList(), out);
    QCOMPARE(out[0], 0.0);
  }

  // A carrier blank 10 % above the stable value with an unchanged reference
  // becomes m / 1.09, then / 1.002 because that is closer; a value that the
  // nudge would carry past the stable value keeps its place.
  void pullTowardStableBlank_data() {
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("halfSlope");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("expected");
    QTest::newRow("1.1 S, r = 1") << 110.0 << 0.0 << 50.0 << 110 / 1.09 / 1.002;
    QTest::newRow("nudge not closer") << 100.05 << 0.0 << 50.0 << 100.05 / 1.001;
    QTest::newRow("below S") << 95.0 << 0.0 << 50.0 << 95 * 1.05 * 1.002;
    QTest::newRow("reference down 10 %") << 112.0 << 0.0 << 45.0 << 112 * 0.9 / 1.002;
    QTest::newRow("steep, r = 1.1") << 110.0 << 0.7 << 55.0 << 110 / (55.0 / 50.0);
    QTest::newRow("no reference") << 110.0 << 0.0 << 0.0 << 110 / 1.002;
    QTest::newRow("steep, no reference") << 110.0 << 0.9 << 0.0 << 110 / 1.002;
  }
  void pullTowardStableBlank() {
    QFETCH(double, m);
    QFETCH(double, halfSlope);
    QFETCH(double, reference);
    QFETCH(double, expected);
    Blanks blanks;
    for (int i = 0; i < 4; ++i) blanks.Add(100, 50);
    blanks.Add(0, 0);  // the one being measured
    blanks.measurement.DoubleBeam.BlankStable = true;
    blanks.measurement.DoubleBeam.StableBlankIndex = 3;
    blanks.measurement.HalfSlope[0] = halfSlope;
    double v[3] = {m, m, m};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(0, reference), v);
    QVERIFY2(std::fabs(v[0] - expected) < 1e-9, qPrintable(QString::number(v[0], 'g', 12)));
    QVERIFY(std::isfinite(v[0]));
    QCOMPARE(blanks.measurement.LastReference[0].load(), reference);
  }

  // Settling: the reading against the two blanks before it (0.9 < ratio <
  // 1.1 on every channel in use); a zero signal is outside the band.
  void blankSettling_data() {
    QTest::addColumn<double>("signal");
    QTest::addColumn<bool>("stable");
    QTest::newRow("inside") << 105.0 << true;
    QTest::newRow("ratio above 1.1") << 90.0 << false;
    QTest::newRow("ratio below 0.9") << 112.0 << false;
    QTest::newRow("zero signal") << 0.0 << false;
  }
  void blankSettling() {
    QFETCH(double, signal);
    QFETCH(bool, stable);
    Blanks blanks;
    blanks.Add(98, 50);
    blanks.Add(102, 50);
    blanks.Add(0, 50);
    double v[3] = {signal, signal, signal};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(0, 50), v);
    QCOMPARE(blanks.measurement.DoubleBeam.BlankStable, stable);
    if (stable) QCOMPARE(blanks.measurement.DoubleBeam.StableBlankIndex, 2);
    QVERIFY(std::isfinite(v[0]));
  }

  // The blank found stable is the one being measured: its reading is pulled
  // toward the blank before it (the calibration's blanks stay at their
  // level), not toward its own still empty value.
  void stableBlankPulledTowardPreviousBlank() {
    Blanks blanks;
    blanks.Add(107, 50);
    blanks.Add(108, 50);
    blanks.Add(108, 50);
    blanks.Add(0, 50);  // the one being measured
    double v[3] = {107.5, 107.5, 107.5};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(0, 50), v);
    QVERIFY(blanks.measurement.DoubleBeam.BlankStable);
    QCOMPARE(blanks.measurement.DoubleBeam.StableBlankIndex, 3);
    QVERIFY2(std::fabs(v[0] - 107.5 * 1.005) < 1e-9, qPrintable(QString::number(v[0], 'g', 12)));
    // A repeat reading of the same row: the same target.
    blanks.Add(0, 50);
    blanks.measurement.StdBlankList.GetItems(3)->IF[0] = float(v[0]);
    double next[3] = {109, 109, 109};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(0, 50), next);
    QVERIFY2(std::fabs(next[0] - 109 / 1.009) < 1e-9, qPrintable(QString::number(next[0], 'g', 12)));
  }

  // With the interference window the blanks count as settled from the start
  // and the first carrier blank is the stable value.
  void interferenceMode() {
    Blanks blanks;
    blanks.Add(100, 50);
    blanks.Add(0, 50);
    DoubleBeamReading r = Reading(0, 50);
    r.Interference = true;
    double v[3] = {110, 110, 110};
    CorrectDoubleBeamSignal(blanks.measurement, r, v);
    QVERIFY(blanks.measurement.DoubleBeam.BlankStable);
    QCOMPARE(blanks.measurement.DoubleBeam.StableBlankIndex, 0);
    QVERIFY(std::fabs(v[0] - 110 / 1.09 / 1.002) < 1e-9);
  }

  // Drift correction for other rows: only with a reference level.
  void driftCorrection() {
    Blanks blanks;
    DoubleBeamReading r = Reading(1, 55);
    double v[3] = {110, 110, 110};
    CorrectDoubleBeamSignal(blanks.measurement, r, v);
    QCOMPARE(v[0], 110.0);
    for (double& level : r.ReferenceLevel) level = 50;
    CorrectDoubleBeamSignal(blanks.measurement, r, v);
    QVERIFY(std::fabs(v[0] - 100) < 1e-9);
  }

  // Repeat readings: pulled toward the first reading unless the reference
  // moved by 10 % or more.
  void repeatReadings_data() {
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("halfSlope");
    QTest::addColumn<double>("expected");
    QTest::newRow("reference off 10 %") << 120.0 << 55.0 << 0.0 << 120.0;
    QTest::newRow("reference off -12 %") << 120.0 << 44.0 << 0.0 << 120.0;
    QTest::newRow("reading without reference") << 120.0 << 0.0 << 0.0 << 120.0;
    QTest::newRow("r 1.08, K11") << 120.0 << 54.0 << 0.0 << 120 / 1.08;
    QTest::newRow("close, K11") << 100.5 << 50.0 << 0.0 << 100.5 / 1.005;
    QTest::newRow("close, K7") << 100.5 << 50.0 << 0.8 << 100.5 / 1.005;
    QTest::newRow("below, K7") << 97.0 << 50.0 << 0.8 << 97 * 1.03;
  }
  void repeatReadings() {
    QFETCH(double, m);
    QFETCH(double, reference);
    QFETCH(double, halfSlope);
    QFETCH(double, expected);
    Blanks blanks;
    blanks.measurement.HalfSlope[0] = halfSlope;
    double first[3] = {100, 100, 100};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(3, 50, 3, true), first);
    QCOMPARE(first[0], 100.0);
    QCOMPARE(blanks.measurement.DoubleBeam.FirstReading[0], 100.0);
    double v[3] = {m, m, m};
    CorrectDoubleBeamSignal(blanks.measurement, Reading(3, reference, 3, false), v);
    QVERIFY2(std::fabs(v[0] - expected) < 1e-9, qPrintable(QString::number(v[0], 'g', 12)));
  }
};

QTEST_GUILESS_MAIN(tst_DoubleBeamSignal)
#include "tst_DoubleBeamSignal.moc"
