// Shutdown of the link: the receive thread, its watchdog and the
// reply-timeout thread are all joined before the link object is freed, and
// within 2000 ms even while the watchdog is in the middle of a link check.
#include <QtTest>

#include "../support/ScriptedPresenter.h"
#include "LinkFixture.h"

class TestLinkShutdown : public QObject {
  Q_OBJECT

 private slots:
  void shutdownJoinsEverything_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("live stream flowing") << "stream";
    QTest::newRow("watchdog waiting for its link check") << "check";
    QTest::newRow("port never connected") << "idle";
  }
  void shutdownJoinsEverything() {
    QFETCH(QString, state);
    ScriptedPresenter presenter;
    auto fixture = std::make_unique<LinkFixture>(1.0, QStringList{});
    QVERIFY(fixture->Start());
    TVtComm32& link = fixture->Link();
    QVERIFY(link.TimeoutThreadRunning());
    QVERIFY(!fixture->Thread().ExecuteDone);
    if (state == "stream") {
      QTRY_VERIFY(fixture->Thread().FramesReceived() > 5);
    } else if (state == "check") {
      QCOMPARE(link.CheckLink(2), 0);
      QCOMPARE(link.WaitReply(2), 0);
      QVERIFY(LinkMonitoring);
      QVERIFY(fixture->Sim().Control("stream off"));
      QVERIFY(fixture->Sim().Control("silent 38"));
      // The watchdog's own check goes out after 3 s of silence.
      QTRY_COMPARE_WITH_TIMEOUT(fixture->Sim().CountReceived(38), 2, 6000);
      QTRY_VERIFY(link.Busy());
    } else {
      link.Connected = false;
    }
    QElapsedTimer t;
    t.start();
    fixture->Thread().Stop();
    QVERIFY(fixture->Thread().ExecuteDone);
    QVERIFY(fixture->Thread().isFinished());
    fixture->Shutdown();
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(presenter.Messages().isEmpty());
    fixture.reset();
    LinkMonitoring = false;
  }
};

QTEST_GUILESS_MAIN(TestLinkShutdown)
#include "tst_LinkShutdown.moc"
