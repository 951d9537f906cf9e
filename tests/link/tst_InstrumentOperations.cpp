// Each Instrument keeps the operations that hold its own link: two
// Instruments live side by side, a guard on one leaves the other idle, and
// what waits for the end of the operations runs from the event loop after
// the last guard of its own Instrument has gone.
#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <memory>
#include <optional>

#include "core/LinkOperationGuard.h"
#include "core/LinkOperations.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "support/FreshState.h"

namespace {

// An Instrument with state objects of its own.
struct OneInstrument : FreshState {
  Instrument instrument{method, measurement, session};
  LinkOperations& Operations() { return instrument.Operations(); }
};

}  // namespace

class TestInstrumentOperations : public QObject {
  Q_OBJECT

 private slots:
  void eachInstrumentKeepsItsOwnOperations() {
    OneInstrument a;
    OneInstrument b;
    int stopsA = 0;
    int stopsB = 0;
    std::optional<LinkOperationGuard> runA;
    runA.emplace(a.Operations(), [&] { ++stopsA; });
    LinkOperationGuard runB(b.Operations(), [&] { ++stopsB; });
    QVERIFY(a.Operations().Active());
    QVERIFY(b.Operations().Active());

    // A close of A asks A's run to stop, once, and leaves B's run alone.
    a.Operations().StopForClose();
    a.Operations().StopForClose();
    QCOMPARE(stopsA, 1);
    QCOMPARE(stopsB, 0);

    // A's waiting action runs after A's last guard, from the event loop,
    // although B still holds its link.
    int endedA = 0;
    a.Operations().WhenEnded([&] { ++endedA; });
    QCoreApplication::processEvents();
    QCOMPARE(endedA, 0);
    runA.reset();
    QVERIFY(!a.Operations().Active());
    QVERIFY(b.Operations().Active());
    QCOMPARE(endedA, 0);  // never inside the frame that released the guard
    QTRY_COMPARE(endedA, 1);
    QCoreApplication::processEvents();
    QCOMPARE(endedA, 1);
  }

  // An operation that begins before the queued action runs keeps it
  // waiting; an Instrument that is gone runs nothing it had queued.
  void waitingActionFollowsItsInstrument() {
    OneInstrument a;
    int ended = 0;
    a.Operations().WhenEnded([&] { ++ended; });
    std::optional<LinkOperationGuard> again;
    again.emplace(a.Operations());
    QCoreApplication::processEvents();
    QCOMPARE(ended, 0);
    again.reset();
    QTRY_COMPARE(ended, 1);

    auto gone = std::make_unique<OneInstrument>();
    gone->Operations().WhenEnded([&] { ++ended; });
    std::optional<LinkOperationGuard> outlives;
    outlives.emplace(gone->Operations());
    gone.reset();
    outlives.reset();  // its registry went before it: nothing to tell
    QCoreApplication::processEvents();
    QCOMPARE(ended, 1);
  }
};

QTEST_GUILESS_MAIN(TestInstrumentOperations)
#include "tst_InstrumentOperations.moc"
