// The setup page's checks of the standard solution, the lamp mask and its
// default values.
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QtTest>

#include "core/Globals.h"
#include "setup/TSetupForm.h"

class tst_SetupPage : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    ChannelParams = CHANNEL_PARAMS();
    StockParams = STOCK_PARAMS();
    delete ConcList;
    ConcList = new TConcList();
  }
  void cleanupTestCase() {
    delete ConcList;
    ConcList = nullptr;
  }

  void changedMarksStartSet() {
    TSetupForm page(nullptr);
    for (uint8_t mark : page.ChangedMarks) QCOMPARE(mark, uint8_t(1));
    QCOMPARE(page.LockableGroupBoxes().size(), size_t(12));
    for (QGroupBox* box : page.LockableGroupBoxes()) QVERIFY(box);
  }

  void defaults() {
    TSetupForm page(nullptr);
    page.SetDefaultHighVoltage();
    page.SetDefaultMainCurrents();
    page.SetDefaultAuxCurrents();
    QCOMPARE(page.HVEdit->text(), QStringLiteral("280"));
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(page.MainCurrentEdits[c]->text(), QStringLiteral("40"));
      QCOMPARE(page.AuxCurrentEdits[c]->text(), QStringLiteral("40"));
    }
  }

  void stockConcentration_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("config");
    QTest::addColumn<double>("stockC");
    QTest::addColumn<bool>("ok");
    QTest::newRow("no auto dilution") << false << 6 << 0.0 << true;
    QTest::newRow("C used, zero") << true << 4 << 0.0 << false;
    QTest::newRow("C unused, zero") << true << 3 << 0.0 << true;
    QTest::newRow("C used, set") << true << 6 << 5.0 << true;
  }
  void stockConcentration() {
    QFETCH(bool, autoDilute);
    QFETCH(int, config);
    QFETCH(double, stockC);
    QFETCH(bool, ok);
    TSetupForm page(nullptr);
    page.AutoDiluteCheckBox->setChecked(autoDilute);
    ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    StockParams.OrigConc[2] = stockC;
    QCOMPARE(page.CheckStockConcentration(), ok);
  }

  void autoDiluteStandards_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("check");
    QTest::addColumn<double>("standard");  // one row, channel A; stock 10
    QTest::addColumn<int>("result");
    QTest::newRow("off") << false << 2 << 50.0 << 0;
    QTest::newRow("2: above stock") << true << 2 << 10.5 << 2;
    QTest::newRow("2: equal to stock") << true << 2 << 10.0 << 0;
    QTest::newRow("1: below a twentieth") << true << 1 << 0.4 << 1;
    QTest::newRow("1: a twentieth") << true << 1 << 0.5 << 0;
    QTest::newRow("other check") << true << 3 << 50.0 << 0;
  }
  void autoDiluteStandards() {
    QFETCH(bool, autoDilute);
    QFETCH(int, check);
    QFETCH(double, standard);
    QFETCH(int, result);
    TSetupForm page(nullptr);
    page.AutoDiluteCheckBox->setChecked(autoDilute);
    ChannelParams.ChannelConfig = 0;
    CONC_PARAMS row;
    row.Conc[0] = standard;
    ConcList->Add(row);
    QCOMPARE(page.CheckAutoDiluteStandards(check), result);
  }

  void maskToConfiguration() {
    const int expected[8] = {-1, 0, 1, 3, 2, 4, 5, 6};
    for (int mask = 0; mask < 8; ++mask) QCOMPARE(ChannelConfigOfMask(mask), expected[mask]);
    QCOMPARE(ChannelConfigOfMask(8), -1);
  }

  void lampBarsSetTheConfiguration() {
    TSetupForm page(nullptr);
    ChannelParams.ChannelConfig = 6;
    page.FirstElementBar->setValue(LampInUse);
    page.SecondElementBar->setValue(LampStopped);
    page.ThirdElementBar->setValue(LampInUse);
    page.UpdateLampChannelMask();
    QCOMPARE(LampChannelMask, 5);
    QCOMPARE(int(ChannelParams.ChannelConfig), 4);
    QCOMPARE(LampStates[1], uint16_t(LampStopped));
    // No lamp in use: the configuration stays.
    page.FirstElementBar->setValue(LampPreheating);
    page.ThirdElementBar->setValue(LampStopped);
    page.UpdateLampChannelMask();
    QCOMPARE(LampChannelMask, 0);
    QCOMPARE(int(ChannelParams.ChannelConfig), 4);
  }
};

QTEST_MAIN(tst_SetupPage)
#include "tst_SetupPage.moc"
