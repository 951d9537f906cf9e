// Shutdown of the link: the receive thread and its watchdog are joined
// before the link object is freed; a
// link check of the watchdog in progress is ended, not waited out.
#include <QElapsedTimer>
#include <QTest>

#include "../support/ProgramClock.h"
#include "../support/ScriptedPresenter.h"
#include "LinkFixture.h"
#include "support/LinkTestAccess.h"

class TestLinkShutdown : public QObject {
  Q_OBJECT

 private slots:
  void shutdownJoinsEverything_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("scale");
    QTest::newRow("live stream flowing") << "stream" << 1.0;
    // The check's 2-s reply wait lasts 20 s of real time; the silence
    // before it is skipped on the program clock.
    QTest::newRow("watchdog waiting for its link check") << "check" << 10.0;
    QTest::newRow("port never connected") << "idle" << 1.0;
  }
  void shutdownJoinsEverything() {
    QFETCH(QString, state);
    QFETCH(double, scale);
    ScriptedPresenter presenter;
    ProgramClock clock;
    auto fixture = std::make_unique<LinkFixture>(scale, QStringList{});
    QVERIFY(fixture->Start());
    TVtComm32& link = fixture->Link();
    QVERIFY(link.ReplyTimeoutsStarted());
    QVERIFY(!LinkTestAccess::ExecuteDone(fixture->Thread()));
    if (state == "stream") {
      QTRY_VERIFY(fixture->Thread().FramesReceived() > 5);
    } else if (state == "check") {
      QCOMPARE(LinkTestAccess::Commands(link).CheckLink(2), 0);
      QCOMPARE(LinkTestAccess::WaitReply(link, 2), 0);
      QVERIFY(LinkTestAccess::LinkMonitoring(fixture->Thread()));
      QVERIFY(fixture->Sim().Control("stream off"));
      QVERIFY(fixture->Sim().Control("silent 38"));
      // The watchdog's own check goes out after 3 s of silence.
      QVERIFY(ProgramClock::WaitFor([&] { return link.Busy(); }));
      QVERIFY(fixture->Sim().Control("stats"));
      QCOMPARE(fixture->Sim().CountReceived(38), 2);
    } else {
      LinkTestAccess::SetConnected(link, false);
    }
    QElapsedTimer t;
    t.start();
    fixture->Thread().Stop();
    QVERIFY(LinkTestAccess::ExecuteDone(fixture->Thread()));
    QVERIFY(fixture->Thread().isFinished());
    fixture->Shutdown();
    // Before the check's reply wait would have ended.
    if (state == "check") QVERIFY2(t.elapsed() < 2000 * scale, qPrintable(QString::number(t.elapsed())));
    QVERIFY(presenter.Messages().isEmpty());
    fixture.reset();
  }
};

QTEST_GUILESS_MAIN(TestLinkShutdown)
#include "tst_LinkShutdown.moc"
