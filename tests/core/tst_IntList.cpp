// Integer lists as comma texts, the form the settings file uses for the
// lamp currents.
#include <QChar>
#include <QList>
#include <QString>
#include <QTest>

#include "core/IntList.h"

// Checks the conversion between comma texts and int arrays in both directions. Parsing fills an
// array that already holds values and returns how many it set; it ends at the first item that is
// no integer or when the array is full, and later elements keep what they held.
class IntListTest : public QObject {
  Q_OBJECT
 private slots:
  void textToIntList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");  // the three values after, starting from 7,7,7
    QTest::addColumn<int>("set");
    QTest::newRow("three") << "40,45,50" << QList<int>{40, 45, 50} << 3;
    QTest::newRow("stops at x") << "40,x,50" << QList<int>{40, 7, 7} << 1;
    QTest::newRow("two items") << "35,40" << QList<int>{35, 40, 7} << 2;
    QTest::newRow("five items") << "1,2,3,4,5" << QList<int>{1, 2, 3} << 3;
    QTest::newRow("blanks separate") << "10 20 30" << QList<int>{10, 20, 30} << 3;
    QTest::newRow("blanks around commas") << " 10 , 20 ,30 " << QList<int>{10, 20, 30} << 3;
    QTest::newRow("quoted") << "\"10\",\"20\",30" << QList<int>{10, 20, 30} << 3;
    // Quotes hold the blank inside the item, so "1 0" is one item and no number; parsing ends
    // before anything is set.
    QTest::newRow("quoted with blank") << "\"1 0\",20" << QList<int>{7, 7, 7} << 0;
    QTest::newRow("empty item") << "10,,30" << QList<int>{10, 7, 7} << 1;
    // The empty item after the last comma is not read as 0: the third value stays 7.
    QTest::newRow("trailing comma") << "10,20," << QList<int>{10, 20, 7} << 2;
    QTest::newRow("empty text") << "" << QList<int>{7, 7, 7} << 0;
    QTest::newRow("hex and negative") << "0x10,-5" << QList<int>{16, -5, 7} << 2;
    QTest::newRow("zero char ends") << QString("1,2") + QChar(0) + ",3" << QList<int>{1, 2, 7} << 2;
  }
  void textToIntList() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    QFETCH(int, set);
    // The 7s make untouched elements visible, which zeros would not.
    int values[3] = {7, 7, 7};
    QCOMPARE(TextToIntList(text, values), set);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE((QList<int>{values[0], values[1], values[2]}), expected);
  }

  void intListToText() {
    const int v[3] = {40, 40, 40};
    QCOMPARE(IntListToText(3, v), QString("40,40,40"));
    const int w[3] = {-1, 0, 123};
    // Without a count the whole array is written.
    QCOMPARE(IntListToText(w), QString("-1,0,123"));
    QCOMPARE(IntListToText(0, v), QString());
  }
};

QTEST_GUILESS_MAIN(IntListTest)
#include "tst_IntList.moc"
