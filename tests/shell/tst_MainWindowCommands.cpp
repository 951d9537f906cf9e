// The commands on the real main window: closing it runs the close sequence,
// and close requests made while the power-off cleaning runs are ignored.
#include <QCloseEvent>
#include <QTimer>
#include <QtTest>

#include "../support/ScriptedPresenter.h"
#include "MainFormFixture.h"
#include "core/Globals.h"
#include "link/LinkFixture.h"

class TestMainWindowCommands : public QObject {
  Q_OBJECT
 private slots:
  void closeDuringCleaningIsIgnored() {
    MainFormFixture fixture;
    TMainForm& window = fixture.Window();
    window.TestTimer->stop();
    window.show();
    LinkFixture link(0.01);
    QVERIFY(link.Start());
    Comm = &link.Link();
    InstrumentGeneration = 1;
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);   // exit
    presenter.QueueAnswer(IDYES);  // wash

    // While the cleaning runs the user keeps closing the window.
    int attempts = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
      ++attempts;
      window.close();
      QCoreApplication::postEvent(&window, new QCloseEvent());
    });
    QTimer::singleShot(0, [&] { again.start(5); });
    const bool closed = window.close();
    again.stop();

    QVERIFY(closed);
    QVERIFY(!window.isVisible());
    QVERIFY(attempts > 0);
    QCOMPARE(presenter.Messages().size(), 2);
    // One stop and one cleaning of twelve commands, no more.
    QTRY_COMPARE(link.Sim().Received().size(), 13);
    QTest::qWait(100);
    QCOMPARE(link.Sim().Received().size(), 13);
    QCOMPARE(presenter.Messages().size(), 2);
    Comm = nullptr;
    ExitRequested = false;
  }
};

QTEST_MAIN(TestMainWindowCommands)
#include "tst_MainWindowCommands.moc"
