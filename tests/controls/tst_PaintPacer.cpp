// The window thread's pacers share their showings: a plot's and the gauge's
// paced changes are painted in one pass, at most once per interval, instead
// of each on its own timer.
#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "controls/PaintPacer.h"

class PaintPacerTest : public QObject {
  Q_OBJECT
 private slots:
  void pacersOfOneIntervalShowTogether();
  void endedPacerIsNotShown();
};

void PaintPacerTest::pacersOfOneIntervalShowTogether() {
  std::vector<char> shown;
  // An interval no other pacer of the tests uses: its group is this test's.
  constexpr int kInterval = 400;
  PaintPacer a([&] { shown.push_back('a'); }, kInterval);
  PaintPacer b([&] { shown.push_back('b'); }, kInterval);
  PaintPacer other([&] { shown.push_back('o'); }, kInterval + 1);

  a.Mark();  // nothing shown lately: at once
  QCOMPARE(shown, std::vector<char>{'a'});
  b.Mark();  // a was just shown: b waits for the interval's end
  QVERIFY(b.Pending());
  a.Mark();
  QVERIFY(a.Pending());
  other.Mark();  // another interval paces on its own
  QCOMPARE(shown, (std::vector<char>{'a', 'o'}));

  // Both in one pass, in the order they were marked.
  QTRY_VERIFY(!b.Pending());
  QVERIFY(!a.Pending());
  QCOMPARE(shown, (std::vector<char>{'a', 'o', 'b', 'a'}));
}

void PaintPacerTest::endedPacerIsNotShown() {
  int shown = 0;
  constexpr int kInterval = 300;
  PaintPacer first([&] { ++shown; }, kInterval);
  auto second = std::make_unique<PaintPacer>([&] { ++shown; }, kInterval);
  first.Mark();
  second->Mark();
  first.Mark();
  QVERIFY(second->Pending());
  second.reset();  // its widget went while its change waited
  QTRY_VERIFY(!first.Pending());
  QCOMPARE(shown, 2);
}

QTEST_MAIN(PaintPacerTest)
#include "tst_PaintPacer.moc"
