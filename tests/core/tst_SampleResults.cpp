// The result texts of the measurement table, the repeat readings of a row
// (shown count, removal, recalculation, best windows) and the zero-standard
// rule after readings change.
#include <optional>
#include <QMap>
#include <QStringLiteral>
#include <QTest>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/RepeatReadings.h"
#include "core/SampleCellText.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/ZeroStandard.h"

namespace {

SAMPLE_PARAMS* AddRow(TSampleList& list, const QString& text, bool measured, float ifA, float conc, float sd,
                      float rsd) {
  SAMPLE_PARAMS s;
  s.SetNo(text);
  s.SetName(text);
  s.Measured = measured ? 1 : 0;
  s.SeqNo = -1;
  for (int c = 0; c < 3; ++c) {
    s.IF[c] = ifA;
    s.Conc[c] = conc;
    s.SD[c] = sd;
    s.RSD[c] = rsd;
    s.Factor[c] = 1.0f;
  }
  return list.GetItems(list.Add(s));
}

// Readings of every channel and one capture per reading.
void SetReadings(SAMPLE_PARAMS* s, const QList<double>& readings) {
  s->DataList = std::make_shared<SampleDataList>();
  for (int i = 0; i < readings.size(); ++i) {
    for (int c = 0; c < 3; ++c) s->Reading[c][i] = float(readings[i]);
    TDoubleChannelDataList trace;
    trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(i), 0, 0));
    s->DataList->Add(trace);
  }
  s->Measured = 1;
}

}  // namespace

class tst_SampleResults : public QObject {
  Q_OBJECT

  // Fresh state per case.
  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
  QMap<QString, SAMPLE_PARAMS*> rows;

 private slots:
  void init() {
    method_.emplace();
    measurement_.emplace();
    Method& method = *method_;
    Measurement& m = *measurement_;
    method.ChannelParams.ChannelConfig = 6;
    m.LampStates[2] = LampStopped;
    method.CurveCoef[0][1] = 0.5;
    method.CurveType[0] = method.CurveType[1] = method.CurveType[2] = 1;
    rows.clear();
    rows["carrier blank"] = AddRow(m.StdBlankList, "1", true, 12.5f, 0, 0.25f, 2.5f);
    rows["used standard"] = AddRow(m.StdList, "Std.0", true, 0, 0, 0.5f, 1.5f);
    rows["excluded standard"] = AddRow(m.StdList, "Std.1", true, 40, 4, 1, 1);
    rows["unmeasured standard"] = AddRow(m.StdList, "Std.2", false, 0, 6, 0, 0);
    rows["last standard"] = AddRow(m.StdList, "Std.3", true, 100, 10, 2, 2);
    for (int i = 0; i < 4; ++i) m.StdDeleteList.Add(SAMPLE_DOFIT(i == 1 ? 1 : 0));
    rows["sample blank"] = AddRow(m.UnkBlankList, "B1", true, 3, 0.3f, 0.1f, 3.25f);
    rows["negative sample"] = AddRow(m.UnkList, "S1", true, 5, -1.5f, 0.125f, 2.5f);
    rows["factor 2"] = AddRow(m.UnkList, "S2", true, 50, 1.25f, 0.125f, 0.25f);
    rows["factor 2"]->Factor[0] = 2;
    rows["negative sample"]->Factor[0] = 2;
    rows["last standard"]->Area = 3;
    rows["last standard"]->Disk = 4;
    rows["last standard"]->Cup = 7;
    rows["excluded standard"]->Area = 1;
    rows["excluded standard"]->Disk = 1;
    rows["excluded standard"]->Cup = 2;
  }
  void cleanup() {
    rows.clear();
    measurement_.reset();
    method_.reset();
  }

  // Channel A (column 4) on the five tabs.
  void channelTexts_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("carrier blank") << "carrier blank" << QStringList{"12.50", "", "0.2500", "2.50", ""};
    QTest::newRow("used standard") << "used standard" << QStringList{"0.00", "0.0000", "0.5000", "1.50", ""};
    QTest::newRow("excluded standard") << "excluded standard" << QStringList{"", "", "", "", ""};
    QTest::newRow("unmeasured standard") << "unmeasured standard" << QStringList{"", "", "0.0000", "0.00", ""};
    // D.L = 3 x SD(first standard) x |k1| = 3 x 0.5 x 0.5.
    QTest::newRow("last standard") << "last standard" << QStringList{"100.00", "10.0000", "2.0000", "2.00", "0.7500"};
    QTest::newRow("sample blank") << "sample blank" << QStringList{"3.00", "", "0.1000", "3.25", ""};
    QTest::newRow("negative sample") << "negative sample" << QStringList{"5.00", "0.0000", "0.1250", "2.50", ""};
    QTest::newRow("factor 2") << "factor 2" << QStringList{"50.00", "2.5000", "0.1250", "0.25", ""};
  }
  void channelTexts() {
    QFETCH(QString, row);
    QFETCH(QStringList, tabs);
    for (int tab = 0; tab < 5; ++tab) {
      QCOMPARE(SampleCellText(*method_, *measurement_, tab, rows[row], 4), tabs[tab]);
      // Channel C's lamp is off (state 3): "0" on every tab.
      QCOMPARE(SampleCellText(*method_, *measurement_, tab, rows[row], 6), QStringLiteral("0"));
    }
  }

  void nameAndPlaceTexts() {
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["carrier blank"], 0), QStringLiteral("1"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 2, rows["used standard"], 0), QStringLiteral("Std.0"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 1, rows["sample blank"], 0), QStringLiteral("B1"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["last standard"], 1), QStringLiteral("Rack 3"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["last standard"], 2), QStringLiteral("55 tubes"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["last standard"], 3), QStringLiteral("7"));
    for (int column : {1, 2, 3})
      QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["excluded standard"], column), QString());
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["carrier blank"], 1), QString());
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["carrier blank"], 2), QString());
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, rows["carrier blank"], 3), QStringLiteral("0"));
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, nullptr, 0), QString());
    SAMPLE_PARAMS stray;
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, &stray, 0), QString());
  }

  // "*" when any channel, in use or not, beats the top standard's signal.
  void starAboveTopStandard() {
    SAMPLE_PARAMS* s = rows["factor 2"];
    for (int c = 0; c < 3; ++c) s->IF[c] = 100;
    QCOMPARE(SampleCellText(*method_, *measurement_, 3, s, 0), QStringLiteral("S2"));
    s->IF[1] = 100.5f;
    QCOMPARE(SampleCellText(*method_, *measurement_, 3, s, 0), QStringLiteral("S2*"));
    s->IF[1] = 100;
    s->IF[2] = 101;  // channel C's lamp is off; it still counts
    QCOMPARE(SampleCellText(*method_, *measurement_, 0, s, 0), QStringLiteral("S2*"));
  }

  void detectionLimitNeedsSlopeAndMeasuredLastStandard() {
    method_->CurveCoef[0][1] = -0.5;
    QCOMPARE(SampleCellText(*method_, *measurement_, 4, rows["last standard"], 4), QStringLiteral("0.7500"));
    method_->CurveCoef[0][1] = 0;
    QCOMPARE(SampleCellText(*method_, *measurement_, 4, rows["last standard"], 4), QString());
    method_->CurveCoef[0][1] = 0.5;
    rows["last standard"]->Measured = 0;
    QCOMPARE(SampleCellText(*method_, *measurement_, 4, rows["last standard"], 4), QString());
  }

  // Two channels B+C: column 4 shows B, column 5 C; column 6 is unmapped.
  void columnChannels() {
    method_->ChannelParams.ChannelConfig = 5;
    QCOMPARE(SampleColumnChannel(*method_, 4), 1);
    QCOMPARE(SampleColumnChannel(*method_, 5), 2);
    QCOMPARE(SampleColumnChannel(*method_, 6), 0);
    method_->ChannelParams.ChannelConfig = 4;
    QCOMPARE(SampleColumnChannel(*method_, 5), 2);
  }

  // The list stops at the first index whose three readings are all zero.
  void shownReadings() {
    SAMPLE_PARAMS s;
    for (int i = 0; i < 6; ++i) s.Reading[0][i] = 1;
    s.Reading[0][3] = 0;
    QCOMPARE(ShownReadingCount(s), 3);
    s.Reading[2][3] = 0.5f;  // zeros on A and B, 0.5 on C keep the item
    QCOMPARE(ShownReadingCount(s), 6);
    s.Reading[2][3] = 0.000009f;
    QCOMPARE(ShownReadingCount(s), 3);
  }

  // Removing reading 2 of 4: the others move up, the row is the rounded
  // mean of three with SD over three; down to one reading SD and RSD are 0.
  void removeReading() {
    SAMPLE_PARAMS* s = rows["sample blank"];
    SetReadings(s, {10.0, 99.0, 11.0, 12.5});
    QCOMPARE(RemoveReading(*s, 1), 3);
    RecalcReadings(*method_, *s);
    QCOMPARE(s->Reading[0][0], 10.0f);
    QCOMPARE(s->Reading[0][1], 11.0f);
    QCOMPARE(s->Reading[0][2], 12.5f);
    QCOMPARE(s->Reading[2][3], 0.0f);
    QCOMPARE(s->DataList->Count(), 3);
    QCOMPARE(s->DataList->GetItems(1)->GetItems(0)->Get(0), 2.0f);  // capture 1 was deleted
    const double three[] = {10.0, 11.0, 12.5};
    QCOMPARE(s->IF[0], float(RoundValue(Mean(three, 3))));
    QCOMPARE(s->Conc[0], float(EvalCurve(*method_, 0, s->IF[0])));
    QCOMPARE(s->SD[1], float(StdDev(three, 3)));
    QCOMPARE(s->RSD[2], float(RSDPercent(three, 3)));
    RemoveReading(*s, 2);
    RemoveReading(*s, 0);
    RecalcReadings(*method_, *s);
    QCOMPARE(s->IF[0], 11.0f);
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(s->SD[c], 0.0f);
      QCOMPARE(s->RSD[c], 0.0f);
    }
  }

  // Every window is examined, the one ending at the last reading too; ties
  // keep the earlier start.  The DL case: of 12 readings whose first is an
  // outlier, the consistent last 11 are taken.
  void bestWindows_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("start");
    QTest::newRow("6 readings: no window") << 7 << QList<double>{1, 2, 3, 4, 5, 6} << -5;
    QTest::newRow("7 readings: the one window") << 7 << QList<double>{1, 2, 3, 4, 5, 6, 7} << 0;
    QTest::newRow("8 readings: the last window") << 7 << QList<double>{9, 1, 1, 1, 1, 1, 1, 1} << 1;
    QTest::newRow("tie keeps the earlier") << 7 << QList<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 0;
    QTest::newRow("DL: outlier first of 12")
        << 11 << QList<double>{31.0, 1.01, 1.02, 1.0, 1.01, 1.02, 1.0, 1.01, 1.02, 1.0, 1.01, 1.02} << 1;
  }
  void bestWindows() {
    QFETCH(int, w);
    QFETCH(QList<double>, values);
    QFETCH(int, start);
    const std::vector<double> v(values.begin(), values.end());
    QCOMPARE(FindMinWindow(v, w, &StdDev, -5), start);
  }

  // After readings of standards change, every measured standard gets the
  // signal the run gives it: the rounded mean, less the zero standard's
  // mean when the first standard has the concentration 0.
  void zeroStandardRule_data() {
    QTest::addColumn<float>("firstConc");
    QTest::addColumn<bool>("zeroCaptures");
    QTest::addColumn<QList<float>>("expected");
    // Readings: first 2, 3 (mean 2.5); second 20.004, 20.006 (rounded 20.01);
    // last 40 (third standard excluded, fourth unmeasured and untouched).
    QTest::newRow("zero standard") << 0.0f << false << QList<float>{0, 17.51f, 37.5f, 0};
    QTest::newRow("non-zero first standard") << 1.0f << false << QList<float>{2.5f, 20.01f, 40, 0};
    QTest::newRow("zero standard without captures") << 0.0f << true << QList<float>{0, 20.01f, 40, 0};
  }
  void zeroStandardRule() {
    QFETCH(float, firstConc);
    QFETCH(bool, zeroCaptures);
    QFETCH(QList<float>, expected);
    SAMPLE_PARAMS* s0 = rows["used standard"];
    SAMPLE_PARAMS* s1 = rows["excluded standard"];
    SAMPLE_PARAMS* s3 = rows["last standard"];
    SAMPLE_PARAMS* s2 = rows["unmeasured standard"];
    SetReadings(s0, {2, 3});
    SetReadings(s1, {20.004, 20.006});
    SetReadings(s3, {40});
    if (zeroCaptures) s0->DataList->Clear();
    s0->Conc[0] = firstConc;
    ApplyZeroStandardRule(*method_, *measurement_);
    const QList<SAMPLE_PARAMS*> order{s0, s1, s3, s2};
    for (int i = 0; i < order.size(); ++i)
      for (int c = 0; c < 3; ++c) QCOMPARE(order[i]->IF[c], expected[i]);
    QCOMPARE(s3->Conc[0], 10.0f);  // nominal concentrations stay
  }

  void zeroStandardChannel() {
    for (auto [config, channel] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 0}, {5, 1}, {6, 0}})
      QCOMPARE(FirstChannelOfConfig(config), channel);
    rows["used standard"]->Conc[0] = 1;
    rows["used standard"]->Conc[1] = 0;
    method_->ChannelParams.ChannelConfig = 5;
    QVERIFY(HasZeroStandard(*method_, *measurement_));
    method_->ChannelParams.ChannelConfig = 3;
    QVERIFY(!HasZeroStandard(*method_, *measurement_));
  }
};

QTEST_GUILESS_MAIN(tst_SampleResults)
#include "tst_SampleResults.moc"
