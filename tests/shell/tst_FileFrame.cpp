// The common file frame: byte layout, checksum, header fields, version
// trailer, and opening framed files through GetFileHead.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringLiteral>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <QTime>

#include <cstring>

#include "foundation/Constants.h"
#include "platform/FileHead.h"
#include "core/FileFrame.h"
#include "core/FileHeadRecord.h"
#include "support/FileBytes.h"

namespace {

// A failed check returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void WriteChecked(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(data), data.size());
}

// Writes in little-endian order whatever the host. T sets the width on disk, so callers name it
// where a plain int would be unclear; offset plus that width must lie inside b.
template <typename T>
void Put(QByteArray& b, int offset, T value) {
  qToLittleEndian(value, b.data() + offset);
}

template <typename T>
T Get(const QByteArray& b, int offset) {
  return qFromLittleEndian<T>(b.constData() + offset);
}

// Nearly every lamp field gets a value of its own, so two swapped or shifted fields show up in a
// byte comparison. The path matters twice: it is stored in the header, and WriteFile writes to it.
FILE_HEAD SampleHead(const QString& path) {
  FILE_HEAD h;
  h.SetFileName(path);
  h.SetOperator(QStringLiteral("Analyst Li"));
  h.SetTime(45000.75);
  LAMP_PARAMS lamp;
  for (int i = 0; i < 5; ++i) lamp.Spare[i] = -1 - i;
  lamp.MainCurrent[0] = 61;
  lamp.MainCurrent[1] = 62;
  lamp.MainCurrent[2] = 63;
  lamp.AuxCurrent[0] = 31;
  lamp.AuxCurrent[1] = 32;
  lamp.AuxCurrent[2] = 33;
  lamp.HV = 285;
  h.SetLampParams(lamp);
  h.LoadedFlag = 1;
  return h;
}

}  // namespace

// Pins the layout shared by the framed files: magic text, one checksum byte, a 419-byte header,
// the body, then three 16-bit version words. Expected bytes are built by hand or with BuildFile,
// put on disk by WriteFile or WriteChecked, and read back through ReadFile or GetFileHead. The
// magic's length differs by kind, 15 bytes for data files and 17 for method files, so the header
// and body offsets move with it. Files live in a temporary folder made by each test.
class TestFileFrame : public QObject {
  Q_OBJECT

 private slots:
  // The checksum is the byte sum modulo 256: "abc" gives 97 + 98 + 99 = 294, less 256 is 38, or
  // 0x26. Three 0xFF bytes give 765, less 512 is 253, or 0xFD, so bytes must be added as unsigned.
  void checksumOfBytes() {
    QCOMPARE(FileFrame::Checksum(QByteArray("abc")), uint8_t{0x26});
    QCOMPARE(FileFrame::Checksum(QByteArray()), uint8_t{0});
    QCOMPARE(FileFrame::Checksum(QByteArray(3, '\xFF')), uint8_t{0xFD});
  }

  void freshHeader() {
    const FILE_HEAD h;
    const QByteArray b = h.ToBytes();
    QCOMPARE(b.size(), 419);
    // All zero apart from the lamp defaults at 370.
    QByteArray expected(419, '\0');
    // The lamp block starts at 370 with five 4-byte spare values, so the six currents begin 20
    // bytes in and HV follows at 44.
    for (int c = 0; c < 6; ++c) Put<int32_t>(expected, 370 + 20 + 4 * c, 40);
    Put<int32_t>(expected, 370 + 44, 200);
    QCOMPARE(b, expected);
  }

  // The whole file, byte for byte, against a frame built here by hand.
  void goldenFramedFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("golden.afd");
    const FILE_HEAD head = SampleHead(path);
    const QByteArray body("\x01\x02\x03 body \xFE", 10);
    const FileFrame::Version version{3, 0, 0};

    // 15 + 1 + 419 + 10 + 6 = 451 bytes, zero-filled so that unused text bytes need no writing.
    QByteArray expected(15 + 1 + 419 + body.size() + 6, '\0');
    std::memcpy(expected.data(), "QELTO DATA FILE", 15);
    // Fields sit at fixed places from here: name at 0, operator at 260, time at 362, lamp values
    // at 370 and the loaded flag at 418.
    const int h = 16;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(expected.data() + h, name.constData(), name.size());
    std::memcpy(expected.data() + h + 260, "Analyst Li", 10);
    Put<double>(expected, h + 362, 45000.75);
    const int32_t lamp[12] = {-1, -2, -3, -4, -5, 61, 62, 63, 31, 32, 33, 285};
    for (int i = 0; i < 12; ++i) Put<int32_t>(expected, h + 370 + 4 * i, lamp[i]);
    expected[h + 418] = 1;
    std::memcpy(expected.data() + h + 419, body.constData(), body.size());
    const int trailer = expected.size() - 6;
    Put<uint16_t>(expected, trailer, 3);
    Put<uint16_t>(expected, trailer + 2, 0);
    Put<uint16_t>(expected, trailer + 4, 0);
    // Summed last, once header, body and trailer are all in place. It starts at 16, so neither the
    // magic nor the checksum byte itself is counted.
    unsigned sum = 0;
    for (int i = 16; i < expected.size(); ++i) sum += static_cast<uint8_t>(expected[i]);
    expected[15] = static_cast<char>(sum % 256);

    QCOMPARE(FileFrame::BuildFile(DataFileMagic, head, body, version), expected);
    QVERIFY(FileFrame::WriteFile(DataFileMagic, head, body, version));
    QCOMPARE(ReadAll(path), expected);

    // Read back: header, version and body as written.
    FileFrame::Contents c;
    QVERIFY(FileFrame::ReadFile(path, DataFileMagic, &c));
    QCOMPARE(c.head.ToBytes(), head.ToBytes());
    QCOMPARE(c.head.GetFileName(), path);
    QCOMPARE(c.head.GetOperator(), QStringLiteral("Analyst Li"));
    QCOMPARE(c.head.SaveTime, 45000.75);
    QCOMPARE(c.head.LampParams, head.LampParams);
    QCOMPARE(c.version, version);
    QCOMPARE(c.versionNumber, 300);
    QCOMPARE(c.body, body);
  }

  void programVersionIsVersioned() {
    // Our own files must read back as versioned, or their optional fields
    // would be skipped.
    QVERIFY(FileFrame::VersionNumber(FileFrame::ProgramVersion()) >= 115);
  }

  // The number is major * 100 + minor * 10 + release, and holds only if each part is one digit and
  // major is not 0. Otherwise it is 0: 2.10.0 would come out as 300 and be taken for 3.0.0.
  void versionTable_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("number");
    QTest::newRow("1.1.5") << 1 << 1 << 5 << 115;
    QTest::newRow("1.1.0") << 1 << 1 << 0 << 110;
    QTest::newRow("1.0.9") << 1 << 0 << 9 << 109;
    QTest::newRow("1.0.8") << 1 << 0 << 8 << 108;
    QTest::newRow("3.0.0") << 3 << 0 << 0 << 300;
    QTest::newRow("9.9.9") << 9 << 9 << 9 << 999;
    QTest::newRow("0.9.9 unversioned") << 0 << 9 << 9 << 0;
    QTest::newRow("2.10.0 unversioned") << 2 << 10 << 0 << 0;
    QTest::newRow("1.1.10 unversioned") << 1 << 1 << 10 << 0;
    QTest::newRow("10.0.0 unversioned") << 10 << 0 << 0 << 0;
    QTest::newRow("65535.0.0 unversioned") << 65535 << 0 << 0 << 0;
  }
  void versionTable() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(int, number);
    const FileFrame::Version v{static_cast<uint16_t>(major), static_cast<uint16_t>(minor),
                               static_cast<uint16_t>(release)};
    QCOMPARE(FileFrame::VersionNumber(v), number);

    // The reader takes the words from the last six bytes of the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("v.met");
    QVERIFY(FileFrame::WriteFile(MethodFileMagic, SampleHead(path), QByteArray(20, 'x'), v));
    FileFrame::Contents c;
    QVERIFY(FileFrame::ReadFile(path, MethodFileMagic, &c));
    // The words come back as written even where the number is 0, and the body still ends before
    // them: an unversioned number does not turn the trailer into body.
    QCOMPARE(c.version, v);
    QCOMPARE(c.versionNumber, number);
    QCOMPARE(c.body, QByteArray(20, 'x'));
  }

  // Each text field keeps its last byte for the terminating zero: 260 bytes hold 259 characters of
  // a name, 102 bytes hold 101 of an operator.
  void textFieldsAreCut() {
    FILE_HEAD h;
    const QString name259 = QString(259, u'n');
    h.SetFileName(name259);
    QCOMPARE(h.GetFileName(), name259);
    QCOMPARE(h.FileName[259], '\0');
    h.SetFileName(QString(300, u'm'));
    QCOMPARE(h.GetFileName(), QString(259, u'm'));
    QCOMPARE(h.FileName[259], '\0');
    // A shorter name leaves no bytes of the longer one behind.
    h.SetFileName(QStringLiteral("a"));
    QCOMPARE(h.ToBytes().mid(1, 259), QByteArray(259, '\0'));

    h.SetOperator(QString(101, u'o'));
    QCOMPARE(h.GetOperator(), QString(101, u'o'));
    h.SetOperator(QString(150, u'p'));
    QCOMPARE(h.GetOperator(), QString(101, u'p'));
    QCOMPARE(h.ToBytes().at(260 + 101), '\0');
    // Code page 936 text is never cut inside a character.
    h.SetOperator(QString(u'李').repeated(60));
    QCOMPARE(h.GetOperator(), QString(u'李').repeated(50));
  }

  void assignFileInfoCopiesNameOperatorTime() {
    FILE_HEAD from = SampleHead(QStringLiteral("/x/from.met"));
    FILE_HEAD to;
    to.LoadedFlag = 0;
    to.AssignFileInfo(from);
    // The first 370 bytes are name (260), operator (102) and time (8). The lamp values and loaded
    // flag after them must stay the target's own, and the source has different ones so that a copy
    // would show.
    QCOMPARE(to.ToBytes().left(370), from.ToBytes().left(370));
    QCOMPARE(to.LampParams, LAMP_PARAMS());
    QCOMPARE(to.LoadedFlag, uint8_t{0});
  }

  // File time counts days from 30 December 1899 with the time of day as a fraction: 1 March 2024
  // is day 45352, and 18:00 is 0.75 of a day.
  void fileTimeConversion() {
    const QDateTime t(QDate(2024, 3, 1), QTime(18, 0));
    QCOMPARE(DateTimeToFileTime(t), 45352.75);
    QCOMPARE(DateTimeToFileTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    QCOMPARE(FileTimeToDateTime(45352.75), t);
  }

  // GetFileHead refuses what is not a framed file of the asked kind.
  void getFileHeadRefuses_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("other magic") << "other magic";
    QTest::newRow("missing file") << "missing file";
    QTest::newRow("folder") << "folder";
    QTest::newRow("shorter than header") << "shorter than header";
    QTest::newRow("empty file") << "empty file";
  }
  void getFileHeadRefuses() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("f");
    // Built as a data file but asked for as a method file below. The "missing file" row writes
    // nothing at all.
    const QByteArray data =
        FileFrame::BuildFile(DataFileMagic, SampleHead(path), QByteArray("body"), {3, 0, 0});
    if (kind == "other magic") WriteChecked(path, data);
    if (kind == "folder") QVERIFY(QDir(dir.path()).mkdir("f"));
    // Cuts the frame one byte before the end of its header.
    if (kind == "shorter than header") WriteChecked(path, data.left(15 + 1 + 418));
    if (kind == "empty file") WriteChecked(path, QByteArray());

    char header[419];
    // A fill pattern that shows whether a refused call wrote into the caller's buffer; it must
    // come back untouched.
    std::memset(header, 0x5A, sizeof header);
    QVERIFY(GetFileHead(path, MethodFileMagic, header, 419, 0) == nullptr);
    QCOMPARE(QByteArray(header, 419), QByteArray(419, 0x5A));
    FileFrame::Contents c;
    QVERIFY(!FileFrame::ReadFile(path, MethodFileMagic, &c));
    // The same file opens under its own magic, so the refusal above was about the kind and not a
    // damaged frame.
    if (kind == "other magic") QVERIFY(FileFrame::ReadFile(path, DataFileMagic, &c));
  }

  // In the station a framed file is never read through a link planted at
  // its name or at a folder on the way to another account's file.
  void stationLinksAreNotRead() {
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    const QString qelto = dir.filePath("station/Software/Qelto");
    QVERIFY(QDir().mkpath(outside) && QDir().mkpath(qelto + "/Data") && QDir().mkpath(dir.filePath("tree/Software/Qelto")));
    const QString victim = outside + "/private.met";
    WriteChecked(victim, FileFrame::BuildFile(MethodFileMagic, SampleHead(victim), "secret", {1, 1, 5}));
    FileFrame::Contents c;
    // Read by its real path first, so the refusals below come from the links and not from the
    // file.
    QVERIFY(FileFrame::ReadFile(victim, MethodFileMagic, &c));
    qputenv("QELTO_STATION_DIR", QFile::encodeName(dir.filePath("station")));
    SetProgramFolder(dir.filePath("tree/Software/Qelto"));
    // The environment variable and program folder hold for the whole process. The guard resets
    // them even when a check returns early, so later tests don't run with this station.
    const auto restore = qScopeGuard([] {
      SetProgramFolder(QString());
      qunsetenv("QELTO_STATION_DIR");
    });
    // One link stands at the file's own name, the other at a folder above it; both lead to the
    // same private.met.
    QVERIFY(QFile::link(victim, qelto + "/Data/private.met"));
    QVERIFY(QFile::link(outside, qelto + "/Linked"));
    for (const QString& path : {qelto + "/Data/private.met", qelto + "/Linked/private.met"}) {
      char header[419];
      QVERIFY2(GetFileHead(path, MethodFileMagic, header, 419, 0) == nullptr, qPrintable(path));
      QVERIFY(!FileFrame::ReadFile(path, MethodFileMagic, &c));
    }
  }

  void getFileHeadStream() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.met");
    const FILE_HEAD head = SampleHead(path);
    const QByteArray data = FileFrame::BuildFile(MethodFileMagic, head, "0123456789", {1, 1, 5});
    WriteChecked(path, data);

    char header[419] = {};
    // GetFileHead returns a raw pointer that the caller owns, and the smart pointer takes it over.
    FileHeadStreamPtr s(GetFileHead(path, MethodFileMagic, header, 419, 0));
    QVERIFY(s);
    QCOMPARE(QByteArray(header, 419), head.ToBytes());
    QCOMPARE(s->Size(), data.size());
    QCOMPARE(s->Position(), 0);  // the stream covers the whole file
    char buf[32];
    QCOMPARE(s->Read(buf, 17), 17);
    QCOMPARE(QByteArray(buf, 17), QByteArray("Qelto METHOD FILE"));
    // The body starts at 17 + 1 + 419 = 437. Reading four bytes leads to 441, skipping two to 443,
    // and the byte there is the body's seventh, '6'.
    QCOMPARE(s->Seek(437, FileHeadStream::FromStart), 437);
    QCOMPARE(s->Read(buf, 4), 4);
    QCOMPARE(QByteArray(buf, 4), QByteArray("0123"));
    QCOMPARE(s->Seek(2, FileHeadStream::FromCurrent), 443);
    QCOMPARE(s->Read(buf, 1), 1);
    QCOMPARE(buf[0], '6');
    QCOMPARE(s->Seek(-6, FileHeadStream::FromEnd), data.size() - 6);
    // A short read gives what is there, no error.
    QCOMPARE(s->Read(buf, 32), 6);
    QCOMPARE(s->Read(buf, 32), 0);
  }

  void shortFileHasNoBody() {
    // Header only, no trailer: read as unversioned with an empty body.
    QTemporaryDir dir;
    const QString path = dir.filePath("short.met");
    const QByteArray data = FileFrame::BuildFile(MethodFileMagic, SampleHead(path), {}, {1, 1, 5});
    // The full file is 437 + 6 = 443 bytes. Dropping four leaves two bytes after the header, too
    // few for the three version words.
    WriteChecked(path, data.left(data.size() - 4));
    FileFrame::Contents c;
    QVERIFY(FileFrame::ReadFile(path, MethodFileMagic, &c));
    QCOMPARE(c.versionNumber, 0);
    QVERIFY(c.body.isEmpty());
  }

  void overwriteLeavesNoTail() {
    QTemporaryDir dir;
    const QString path = dir.filePath("over.afd");
    // Far longer than the 444 bytes of the new frame, so leftover old bytes would show in the
    // comparison.
    WriteChecked(path, QByteArray(5000, 'o'));
    const FILE_HEAD head = SampleHead(path);
    QVERIFY(FileFrame::WriteFile(DataFileMagic, head, "new", {3, 0, 0}));
    QCOMPARE(ReadAll(path), FileFrame::BuildFile(DataFileMagic, head, "new", {3, 0, 0}));
  }

  void failedWriteReturnsFalse_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder does not exist") << "missing/sub/x.afd";
    QTest::newRow("no file name") << "";
  }
  void failedWriteReturnsFalse() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // An empty name is kept empty, since joining it to the temporary folder would name that folder
    // instead.
    const QString path = target.isEmpty() ? QString() : dir.filePath(target);
    QVERIFY(!FileFrame::WriteFile(DataFileMagic, SampleHead(path), "x", {3, 0, 0}));
    // The failed write must not have removed the folder or put a file in its place.
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
  }
};

// Runs on a core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestFileFrame)
#include "tst_FileFrame.moc"
