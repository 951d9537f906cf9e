// The login throttle: three free tries per user, then waits of 1 s
// doubling to at most 30 s; a success clears the count; users are counted
// apart; the launcher's counts outlive a restart.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "foundation/PrivateFiles.h"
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

  // Each start of the launcher makes its throttle anew: the counts come
  // from the user's owner-only folder, so restarting does not reset them.
  // A clock set back never makes a wait longer than the longest.
  void countsOutliveRestarts() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    for (int start = 0; start < LoginThrottle::kFreeTries; ++start) {
      LoginThrottle launcher;
      QCOMPARE(launcher.WaitMs("a"), qint64(0));
      launcher.Failed("a");
    }
    const QString store = QDir(PrivateFiles::NerovaFolder()).filePath(QStringLiteral("logins.dat"));
    struct stat st {};
    QVERIFY(::lstat(QFile::encodeName(store).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QVERIFY(LoginThrottle().WaitMs("a") > 0);
    QCOMPARE(LoginThrottle().WaitMs("b"), qint64(0));

    qint64 now = 0;  // long before the stored times
    LoginThrottle setBack([&now] { return now; }, [&store] { return store; });
    QCOMPARE(setBack.WaitMs("a"), LoginThrottle::kLongestWaitMs);
    LoginThrottle().Succeeded("a");
    QCOMPARE(setBack.WaitMs("a"), qint64(0));
    qputenv("XDG_DATA_HOME", saved);
  }
};

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "tst_LoginThrottle.moc"
