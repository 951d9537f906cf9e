// The texts of the result table by row and channel: the row layout with its
// three switches, titles, stored values, concentrations of unknowns through
// the sample factor, unit names and the rows, channels and units that do not
// exist.
#include <QTest>

#include <cmath>
#include <limits>

#include "report/ResultCellTexts.h"
#include "support/SampleListsBuilder.h"

namespace {

struct Switches {
  bool stdBlanks, stds, unkBlanks;
};
const Switches kResult{false, true, false};
const Switches kFull{true, true, true};

// Three carrier blanks, three standards (the second left out of the fit),
// one sample blank, two unknowns.
void BuildLayoutLists(SampleListsBuilder& lists) {
  lists.Channels(0, 2);
  for (int i = 1; i <= 3; ++i) lists.CarrierBlank(QString("b%1").arg(i), QString("Blank%1").arg(i));
  lists.Standard("s1", "Std1");
  lists.Standard("s2", "Std2").Excluded();
  lists.Standard("s3", "Std3");
  lists.SampleBlank("k1", "SBlank1");
  lists.Unknown("u1", "Unk1");
  lists.Unknown("u2", "Unk2");
}

}  // namespace

class ResultCellTextsTest : public QObject {
  Q_OBJECT
 private slots:
  void rowLayout_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("name");
    // Result setting: titles, the standards of the fit, the unknowns.
    QTest::newRow("result title") << false << 0 << "No." << "Name";
    QTest::newRow("result std 1") << false << 1 << "s1" << "Std1";
    QTest::newRow("result std 3") << false << 2 << "s3" << "Std3";
    QTest::newRow("result unk 1") << false << 3 << "u1" << "Unk1";
    QTest::newRow("result unk 2") << false << 4 << "u2" << "Unk2";
    QTest::newRow("result past end") << false << 5 << "" << "";
    QTest::newRow("result negative") << false << -1 << "" << "";
    // Full setting: the last two carrier blanks, every standard, an empty
    // sample-blank pair (one sample blank only), the unknowns.
    QTest::newRow("full blank 2") << true << 1 << "b2" << "Blank2";
    QTest::newRow("full blank 3") << true << 2 << "b3" << "Blank3";
    QTest::newRow("full std 1") << true << 3 << "s1" << "Std1";
    QTest::newRow("full std 2 (excluded)") << true << 4 << "s2" << "Std2";
    QTest::newRow("full std 3") << true << 5 << "s3" << "Std3";
    QTest::newRow("full sample-blank pair 1") << true << 6 << "" << "";
    QTest::newRow("full sample-blank pair 2") << true << 7 << "" << "";
    QTest::newRow("full unk 1") << true << 8 << "u1" << "Unk1";
    QTest::newRow("full unk 2") << true << 9 << "u2" << "Unk2";
    QTest::newRow("full past end") << true << 10 << "" << "";
  }
  void rowLayout() {
    QFETCH(bool, full);
    QFETCH(int, row);
    QFETCH(QString, no);
    QFETCH(QString, name);
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    BuildLayoutLists(lists);
    const Switches s = full ? kFull : kResult;
    QCOMPARE(ResultRowCount(measurement, s.stdBlanks, s.stds, s.unkBlanks), full ? 10 : 5);
    QCOMPARE(ResultNoText(measurement, row, s.stdBlanks, s.stds, s.unkBlanks), no);
    QCOMPARE(ResultNameText(measurement, row, s.stdBlanks, s.stds, s.unkBlanks), name);
    // An empty pair row is empty in every column, not a record of a
    // neighbouring block.
    if (no.isEmpty() && row > 0)
      for (int channel = 0; channel < 3; ++channel)
        QCOMPARE(ResultIfText(method, measurement, channel, row, s.stdBlanks, s.stds, s.unkBlanks), QString());
  }

  void standardWithoutFlagIsLeftOut() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2);
    lists.Standard("s1", "Std1");
    SAMPLE_PARAMS extra;
    extra.SetNo("s9");
    measurement.StdList.Add(extra);  // no fit flag
    lists.Unknown("u1", "Unk1");
    QCOMPARE(FittedStandardCount(measurement), 1);
    QCOMPARE(ResultNoText(measurement, 2, false, true, false), QString("u1"));
    QCOMPARE(ResultNoText(measurement, 2, true, true, false), QString());  // carrier pair shifts it
    QCOMPARE(ResultNoText(measurement, 4, true, true, false), QString("s9"));
  }

  void cellTexts_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    // Titles: element symbol, a blank, the column word; no element: "".
    QTest::newRow("title As IF") << "IF" << 0 << 0 << "As IF";
    QTest::newRow("title As SD") << "SD" << 0 << 0 << "As SD";
    QTest::newRow("title As RSD") << "RSD" << 0 << 0 << "As RSD";
    QTest::newRow("title As Conc.") << "Conc" << 0 << 0 << "As Conc.";
    QTest::newRow("title As Unit") << "Unit" << 0 << 0 << "As Unit";
    QTest::newRow("title Se Conc.") << "Conc" << 1 << 0 << "Se Conc.";
    for (const char* column : {"IF", "SD", "RSD", "Conc", "Unit"})
      QTest::newRow(qPrintable(QString("title element 11 %1").arg(column))) << column << 2 << 0 << "";
    // Row 1: the standard shows its own concentration and unit.
    QTest::newRow("std IF") << "IF" << 0 << 1 << "1234.57";
    QTest::newRow("std SD") << "SD" << 0 << 1 << "0.1235";
    QTest::newRow("std RSD") << "RSD" << 0 << 1 << "2.35";
    QTest::newRow("std conc, no conversion") << "Conc" << 0 << 1 << "2.5000";
    QTest::newRow("std unit") << "Unit" << 0 << 1 << "ug/mL";
    QTest::newRow("std unit out of range") << "Unit" << 1 << 1 << "";
    // Row 2: measured, concentration -0.01.
    QTest::newRow("negative conc") << "Conc" << 0 << 2 << "0.0000";
    QTest::newRow("liquid unit 1") << "Unit" << 0 << 2 << "ug/L";
    // Row 3: not measured: no value at all, its name and unit stay.
    QTest::newRow("unmeasured IF") << "IF" << 0 << 3 << "";
    QTest::newRow("unmeasured SD") << "SD" << 0 << 3 << "";
    QTest::newRow("unmeasured RSD") << "RSD" << 0 << 3 << "";
    QTest::newRow("unmeasured conc") << "Conc" << 0 << 3 << "";
    QTest::newRow("unmeasured unit") << "Unit" << 0 << 3 << "ug/L";
    // Row 4: liquid, 0.5 mg/L on the curve, result in ug/L, dilution 2.
    QTest::newRow("liquid factor example") << "Conc" << 0 << 4 << "1000.0000";
    // Row 5: solid, 2.0 ug/L on the curve, 0.5 g made up to 50 mL, mg/kg.
    QTest::newRow("solid factor example") << "Conc" << 1 << 5 << "0.2000";
    QTest::newRow("solid unit 1") << "Unit" << 1 << 5 << "mg/kg";
    QTest::newRow("solid unit out of range") << "Unit" << 0 << 5 << "";
    // Row 6: sample kind 2.
    QTest::newRow("kind 2 unit") << "Unit" << 0 << 6 << "";
    QTest::newRow("liquid unit out of range") << "Unit" << 1 << 2 << "";
    // Rows 7..9: amount 0, volume 0, amount not a number: no concentration.
    QTest::newRow("amount 0") << "Conc" << 0 << 7 << "";
    QTest::newRow("volume 0") << "Conc" << 0 << 8 << "";
    QTest::newRow("amount NaN") << "Conc" << 0 << 9 << "";
    QTest::newRow("amount 0, IF still shown") << "IF" << 0 << 7 << "3.00";
    // Rows and channels that do not exist.
    QTest::newRow("row past end") << "IF" << 0 << 10 << "";
    QTest::newRow("negative row") << "Conc" << 0 << -1 << "";
    QTest::newRow("channel 3") << "IF" << 3 << 1 << "";
    QTest::newRow("channel -1 title") << "Unit" << -1 << 0 << "";
  }
  void cellTexts() {
    QFETCH(QString, column);
    QFETCH(int, channel);
    QFETCH(int, row);
    QFETCH(QString, text);
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(6, 2, 3, 11).StdUnits(0, 1, 1);
    lists.Standard("1", "Std").If({1234.567f}).Sd({0.12345f}).Rsd({2.345f}).Conc({2.5f}).Units({2, 4});
    lists.Unknown("2", "Neg").Measured({5}, {-0.01f}).Units({1, 4});
    lists.Unknown("3", "Unmeasured").If({9}).Conc({0.7f}).Units({1});
    lists.Unknown("4", "Liquid").Measured({1}, {0.5f}).Units({1}).Dilution(2, 1, 1);
    lists.Unknown("5", "Solid").Measured({1, 1}, {0, 2.0f}).Kind(1).Units({5, 1}).Dilution(1, 0.5f, 50);
    lists.Unknown("6", "Kind2").Measured({1}, {1}).Kind(2).Units({1, 4});
    lists.Unknown("7", "NoAmount").Measured({3}, {1}).Dilution(1, 0, 1);
    lists.Unknown("8", "NoVolume").Measured({3}, {1}).Dilution(1, 1, 0);
    lists.Unknown("9", "NaNAmount").Measured({3}, {1}).Dilution(1, std::numeric_limits<float>::quiet_NaN(), 1);
    QString actual;
    if (column == "IF") actual = ResultIfText(method, measurement, channel, row, false, true, false);
    if (column == "SD") actual = ResultSdText(method, measurement, channel, row, false, true, false);
    if (column == "RSD") actual = ResultRsdText(method, measurement, channel, row, false, true, false);
    if (column == "Conc") actual = ResultConcText(method, measurement, channel, row, false, true, false);
    if (column == "Unit") actual = ResultUnitText(method, measurement, channel, row, false, true, false);
    QCOMPARE(actual, text);
  }

  void sampleConcFactor() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(3, 2, 3).StdUnits(0, 1, 1);
    lists.Unknown("1", "Liquid").Units({1}).Dilution(2, 1, 1);
    lists.Unknown("2", "Solid").Kind(1).Units({0, 1}).Dilution(1, 0.5f, 50);
    lists.Unknown("3", "NoAmount").Dilution(1, 0, 1);
    QVERIFY(std::abs(SampleConcFactor(method, measurement, 0, 0) - 2000.0) < 1e-9);
    QVERIFY(std::abs(SampleConcFactor(method, measurement, 1, 1) - 0.1) < 1e-12);
    QVERIFY(std::isnan(SampleConcFactor(method, measurement, 2, 0)));
    QVERIFY(std::isnan(SampleConcFactor(method, measurement, 3, 0)));   // no such unknown
    QVERIFY(std::isnan(SampleConcFactor(method, measurement, 0, 3)));   // no such channel
    QVERIFY(std::isnan(SampleConcFactor(method, measurement, -1, 0)));
  }

  // Nothing is cached: a change of the records or the method shows at once.
  void followsTheLists() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2).StdUnits(1, 1, 1);
    auto unknown = lists.Unknown("1", "U").Units({1});
    QCOMPARE(ResultConcText(method, measurement, 0, 1, false, true, false), QString());
    unknown.Measured({1}, {0.25f});
    QCOMPARE(ResultConcText(method, measurement, 0, 1, false, true, false), QString("0.2500"));
    unknown.Dilution(4, 1, 1);
    QCOMPARE(ResultConcText(method, measurement, 0, 1, false, true, false), QString("1.0000"));
    lists.Channels(0, 8);
    QCOMPARE(ResultIfText(method, measurement, 0, 0, false, true, false), QString("Hg IF"));
  }
};

QTEST_MAIN(ResultCellTextsTest)
#include "tst_ResultCellTexts.moc"
