// The Esc key of long loops: latched by an event filter, consumed by the
// check, never taking an event away from its window.
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>

#include <QKeyEvent>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/AbortKey.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "stationwidgets/EscWatcher.h"
#include "support/LiveTestAccess.h"

class AbortKeyTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    InstallAbortKeyFilter();
    ClearAbortKey();
    // A press stays fresh for a minute here: a busy machine between the key
    // and the check never makes it stale.
    SetAbortKeyLatchMs(60000);
    measurement_ = std::make_unique<Measurement>();
    measurement_->Measuring = 1;
  }
  void cleanup() {
    SetAbortKeyHeld(false);
    measurement_.reset();
  }

  void escStopsOnceAndKeepsTheKeyForItsWindow() {
    QLineEdit edit;
    edit.show();
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));

    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClicks(&edit, "ab");
    QVERIFY(!CheckAbortKey(*measurement_, 'A'));     // only Esc is watched
    QVERIFY(CheckAbortKey(*measurement_, VK_ESCAPE));
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));  // the press is reported once
    QCOMPARE(measurement_->StopRequested.load(), uint8_t{1});  // the measurement is stopped
    QCOMPARE(measurement_->Measuring.load(), uint8_t{0});
    QCOMPARE(edit.text(), QStringLiteral("ab"));  // no key was swallowed
  }

  // Esc typed while live points are collected reaches its window in the
  // collection's own event pass, and the collection ends with the
  // measurement stopped.
  void escTypedDuringACollectionEndsIt() {
    QLineEdit edit;
    edit.show();
    measurement_->Live().BeginReading();
    measurement_->LinkUpQuery = [] { return true; };
    std::atomic<bool> stop{false};
    std::thread writer([this, &stop] {
      for (float k = 0; !stop.load(); k += 1.0f) {
        LiveTestAccess::Writer(measurement_->Live()).Store({k, 0, 0});
        LiveTestAccess::Writer(measurement_->Live()).WakeWaiters();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    QTimer::singleShot(50, &edit, [&edit] {
      QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    TDoubleChannelDataList capture;
    const CollectEnd end = CollectLivePoints(*measurement_, capture, 1000000, 0);
    stop = true;
    writer.join();
    QCOMPARE(end, CollectEnd::Cancelled);
    QCOMPARE(measurement_->StopRequested.load(), uint8_t{1});
    QVERIFY(!measurement_->Live().ReadingOn());
  }

  void pendingEventsRunInsideTheCheck() {
    // A click posted before the check is delivered, not dropped.
    int delivered = 0;
    QTimer::singleShot(0, [&] { ++delivered; });
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));
    QCOMPARE(delivered, 1);
  }

  void stalePressIsForgotten() {
    // The latch is wall time (a press the user made long ago): three
    // times it has passed.
    SetAbortKeyLatchMs(50);
    QWidget window;
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::qWait(150);
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));
  }

  void escOfAModalDialogBelongsToTheDialog() {
    QDialog dialog;
    QTimer::singleShot(50, &dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QTimer::singleShot(3000, &dialog, [&] { dialog.done(99); });  // never hang
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));
  }

  void escClosingAPopupMenuIsNotLatched() {
    QWidget window;
    window.show();
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Item"));
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
    QTest::keyClick(&menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu.isVisible());
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));  // a measurement started next is not stopped
  }

  // The same watcher follows whether Esc is held down, also inside a modal
  // dialog (where the press is the dialog's and is not latched); leaving
  // the application lets it go.
  void escHeldDownIsFollowed() {
    QWidget window;
    window.show();
    QTest::keyPress(&window, Qt::Key_Escape);
    QVERIFY(AbortKeyHeld());
    QTest::keyRelease(&window, Qt::Key_Escape);
    QVERIFY(!AbortKeyHeld());
    ClearAbortKey();

    QDialog dialog;
    bool heldInDialog = false;
    QTimer::singleShot(50, &dialog, [&] {
      QTest::keyPress(&dialog, Qt::Key_Escape);
      heldInDialog = AbortKeyHeld();  // the press also closed the dialog
    });
    QTimer::singleShot(3000, &dialog, [&] { dialog.done(99); });  // never hang
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(heldInDialog);
    QVERIFY(!CheckAbortKey(*measurement_, VK_ESCAPE));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    QVERIFY(!AbortKeyHeld());
  }

 private:
  std::unique_ptr<Measurement> measurement_;
};

QTEST_MAIN(AbortKeyTest)
#include "tst_AbortKey.moc"
