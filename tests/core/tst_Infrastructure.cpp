// Clock, 8-bit text fields, the byte stream and safe file writes.
#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>
#include <QTimer>
#include <QtTest>

#include "core/ByteStream.h"
#include "core/Clock.h"
#include "core/SafeFile.h"
#include "core/TextCodec.h"

// Exercises the scaled clock, the code page 936 text conversion, the byte stream and file
// replacement against real elapsed time, fixed byte sequences and a temporary folder. The text and
// stream cases compare exact bytes, so they pin the stored layout and not just a round trip. Both
// clock cases set the shared time scale themselves before they measure. The file cases make a
// write fail through a process limit or folder rights, and put these back before checking the
// outcome, because a failed check leaves the slot at once.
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
    // A 20 ms timer could fire about 25 times in 500 ms; 10 leaves room for a slow machine, while
    // a wait that blocked the event loop would give 0.
    QVERIFY2(fired >= 10, qPrintable(QString::number(fired)));
  }

  void timeScaleShrinksWaitsAndSpeedsTicks() {
    Clock::SetTimeScale(0.01);
    QElapsedTimer wall;
    wall.start();
    const auto before = GetTickCount();
    Delay(5000);
    const auto realMs = wall.elapsed();
    // 5000 ms at scale 0.01 is about 50 ms of real time, yet the tick count below must still
    // advance by the full 5000.
    QVERIFY2(realMs < 1000, qPrintable(QString::number(realMs)));
    QVERIFY(GetTickCount() - before >= 5000);
    QCOMPARE(Clock::ToRealMs(1), 1);  // never rounds a wait down to nothing
    Clock::SetTimeScale(1.0);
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
    // The literal is split because a hex escape would otherwise swallow the following "b" as
    // another digit.
    QTest::newRow("bad lead") << QByteArray("a\xFF" "b") << QString::fromUtf8("a\uFFFDb");
    // 0x81 can start a character but 0x7F cannot complete one, so only the first byte is replaced
    // and 0x7F stays as a character of its own.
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
    // The last symbol takes two UTF-16 units but must give a single question mark.
    QCOMPARE(TextCodec::ToLocal8(QString::fromUtf8("a\uFFFD中\U0001F600b")), QByteArray("a?\xD6\xD0?b"));
    QCOMPARE(TextCodec::ToLocal8(QString(4000, QChar(0xFFFD)) + QString::fromUtf8("文")),
             QByteArray(4000, '?') + "\xCE\xC4");
    QCOMPARE(TextCodec::ToLocal8(QString()), QByteArray());
  }

  void fieldWithoutZeroStaysInsideItsWidth() {
    const char raw[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    QCOMPARE(TextCodec::ReadField(raw, 5), QStringLiteral("ABCDE"));
  }

  void byteStreamIsLittleEndianAndBounded() {
    ByteWriter w;
    w.U8(0x12);
    w.I16(-2);
    w.I32(0x01020304);
    w.F64(1.5);
    w.Text(QStringLiteral("ab"), 4);
    // Lowest byte first: 12, then feff for -2, 04030201, eight bytes for 1.5, and "ab" padded with
    // zeros to its width of 4.
    QCOMPARE(w.Data().toHex(), QByteArray("12feff04030201000000000000f83f61620000"));
    ByteReader r(w.Data());
    QCOMPARE(r.U8(), 0x12);
    QCOMPARE(r.I16(), -2);
    QCOMPARE(r.I32(), 0x01020304);
    QCOMPARE(r.F64(), 1.5);
    QCOMPARE(r.Text(4), QStringLiteral("ab"));
    QVERIFY(r.Ok());
    // A read past the end gives 0, which is also a valid value, so only Ok() tells the two apart.
    QCOMPARE(r.I32(), 0);  // past the end
    QVERIFY(!r.Ok());
  }

  void fullDiskKeepsOldFile() {
    // A file size limit makes writes beyond 1 KiB fail, for root too.
    QTemporaryDir dir;
    const QString path = dir.filePath("x.bin");
    QVERIFY(SafeFile::Write(path, "old"));
    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; ignored, the oversized write returns an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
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
    // The failed write must not leave a partial or temporary file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.bin"});
  }

  void failedSafeWriteKeepsOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.bin");
    QVERIFY(SafeFile::Write(path, "old"));
    // Without write permission on the folder no file can be created or renamed in it, though x.bin
    // itself stays writable.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    const bool wrote = SafeFile::Write(path, "new", &error);
    // Write permission must return before the temporary folder is removed, or its content could
    // not be deleted.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (wrote) QSKIP("running with rights that ignore folder permissions");
    QVERIFY(!error.isEmpty());
    QByteArray data;
    QVERIFY(SafeFile::Read(path, &data));
    QCOMPARE(data, QByteArray("old"));
  }
};

QTEST_MAIN(InfrastructureTest)
#include "tst_Infrastructure.moc"
