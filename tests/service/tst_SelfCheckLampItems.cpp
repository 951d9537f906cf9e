// The reading of a lamp's information items by the self-diagnosis wizard,
// with replies missing, against the instrument simulator in scaled time.
#include <QStringLiteral>
#include <QTest>

#include "SelfFormFixture.h"

namespace {

constexpr double kLampItemsScale = 0.02;

}  // namespace

class tst_SelfCheckLampItems : public QObject {
  Q_OBJECT

 private slots:
  void readAllLampItems_data();
  void readAllLampItems();
};

void tst_SelfCheckLampItems::readAllLampItems_data() {
  QTest::addColumn<QString>("rule");
  QTest::addColumn<int>("result");
  QTest::addColumn<bool>("copied");
  QTest::newRow("all answered") << "" << 0 << true;
  QTest::newRow("one wait fails") << "silent 34.2.5:1" << 1 << false;
  QTest::newRow("two waits fail") << "silent 34.2:2" << 2 << false;
  // Six of seven failed still gives 0, but the record is the instrument's
  // only when every item was read.
  QTest::newRow("six waits fail") << "silent 34.2:6" << 0 << false;
  QTest::newRow("all seven fail") << "silent 34.2:7" << 7 << false;
}

void tst_SelfCheckLampItems::readAllLampItems() {
  QFETCH(QString, rule);
  QFETCH(int, result);
  QFETCH(bool, copied);
  SelfFormFixture f(kLampItemsScale);
  QVERIFY(f.Start());
  TSelfForm& form = f.Open();
  if (!rule.isEmpty()) QVERIFY(f.sim.Control(rule));
  QCOMPARE(form.ReadAllLampItems(2), result);
  // Through the test: the record of channel B is copied only when every
  // item was answered.
  if (!rule.isEmpty()) QVERIFY(f.sim.Control(rule));
  form.Record().ChannelMode = 1;
  f.Tick({1});
  form.RunModuleTests();
  QCOMPARE(form.Record().ChannelRecords[1].UsedTime == 121.0, copied);
}

QTEST_MAIN(tst_SelfCheckLampItems)
#include "tst_SelfCheckLampItems.moc"
