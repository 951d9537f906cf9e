// The login throttle: three free tries per user, then waits of 1 s
// doubling to at most 30 s; a success clears the count; users are counted
// apart.
#include <QTest>

#include "launcher/LoginThrottle.h"

class TestLoginThrottle : public QObject {
  Q_OBJECT

 private slots:
  void waits() {
    qint64 now = 1000;
    LoginThrottle throttle([&now] { return now; });
    // The wait after each failure, each failure made once the wait is over.
    const qint64 expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (qint64 wait : expected) {
      QCOMPARE(throttle.WaitMs("a"), qint64(0));
      throttle.Failed("a");
      QCOMPARE(throttle.WaitMs("a"), wait);
      QCOMPARE(throttle.WaitMs("b"), qint64(0));  // another user is not held up
      now += wait / 2;
      QCOMPARE(throttle.WaitMs("a"), wait - wait / 2);
      now += wait - wait / 2;
    }
    throttle.Succeeded("a");
    for (int i = 0; i < LoginThrottle::kFreeTries - 1; ++i) throttle.Failed("a");
    QCOMPARE(throttle.WaitMs("a"), qint64(0));
  }
};

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "tst_LoginThrottle.moc"
