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

QList<int> ValuesOf(const TMyList<Counted>& list) {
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
    QCOMPARE(ValuesOf(list), expected);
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
    QCOMPARE(ValuesOf(list), expected);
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

  // Every way of filling and emptying a list (reserved runs, appends after
  // them, insertions and deletions anywhere, growth past a block) against a
  // plain model: the values stay in order, every item keeps its address
  // for as long as it lives, and every item is freed once.
  void mixedEditsKeepOrderAddressesAndItems() {
    {
      TMyList<Counted> list;
      QList<int> model;
      QList<const Counted*> where;
      uint32_t seed = 12345;
      const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % n);
      };
      int value = 0;
      for (int step = 0; step < 4000; ++step) {
        // Every 100 steps the list starts afresh and is first filled from
        // its end only (appends, runs, the last item deleted), then edited
        // anywhere.
        const bool endOnly = step % 100 < 50;
        int op = next(10);
        if (endOnly && (op == 5 || op == 7)) op = 6;
        if (step % 100 == 0) op = 8;
        if (op < 4) {
          list.Add(Counted(value));
          model << value++;
          where << list.GetLast();
        } else if (op == 4) {
          const int n = next(40);
          list.Reserve(n);
          list.AddMany(n, [&](int i) { return Counted(value + i); });
          for (int i = 0; i < n; ++i) {
            model << value + i;
            where << list.GetItems(list.Count() - n + i);
          }
          value += n;
        } else if (op == 5) {
          const int at = next(static_cast<uint32_t>(model.size()) + 1);
          list.Insert(Counted(value), at);
          model.insert(at, value++);
          where.insert(at, list.GetItems(at));
        } else if (op < 8 && !model.isEmpty()) {
          const int at = op == 6 ? static_cast<int>(model.size()) - 1 : next(static_cast<uint32_t>(model.size()));
          list.Delete(at);
          model.removeAt(at);
          where.removeAt(at);
        } else if (op == 8 && (step % 100 == 0 || next(50) == 0)) {
          list.Clear();
          model.clear();
          where.clear();
        }
        QCOMPARE(list.Count(), model.size());
        QCOMPARE(Counted::live, model.size());
        for (int i = 0; i < model.size(); ++i) {
          if (list.GetItems(i) != where[i] || list.GetItems(i)->value != model[i])
            QFAIL(qPrintable(QString("step %1: item %2 moved or changed").arg(step).arg(i)));
        }
        if (!model.isEmpty()) QCOMPARE(list.IndexOf(where.last()), model.size() - 1);
      }
    }
    QCOMPARE(Counted::live, 0);
  }

  // Lists filled from one shared allocation (the captures of a sample read
  // from a file) free their items however they end: destroyed in any order,
  // moved away, grown past their piece, or the piece never taken.
  void listsFromSharedStorageFreeEverything() {
    {
      TMyListStorage* storage =
          TMyListStorage::Create(3 * TMyList<Counted>::StorageFor(5) + TMyList<TMyList<Counted>>::StorageFor(3));
      TMyList<TMyList<Counted>> captures;
      captures.ReserveFrom(*storage, 3);
      for (int c = 0; c < 3; ++c) {
        TMyList<Counted> capture;
        capture.ReserveFrom(*storage, 5);
        capture.AddMany(5, [c](int i) { return Counted(10 * c + i); });
        captures.Add(std::move(capture));
      }
      TMyList<Counted> more;
      more.ReserveFrom(*storage, 5);  // no room left: a block of its own
      more.AddMany(5, [](int i) { return Counted(i); });
      storage->Release();
      QCOMPARE(Counted::live, 20);
      TMyList<Counted> kept = std::move(*captures.GetItems(1));
      captures.GetItems(2)->Add(Counted(99));  // past its piece
      captures.GetItems(2)->Delete(0);
      QCOMPARE(ValuesOf(*captures.GetItems(2)), (QList<int>{21, 22, 23, 24, 99}));
      captures.Delete(0);
      QCOMPARE(ValuesOf(kept), (QList<int>{10, 11, 12, 13, 14}));
      QCOMPARE(Counted::live, 20 - 5 + 1 - 1);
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
    QCOMPARE(ValuesOf(list), (QList<int>{9, 2}));
    list = TMyList<Counted>();
    QCOMPARE(list.Count(), 0);
  }
};

QTEST_MAIN(MyListTest)
#include "tst_MyList.moc"
