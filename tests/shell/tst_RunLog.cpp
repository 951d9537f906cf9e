// Run log lines, cutting, rotation, and the build number file.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "shell/BuildVersion.h"
#include "foundation/RunLog.h"

// Drives the run log writer and the build number reader against real files. The log cases work
// inside one temporary folder made the working directory, starting with neither log file present,
// writing lines and then reading the bytes back. RunLogFileNames[0] is the log being written and
// RunLogFileNames[1] the one it is rotated into. The build number cases use a folder of their own
// for each row.
class TestRunLog : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString previous_;

  static QByteArray ReadAll(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QList<QByteArray> Lines(const QString& name) {
    QList<QByteArray> lines = ReadAll(name).split('\n');
    // A closing newline leaves an empty last element: "a\nb\n" splits into "a", "b" and "".
    // Dropping it makes the size the number of lines, and 0 for a missing or empty file.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

 private slots:
  // The temporary folder is shared by all cases, so both logs are removed here; a line left by an
  // earlier case would upset the counts and sizes.
  void init() {
    QVERIFY(dir_.isValid());
    previous_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    QFile::remove(RunLogFileNames[0]);
    QFile::remove(RunLogFileNames[1]);
  }
  void cleanup() { QDir::setCurrent(previous_); }

  void lineFormat() {
    RunLog("Connect Success %d, %s", 42, "ok");
    RunLog("%s", "");
    RunLogText(QStringLiteral("关机清洗 %1").arg(3));
    const QList<QByteArray> lines = Lines(RunLogFileNames[0]);
    QCOMPARE(lines.size(), 3);
    // The blank that closes a line stands outside the group, so captured(1) is the bare message.
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} : (.*) $"));
    const auto m0 = stamp.match(QString::fromLatin1(lines[0]));
    QVERIFY2(m0.hasMatch(), lines[0].constData());
    QCOMPARE(m0.captured(1), QStringLiteral("Connect Success 42, ok"));
    // An empty message still gives a line; only an empty format writes nothing.
    QVERIFY(stamp.match(QString::fromLatin1(lines[1])).hasMatch());
    // Two blanks: one belongs to the " : " separator, the other closes the line.
    QVERIFY(lines[1].endsWith(" :  "));
    // Chinese traces are written in code page 936.
    QVERIFY(lines[2].endsWith(QByteArray(" : \xB9\xD8\xBB\xFA\xC7\xE5\xCF\xB4 3 ")));
    // The stamp takes 23 characters: 10 for the date, 1 blank, 12 for the time with milliseconds.
    const QDateTime stampTime =
        QDateTime::fromString(QString::fromLatin1(lines[0].left(23)), "yyyy-MM-dd hh:mm:ss.zzz");
    QVERIFY(stampTime.isValid());
    QVERIFY(qAbs(stampTime.secsTo(QDateTime::currentDateTime())) < 60);
  }

  void emptyFormatWritesNothing() {
    RunLog(nullptr);
    // This line creates the log, which is then removed, so a write by either call below would
    // bring the file back.
    RunLog("%s", "x");
    QFile::remove(RunLogFileNames[0]);
    const char* empty = "";
    RunLog(empty, 0);
    RunLogText(QString());
    QVERIFY(!QFile::exists(RunLogFileNames[0]));
  }

  void longMessageIsCut() {
    const QByteArray message(20000, 'x');
    RunLog("%s", message.constData());
    const QList<QByteArray> lines = Lines(RunLogFileNames[0]);
    QCOMPARE(lines.size(), 1);
    const QByteArray& line = lines[0];
    // The colons inside the time have no blanks around them, so the first " : " is the separator;
    // the message starts 3 characters on.
    const qsizetype start = line.indexOf(" : ") + 3;
    QCOMPARE(line.size() - start, RunLogMaxMessage + 1);  // message, then the blank
    QVERIFY(line.endsWith("x "));
  }

  void rotationAtSizeLimit() {
    // A sparse current log 10 bytes short of the limit; the next line passes it.
    {
      QFile f(RunLogFileNames[0]);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(f.resize(RunLogMaxSize - 10));
    }
    // An older previous log is replaced.
    {
      QFile f(RunLogFileNames[1]);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("old previous log");
    }
    RunLog("%s", "line that passes the limit");
    // The line is written whole before the file is moved, and the current log is missing until the
    // next line creates it.
    QVERIFY(!QFile::exists(RunLogFileNames[0]));
    QFileInfo previous(RunLogFileNames[1]);
    QVERIFY(previous.size() > RunLogMaxSize);
    QFile f(RunLogFileNames[1]);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.seek(RunLogMaxSize - 10));
    QVERIFY(f.readAll().endsWith(" : line that passes the limit \n"));

    RunLog("%s", "first line of the new log");
    QCOMPARE(Lines(RunLogFileNames[0]).size(), 1);
    // previous still holds the size it cached above, so this compares the file before and after
    // the new line.
    QCOMPARE(QFileInfo(RunLogFileNames[1]).size(), previous.size());
  }

  void noRotationAtExactLimit() {
    // The line that ends exactly at the limit stays in the current file.
    RunLog("%s", "probe");
    // The length is measured, not assumed; a second "probe" has the same length because the stamp
    // has a fixed width.
    const qint64 lineLength = QFileInfo(RunLogFileNames[0]).size();
    {
      QFile f(RunLogFileNames[0]);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(f.resize(RunLogMaxSize - lineLength));
    }
    RunLog("%s", "probe");
    QCOMPARE(QFileInfo(RunLogFileNames[0]).size(), RunLogMaxSize);
    QVERIFY(!QFile::exists(RunLogFileNames[1]));
    RunLog("%s", "probe");
    QVERIFY(!QFile::exists(RunLogFileNames[0]));
    // The file stood exactly at the limit, so the third probe goes over it by its full length and
    // only then is the file moved.
    QCOMPARE(QFileInfo(RunLogFileNames[1]).size(), RunLogMaxSize + lineLength);
  }

  void buildVersion_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << false << QByteArray() << "0";
    QTest::newRow("value") << true << QByteArray("[SVN_VERSION]\r\nVER=1234\r\n") << "1234";
    // VER stands in three sections; neither the 9 before nor the 8 after may be taken for the 77.
    QTest::newRow("among others")
        << true << QByteArray("[Other]\nVER=9\n\n[SVN_VERSION]\nDATE=x\nVER=77\n[Next]\nVER=8\n")
        << "77";
    QTest::newRow("no section") << true << QByteArray("[Other]\nVER=9\n") << "0";
    QTest::newRow("no key") << true << QByteArray("[SVN_VERSION]\nREV=5\n") << "0";
  }
  void buildVersion() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("Software/Qelto"));
    const QString programFolder = root.filePath("Software/Qelto");
    if (present) {
      // Build.txt lies two levels above the program folder: Software/Qelto is handed over, the
      // file is in the root.
      QFile f(root.filePath("Build.txt"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    QCOMPARE(ReadBuildVersion(programFolder), expected);
  }
};

QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_RunLog.moc"
