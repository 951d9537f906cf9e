// The evaluation of readings: carrier-blank subtraction, scaling of small
// signals, the row's result with the zero standard and the sample blanks,
// and the recalculation of the samples after a sample-blank remeasure.
// Results are compared after their storage as float.
#include <QTest>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "core/SignalCalc.h"
#include "core/ZeroStandard.h"

namespace {
// Fresh objects: every channel in use, single beam, blank limit 4, the
// configuration A+B+C and the curve C = 2 x IF on every channel.
struct Lists {
  Method method;
  Measurement measurement;
  int changed = 0;
  Lists() {
    method.MeasureParams.BlankLimit = 4;
    measurement.LampChannelMask = 7;
    measurement.DoubleBeamMode = 0;
    method.ChannelParams.ChannelConfig = 6;
    method.CurveType[0] = method.CurveType[1] = method.CurveType[2] = 1;
    for (auto& k : method.CurveCoef) {
      k[0] = 0;
      k[1] = 2;
      k[2] = k[3] = 0;
    }
    QObject::connect(&measurement, &Measurement::ResultsChanged, [this] { ++changed; });
  }
  // A row with signal `a` on every channel.
  static SAMPLE_PARAMS* Add(TSampleList& list, float a, int key = -1) {
    SAMPLE_PARAMS s;
    s.IF[0] = s.IF[1] = s.IF[2] = a;
    s.SeqNo = key;
    return list.GetItems(list.Add(s));
  }
  // A row with readings (on every channel) and one capture per reading.
  static SAMPLE_PARAMS* WithReadings(TSampleList& list, std::initializer_list<float> readings, int key = -1) {
    SAMPLE_PARAMS* s = Add(list, 0, key);
    int r = 0;
    for (float v : readings) {
      for (int c = 0; c < 3; ++c) s->Reading[c][r] = v;
      s->DataList->Add(TDoubleChannelDataList());
      ++r;
    }
    return s;
  }
};
}  // namespace

class tst_ReadingEvaluation : public QObject {
  Q_OBJECT
 private slots:
  // The newest agreeing pair, not simply the last two; none: nothing.
  void subtractCarrierBlank_data() {
    QTest::addColumn<QList<float>>("blanks");
    QTest::addColumn<int>("listType");
    QTest::addColumn<double>("expected");
    QTest::newRow("newest stable pair") << QList<float>{10, 11, 30} << 3 << 100 - 10.5;
    QTest::newRow("last two agree") << QList<float>{10, 30, 31} << 1 << 100 - 30.5;
    QTest::newRow("equal to the limit") << QList<float>{10, 14} << 2 << 100 - 12.0;
    QTest::newRow("no pair agrees") << QList<float>{10, 20, 30} << 3 << 100.0;
    QTest::newRow("one blank") << QList<float>{10} << 3 << 100.0;
    QTest::newRow("carrier blank itself") << QList<float>{10, 11} << 0 << 100.0;
  }
  void subtractCarrierBlank() {
    QFETCH(QList<float>, blanks);
    QFETCH(int, listType);
    QFETCH(double, expected);
    Lists lists;
    for (float b : blanks) Lists::Add(lists.measurement.StdBlankList, b);
    double v[3] = {100, 100, 100};
    SubtractCarrierBlank(lists.method, lists.measurement, listType, v, TDoubleChannelDataList());
    for (double x : v) QCOMPARE(x, expected);
  }

  // A channel out of use does not spoil the pair.
  void subtractCarrierBlankChannelsInUse() {
    Lists lists;
    lists.measurement.LampChannelMask = 1;
    Lists::Add(lists.measurement.StdBlankList, 10)->IF[2] = 50;
    Lists::Add(lists.measurement.StdBlankList, 11);
    double v[3] = {100, 100, 100};
    SubtractCarrierBlank(lists.method, lists.measurement, 3, v, TDoubleChannelDataList());
    QCOMPARE(v[0], 89.5);
    QCOMPARE(v[2], 100 - 30.5);
  }

  // Double beam: the last two carrier-blank readings; with fewer than two
  // (a run resumed from a file) the stable pair's mean.
  void subtractCarrierBlankDoubleBeam() {
    Lists lists;
    lists.measurement.DoubleBeamMode = 1;
    Lists::Add(lists.measurement.StdBlankList, 10);
    Lists::Add(lists.measurement.StdBlankList, 11);
    TDoubleChannelDataList readings;
    readings.Add(DOUBLE_CHANNEL_DATA_STRUCT(1, 1, 1));
    double v[3] = {100, 100, 100};
    SubtractCarrierBlank(lists.method, lists.measurement, 3, v, readings);
    QCOMPARE(v[0], 89.5);
    readings.Add(DOUBLE_CHANNEL_DATA_STRUCT(20, 22, 24));
    readings.Add(DOUBLE_CHANNEL_DATA_STRUCT(22, 24, 26));
    double w[3] = {100, 100, 100};
    SubtractCarrierBlank(lists.method, lists.measurement, 3, w, readings);
    QCOMPARE(w[0], 79.0);
    QCOMPARE(w[1], 77.0);
    QCOMPARE(w[2], 75.0);
  }

  void scaleLowSignals_data() {
    QTest::addColumn<bool>("doubleBeam");
    QTest::addColumn<int>("listType");
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("stored");
    QTest::newRow("19.99 sample") << false << 3 << 19.99 << 3.998f;
    QTest::newRow("20 sample") << false << 3 << 20.0 << 20.0f;
    QTest::newRow("19.99 standard") << false << 1 << 19.99 << 3.998f;
    QTest::newRow("negative") << false << 3 << -5.0 << -1.0f;
    QTest::newRow("sample blank") << false << 2 << 5.0 << 5.0f;
    QTest::newRow("carrier blank") << false << 0 << 5.0 << 5.0f;
    QTest::newRow("double beam standard 25") << true << 1 << 25.0 << 5.0f;
    QTest::newRow("double beam standard 30") << true << 1 << 30.0 << 30.0f;
    QTest::newRow("double beam sample 25") << true << 3 << 25.0 << 25.0f;
  }
  void scaleLowSignals() {
    QFETCH(bool, doubleBeam);
    QFETCH(int, listType);
    QFETCH(double, value);
    QFETCH(float, stored);
    Lists lists;
    lists.measurement.DoubleBeamMode = doubleBeam ? 1 : 0;
    double v[3] = {value, value, value};
    ScaleLowSignals(lists.measurement, listType, v);
    for (double x : v) QCOMPARE(float(x), stored);
  }

  // The zero standard is decided on the first channel of the configuration.
  void zeroStandardChannel_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("channel");
    for (int config : {0, 3, 4, 6}) QTest::addRow("mode %d", config) << config << 0;
    QTest::newRow("mode 1") << 1 << 1;
    QTest::newRow("mode 5") << 5 << 1;
    QTest::newRow("mode 2") << 2 << 2;
  }
  void zeroStandardChannel() {
    QFETCH(int, config);
    QFETCH(int, channel);
    Lists lists;
    lists.method.ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    SAMPLE_PARAMS* zero = Lists::WithReadings(lists.measurement.StdList, {10, 12});
    for (int c = 0; c < 3; ++c) zero->Conc[c] = c == channel ? 0.0f : 5.0f;
    SAMPLE_PARAMS* other = Lists::WithReadings(lists.measurement.StdList, {110, 112.5f});
    ComputeSampleResult(lists.method, lists.measurement, zero, 2);
    ComputeSampleResult(lists.method, lists.measurement, other, 2);
    QCOMPARE(zero->IF[0], 0.0f);
    QCOMPARE(other->IF[0], float(RoundValue(111.25) - 11));
    // The correction does not pile up when rows are finished again.
    ComputeSampleResult(lists.method, lists.measurement, other, 2);
    ComputeSampleResult(lists.method, lists.measurement, zero, 2);
    QCOMPARE(other->IF[1], float(RoundValue(111.25) - 11));
    QVERIFY(other->Measured);
    QVERIFY(lists.changed >= 4);

    // Non-zero on the deciding channel: no zero standard.
    zero->Conc[channel] = 1;
    ComputeSampleResult(lists.method, lists.measurement, zero, 2);
    ComputeSampleResult(lists.method, lists.measurement, other, 2);
    QCOMPARE(zero->IF[0], 11.0f);
    QCOMPARE(other->IF[0], float(RoundValue(111.25)));
  }

  // A zero standard without captures gives no correction.
  void zeroStandardWithoutCaptures() {
    Lists lists;
    SAMPLE_PARAMS* zero = Lists::Add(lists.measurement.StdList, 7);
    zero->Conc[0] = 0;
    SAMPLE_PARAMS* other = Lists::WithReadings(lists.measurement.StdList, {110, 112});
    ComputeSampleResult(lists.method, lists.measurement, other, 2);
    QCOMPARE(other->IF[0], 111.0f);
    QCOMPARE(zero->IF[0], 7.0f);
  }

  // A sample: selected sample blanks (the first five at most) subtracted,
  // then the concentration from the curve (2 x signal here).
  void sampleResult() {
    Lists lists;
    for (int j = 1; j <= 6; ++j) Lists::Add(lists.measurement.UnkBlankList, float(j));
    SAMPLE_PARAMS* s = Lists::WithReadings(lists.measurement.UnkList, {50, 51, 52.3456f});
    for (auto& flag : s->BlankFlag) flag = 1;
    ComputeSampleResult(lists.method, lists.measurement, s, 3);
    const double mean = RoundValue((50 + 51 + double(52.3456f)) / 3);
    QCOMPARE(s->IF[0], float(float(mean) - 3.0f));
    QCOMPARE(s->Conc[0], float(2 * s->IF[0]));
    SAMPLE_PARAMS* none = Lists::WithReadings(lists.measurement.UnkList, {40});
    ComputeSampleResult(lists.method, lists.measurement, none, 1);
    QCOMPARE(none->IF[0], 40.0f);
    // Only the chosen channels of a remeasure change.
    SAMPLE_PARAMS* part = Lists::WithReadings(lists.measurement.UnkList, {30});
    part->IF[1] = 99;
    part->Conc[1] = 98;
    const uint8_t onlyA[3] = {1, 0, 0};
    ComputeSampleResult(lists.method, lists.measurement, part, 1, onlyA);
    QCOMPARE(part->IF[0], 30.0f);
    QCOMPARE(part->IF[1], 99.0f);
    QCOMPARE(part->Conc[1], 98.0f);
  }

  // Recalculation with all sample blanks, whatever the flags; it stops at
  // the first unmeasured sample and at one numbered below the last blank.
  void recalcSamplesWithAllBlanks() {
    Lists lists;
    Lists::Add(lists.measurement.UnkBlankList, 2, 4);
    Lists::Add(lists.measurement.UnkBlankList, 4, 5);
    SAMPLE_PARAMS* u1 = Lists::WithReadings(lists.measurement.UnkList, {100, 101}, 6);
    SAMPLE_PARAMS* u2 = Lists::WithReadings(lists.measurement.UnkList, {50}, 7);
    SAMPLE_PARAMS* u3 = Lists::WithReadings(lists.measurement.UnkList, {60}, 8);
    SAMPLE_PARAMS* u4 = Lists::WithReadings(lists.measurement.UnkList, {70}, 9);
    u1->Measured = u2->Measured = u4->Measured = 1;
    u4->IF[0] = 1;
    RecalcSamplesWithAllBlanks(lists.method, lists.measurement);
    QCOMPARE(u1->IF[0], float(RoundValue(100.5) - 3));
    QCOMPARE(u1->Conc[0], float(2 * u1->IF[0]));
    QCOMPARE(u2->IF[0], 47.0f);
    QCOMPARE(u3->IF[0], 0.0f);
    QCOMPARE(u4->IF[0], 1.0f);

    u1->SeqNo = 3;  // below the last sample blank
    u1->IF[0] = 0;
    RecalcSamplesWithAllBlanks(lists.method, lists.measurement);
    QCOMPARE(u1->IF[0], 0.0f);
  }
};

QTEST_GUILESS_MAIN(tst_ReadingEvaluation)
#include "tst_ReadingEvaluation.moc"
