// The login throttle: three free tries per user, then waits of 1 s
// doubling to at most 30 s; a success clears the count; users are counted
// apart; the launcher's counts outlive a restart.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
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

  // A full disk (a file-size limit, which holds for root too) never turns
  // the throttle off: the counts the file cannot take are kept, the file
  // is named once with the reason, and the counts are stored again once
  // the file takes them.
  void countsHeldWhenTheFileCannotBeWritten() {
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString store = data.filePath(QStringLiteral("logins.dat"));
    qint64 now = 1000;
    LoginThrottle throttle([&now] { return now; }, [&store] { return store; });
    throttle.Failed("a");  // stored while the disk takes it
    QVERIFY(throttle.TakeStoreProblem().isEmpty());

    struct rlimit saved {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = saved;
    full.rlim_cur = 0;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &full) == 0);
    for (int i = 1; i < LoginThrottle::kFreeTries + 1; ++i) throttle.Failed("a");
    const qint64 heldWait = throttle.WaitMs("a");
    QString reason;
    const QString problem = throttle.TakeStoreProblem(&reason);
    const QString again = throttle.TakeStoreProblem();
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &saved) == 0);
    std::signal(SIGXFSZ, previous);

    QCOMPARE(heldWait, qint64(2000));  // the fourth failure
    QCOMPARE(problem, store);
    QVERIFY(!reason.isEmpty());
    QVERIFY(again.isEmpty());
    now += heldWait;
    throttle.Failed("a");
    QVERIFY(throttle.TakeStoreProblem().isEmpty());
    QCOMPARE(LoginThrottle([&now] { return now; }, [&store] { return store; }).WaitMs("a"), qint64(4000));
  }
};

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "tst_LoginThrottle.moc"
