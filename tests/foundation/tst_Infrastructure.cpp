// Clock, 8-bit text fields and safe file writes.
#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>
#include <QChar>
#include <QDir>
#include <QElapsedTimer>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../support/ProgramClock.h"
#include "foundation/Clock.h"
#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"

class InfrastructureTest : public QObject {
  Q_OBJECT
 private slots:
  void delayKeepsEventLoopRunning() {
    Clock::SetTimeScale(1.0);
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(20);
    QElapsedTimer wall;
    wall.start();
    const auto before = GetTickCount();
    Delay(500);
    QVERIFY(wall.elapsed() >= 500);
    QVERIFY(GetTickCount() - before >= 500);
    QVERIFY2(fired >= 10, qPrintable(QString::number(fired)));
  }

  void timeScaleShrinksWaitsAndSpeedsTicks() {
    Clock::SetTimeScale(0.01);
    QCOMPARE(Clock::ToRealMs(5000), 50);
    QElapsedTimer wall;
    wall.start();
    const auto before = GetTickCount();
    Delay(5000);
    QVERIFY(wall.elapsed() >= 50);
    QVERIFY(GetTickCount() - before >= 5000);
    QCOMPARE(Clock::ToRealMs(1), 1);  // never rounds a wait down to nothing
    Clock::SetTimeScale(1.0);
  }

  // Program time skips to the nearest deadline when every thread waits on
  // the clock, never while a reply wait holds it, and a wait woken by its
  // condition is not skipped past.
  void programClockSkipsWhenEverythingWaits() {
    Clock::SetTimeScale(1.0);
    ProgramClock clock;
    const int64_t start = GetTickCount();
    Delay(3600 * 1000);  // nothing else waits: the hour passes at once
    QVERIFY(GetTickCount() - start >= 3600 * 1000);

    // A worker's two half-hour sleeps: the GUI thread's wait skips to each.
    std::atomic<int64_t> firstEnd{0}, secondEnd{0};
    const int64_t t0 = GetTickCount();
    std::thread sleeper([&] {
      Clock::Sleep(1800 * 1000);
      firstEnd = GetTickCount();
      Clock::Sleep(1800 * 1000);
      secondEnd = GetTickCount();
    });
    QVERIFY(ProgramClock::WaitFor([&] { return secondEnd.load() != 0; }));
    sleeper.join();
    QVERIFY(firstEnd.load() - t0 >= 1800 * 1000);
    QVERIFY(secondEnd.load() - firstEnd.load() >= 1800 * 1000);

    {
      const Clock::Hold replyWait;
      QVERIFY(!Clock::Settled());
      QVERIFY(!Clock::SkipToNextDeadline(GetTickCount() + 1000));
    }
    QVERIFY(Clock::Settled());

    // A wait on a condition variable: skipped in steps up to the moment the
    // test gives, then woken by its condition before its deadline.
    std::mutex m;
    std::condition_variable wake;
    bool go = false;
    std::atomic<int> woken{-1};
    std::atomic<int64_t> wokenAt{0};
    const int64_t t1 = GetTickCount();
    std::thread waiter([&] {
      std::unique_lock lock(m);
      woken = Clock::WaitOn(wake, lock, 3600 * 1000, [&] { return go; }) ? 1 : 0;
      wokenAt = GetTickCount();
    });
    QVERIFY(ProgramClock::Run(60 * 1000));
    QVERIFY(GetTickCount() - t1 >= 60 * 1000);
    QCOMPARE(woken.load(), -1);
    {
      std::lock_guard lock(m);
      go = true;
    }
    wake.notify_all();
    QVERIFY(ProgramClock::WaitFor([&] { return woken.load() >= 0; }));
    waiter.join();
    QCOMPARE(woken.load(), 1);
    QVERIFY(wokenAt.load() - t1 < 3600 * 1000);
  }

  void chineseTextIsCutAtCharacterBoundary() {
    // 30 two-byte characters = 60 bytes; a 51-byte field holds 50 bytes of text.
    const QString name = QString(30, QChar(0x4E2D));
    char field[51];
    TextCodec::WriteField(field, sizeof field, name);
    QCOMPARE(static_cast<int>(std::strlen(field)), 50);
    QCOMPARE(TextCodec::ReadField(field, sizeof field), QString(25, QChar(0x4E2D)));
    // An odd limit drops the whole character rather than half of it.
    QCOMPARE(TextCodec::ToLocal8Cut(QStringLiteral("a中文"), 4).size(), 3);
    QCOMPARE(TextCodec::ToLocal8(QStringLiteral("中文")), QByteArray("\xD6\xD0\xCE\xC4"));
  }

  // Bytes that start no character and characters code page 936 cannot hold
  // are replaced one by one; the text around them is kept.
  void unconvertibleTextIsReplacedInPlace_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bad lead") << QByteArray("a\xFF" "b") << QString::fromUtf8("a\uFFFDb");
    QTest::newRow("bad trail") << QByteArray("\x81\x7F" "c\xD6\xD0") << QString::fromUtf8("\uFFFD\x7F" "c中");
    QTest::newRow("cut at end") << QByteArray("\xD6\xD0\xCE") << QString::fromUtf8("中\uFFFD");
    QTest::newRow("many") << QByteArray(5000, '\xFF') + "\xCE\xC4" << QString(5000, QChar(0xFFFD)) + QString::fromUtf8("文");
  }
  void unconvertibleTextIsReplacedInPlace() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextCodec::FromLocal8(bytes), text);
  }

  void unmappableCharactersBecomeQuestionMarks() {
    QCOMPARE(TextCodec::ToLocal8(QString::fromUtf8("a\uFFFD中\U0001F600b")), QByteArray("a?\xD6\xD0?b"));
    QCOMPARE(TextCodec::ToLocal8(QString(4000, QChar(0xFFFD)) + QString::fromUtf8("文")),
             QByteArray(4000, '?') + "\xCE\xC4");
    QCOMPARE(TextCodec::ToLocal8(QString()), QByteArray());
  }

  void fieldWithoutZeroStaysInsideItsWidth() {
    const char raw[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    QCOMPARE(TextCodec::ReadField(raw, 5), QStringLiteral("ABCDE"));
  }

  void fullDiskKeepsOldFile() {
    // A file size limit makes writes beyond 1 KiB fail, for root too.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.bin");
    QVERIFY(SafeFile::Write(path, "old"));
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool wrote = SafeFile::Write(path, QByteArray(64 * 1024, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY(!wrote);
    QVERIFY(!error.isEmpty());
    QByteArray data;
    QVERIFY(SafeFile::Read(path, &data));
    QCOMPARE(data, QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.bin"});
  }
};

QTEST_MAIN(InfrastructureTest)
#include "tst_Infrastructure.moc"
