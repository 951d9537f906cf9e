// The owning list: index rules, copies, stable item pointers and release of
// every item exactly once.
#include <QTest>

#include <stdexcept>

#include "core/MyList.h"
#include "core/SampleRecords.h"

namespace {

// Counts live instances so that a test sees every item freed exactly once.
struct Counted {
  static inline int live = 0;
  int value = 0;
  explicit Counted(int v = 0) : value(v) { ++live; }
  Counted(const Counted& o) : value(o.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};

TMyList<Counted> ListOf(std::initializer_list<int> values) {
  TMyList<Counted> list;
  for (int v : values) list.Add(Counted(v));
  return list;
}

QList<int> Values(const TMyList<Counted>& list) {
  QList<int> out;
  for (int i = 0; i < list.Count(); ++i) out << list.GetItems(i)->value;
  return out;
}

}  // namespace

class MyListTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QCOMPARE(Counted::live, 0); }
  void cleanup() { QCOMPARE(Counted::live, 0); }

  void emptyListAnswersNullAndIgnoresDeletes() {
    TMyList<Counted> list;
    QCOMPARE(list.Count(), 0);
    QVERIFY(list.GetItems(0) == nullptr);
    QVERIFY(list.GetItems(-1) == nullptr);
    QVERIFY(list.GetLast() == nullptr);
    list.Clear();
    list.Delete(0);
    QCOMPARE(list.Count(), 0);
  }

  void addStoresIndependentCopies() {
    TMyList<Counted> list;
    Counted a(1), b(2);
    QCOMPARE(list.Add(a), 0);
    QCOMPARE(list.Add(b), 1);
    QCOMPARE(list.Count(), 2);
    Counted* stored = list.GetItems(1);
    QVERIFY(stored != &b);
    QCOMPARE(stored->value, 2);
    QCOMPARE(list.GetLast(), stored);
    b.value = 99;
    QCOMPARE(list.GetItems(1)->value, 2);
    QVERIFY(list.GetItems(2) == nullptr);
  }

  void deleteRespectsRange_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("below 0") << -1 << QList<int>{10, 11, 12};
    QTest::newRow("Count") << 3 << QList<int>{10, 11, 12};
    QTest::newRow("first") << 0 << QList<int>{11, 12};
    QTest::newRow("middle") << 1 << QList<int>{10, 12};
    QTest::newRow("last") << 2 << QList<int>{10, 11};
  }
  void deleteRespectsRange() {
    QFETCH(int, index);
    QFETCH(QList<int>, expected);
    TMyList<Counted> list = ListOf({10, 11, 12});
    list.Delete(index);
    QCOMPARE(Values(list), expected);
    QCOMPARE(Counted::live, expected.size());
  }

  void insertPlacesCopyOrThrowsUnchanged_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("front") << 0 << false << QList<int>{7, 1, 2};
    QTest::newRow("middle") << 1 << false << QList<int>{1, 7, 2};
    QTest::newRow("Count appends") << 2 << false << QList<int>{1, 2, 7};
    QTest::newRow("Count + 1") << 3 << true << QList<int>{1, 2};
    QTest::newRow("below 0") << -1 << true << QList<int>{1, 2};
  }
  void insertPlacesCopyOrThrowsUnchanged() {
    QFETCH(int, index);
    QFETCH(bool, throws);
    QFETCH(QList<int>, expected);
    TMyList<Counted> list = ListOf({1, 2});
    bool threw = false;
    try {
      list.Insert(Counted(7), index);
    } catch (const std::out_of_range&) {
      threw = true;
    }
    QCOMPARE(threw, throws);
    QCOMPARE(Values(list), expected);
    QCOMPARE(Counted::live, expected.size());
  }

  void itemPointersStayValid() {
    TMyList<Counted> list = ListOf({5, 6});
    Counted* first = list.GetItems(0);
    Counted* second = list.GetItems(1);
    for (int i = 0; i < 200; ++i) list.Add(Counted(i));
    list.Insert(Counted(-1), 0);
    list.Delete(0);
    list.Delete(list.Count() - 1);
    QCOMPARE(list.GetItems(0), first);
    QCOMPARE(list.GetItems(1), second);
    QCOMPARE(first->value, 5);
    first->value = 50;  // changed in place through the pointer
    QCOMPARE(list.GetItems(0)->value, 50);
  }

  void indexOfIsByIdentity() {
    TMyList<SAMPLE_PARAMS> list;
    SAMPLE_PARAMS a, b;
    a.SetName("A");
    b.SetName("B");
    list.Add(a);
    list.Add(b);
    list.Add(a);
    QCOMPARE(list.IndexOf(list.GetItems(0)), 0);
    QCOMPARE(list.IndexOf(list.GetItems(2)), 2);  // equal contents, other item
    QCOMPARE(list.IndexOf(&a), -1);               // equal record held elsewhere
    QCOMPARE(list.IndexOf(nullptr), -1);
  }

  void clearAndDestructorFreeEveryItemOnce() {
    {
      TMyList<Counted> list = ListOf({1, 2, 3});
      QCOMPARE(Counted::live, 3);
      list.Clear();
      QCOMPARE(Counted::live, 0);
      QCOMPARE(list.Count(), 0);
      list.Add(Counted(4));
      list.Add(Counted(5));
    }
    QCOMPARE(Counted::live, 0);
  }

  void listOfCapturesFreesNestedItems() {
    {
      TMyList<TMyList<Counted>> captures;
      TMyList<Counted> first = ListOf({1, 2, 3});
      captures.Add(std::move(first));  // the points move, none is copied
      QCOMPARE(first.Count(), 0);
      QCOMPARE(Counted::live, 3);
      TMyList<Counted> second = ListOf({4, 5});
      captures.Add(second);  // a copy: the argument keeps its own points
      QCOMPARE(Counted::live, 7);
      second.Clear();
      QCOMPARE(captures.GetItems(1)->GetItems(1)->value, 5);
      captures.Delete(0);
      QCOMPARE(Counted::live, 2);
      captures.Add(ListOf({6}));
    }
    QCOMPARE(Counted::live, 0);
  }

  void copiedListOwnsItsOwnItems() {
    TMyList<Counted> list = ListOf({1, 2});
    TMyList<Counted> copy = list;
    QVERIFY(copy.GetItems(0) != list.GetItems(0));
    copy.GetItems(0)->value = 9;
    QCOMPARE(list.GetItems(0)->value, 1);
    list = copy;
    QCOMPARE(Values(list), (QList<int>{9, 2}));
    list = TMyList<Counted>();
    QCOMPARE(list.Count(), 0);
  }
};

QTEST_MAIN(MyListTest)
#include "tst_MyList.moc"
