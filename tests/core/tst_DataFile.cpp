// The measurement data file: its bytes, reading back byte for byte, older
// layouts, refusals that change nothing, and a failed write.
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <QTime>

#include <sys/resource.h>
#include <csignal>
#include <cstring>

#include "core/ByteStream.h"
#include "core/DataFile.h"
#include "core/FileFrame.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodSnapshot.h"
#include "core/MethodState.h"
#include "core/RecordIO.h"
#include "foundation/Constants.h"
#include "support/FileBytes.h"
#include "support/MeasurementFiles.h"

namespace {

constexpr int kBody = 15 + 1 + 419;  // first byte of the method section

// The checksum byte made right again after a file was edited.
QByteArray Rechecked(QByteArray file) {
  // The sum starts at byte 16, behind the checksum byte itself, so storing the result does not
  // change what was summed.
  file[15] = static_cast<char>(FileFrame::Checksum(file.mid(16)));
  return file;
}

// Swaps the six-byte version trailer for another one and renews the checksum, which covers the
// trailer as well. Parts 2, 9, 9 become 02 00 09 00 09 00.
QByteArray WithTrailer(QByteArray file, uint16_t a, uint16_t b, uint16_t c) {
  file.chop(6);
  return Rechecked(file + LE(a) + LE(b) + LE(c));
}

using MeasurementFiles::HeadFor;
using MeasurementFiles::Row;
using MeasurementFiles::State;

}  // namespace

// The cases write a file from a filled method and measurement, often edit its bytes, call init for
// a fresh pair and read the file into that. DataFile works on both objects, so a reader is created
// only after init has replaced them.
class TestDataFile : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Exclusion marks and concentrations are separate lists beside the sample lists and have to be
  // emptied with them.
  void ClearAll() {
    measurement_->ClearSampleLists();
    measurement_->StdDeleteList.Clear();
    measurement_->ConcList.Clear();
  }

  // 2 carrier blanks, 3 standards (the second excluded), 1 sample blank and
  // 2 samples, with traces and Chinese names.
  // Blanks are written without cup fields, as the reader gives them back.
  static SAMPLE_PARAMS Blank(const QString& no, const QString& name, int traces) {
    // Row gets cup 0, and area and disk are cleared here. With other values the state after
    // reading would differ from the state before writing.
    SAMPLE_PARAMS s = Row(no, name, 0, traces);
    s.Area = 0;
    s.Disk = 0;
    return s;
  }

  void Fixture() {
    ClearAll();
    measurement_->StdBlankList.Add(Blank("B1", QString::fromUtf8("载流空白"), 1));
    measurement_->StdBlankList.Add(Blank("B2", "carrier", 0));
    // Names, cups and marks differ between the three standards, so a swapped or skipped record is
    // noticed. Their cups are 3, 4 and 5, and only the second has its mark set.
    for (int i = 0; i < 3; ++i) {
      measurement_->StdList.Add(Row(QString("S%1").arg(i), QString::fromUtf8("标准%1").arg(i), 3 + i, 2));
      measurement_->StdDeleteList.Add(SAMPLE_DOFIT(i == 1 ? 1 : 0));
    }
    measurement_->UnkBlankList.Add(Blank("K1", QString::fromUtf8("样品空白"), 1));
    measurement_->UnkList.Add(Row("U1", QString::fromUtf8("水样一"), 8, 3));
    measurement_->UnkList.Add(Row("U2", "soil", 9, 0));
    method_->CurveFitted = 1;
    method_->CurveType[0] = 2;
    measurement_->CurrentSampleNo = 5;
    method_->FilterParams.Filter.store(0.25);
    method_->SystemParams.Port = "COM3";
    method_->SystemParams.LastUser = QString::fromUtf8("李工");
    method_->SystemParams.ExportStd = 1;
    method_->SystemParams.UseAsc = 1;
  }

  // Sets version 3.0.0 so that the trailer does not depend on the writer's default. Returns a null
  // string when the write fails.
  QString Written(const QString& name) {
    DataFile file(*method_, *measurement_);
    file.WriteVersion = {3, 0, 0};
    const QString path = dir_.filePath(name);
    if (!file.WriteDataFile(HeadFor(path))) return QString();
    return path;
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  // Fresh state per case.
  void init() {
    method_.emplace();
    measurement_.emplace();
    // Port and point spacing get known values that differ from those the round trip stores, COM3
    // and 20, so the tests can tell a value that was read from one left in place.
    method_->SystemParams.Port = "COM1";
    method_->CapturePointSpacing = 33;
  }
  void cleanup() {
    measurement_.reset();
    method_.reset();
  }

  void emptyMeasurementIs817Bytes() {
    const QString path = Written("empty.afd");
    QVERIFY(!path.isEmpty());
    const QByteArray f = ReadAll(path);
    // The sum is 435 bytes up to the method, 360 for the method, 16 for four list counts and 6 for
    // the trailer.
    QCOMPARE(f.size(), 817);
    QCOMPARE(DataFile::kEmptyFileSize, 817);
    QCOMPARE(f.left(15), QByteArray("QELTO DATA FILE"));
    QCOMPARE(static_cast<uint8_t>(f[15]), FileFrame::Checksum(f.mid(16)));
    // The four counts of the empty lists: carrier blanks, standards, sample blanks and samples, 32
    // bits each.
    QCOMPARE(f.mid(kBody + 360, 16), QByteArray(16, '\0'));
    QCOMPARE(f.right(6), QByteArray::fromHex("030000000000"));
    DataFile reader(*method_, *measurement_);
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(measurement_->StdList.Count(), 0);
    // The number counts days, and its half is noon: 45292 is the start of 1 January 2024.
    QCOMPARE(reader.Head.SaveTime, 45292.5);
  }

  void writeReadWriteIsByteIdentical() {
    Fixture();
    method_->CapturePointSpacing = 20;
    method_->SystemParams.DataFileOpen = 1;
    const QString path = Written("fixture.afd");
    const QByteArray first = ReadAll(path);
    const QByteArray before = State(*method_, *measurement_);
    // The filter coefficient sits behind the method.
    QCOMPARE(first.mid(kBody + 352, 8), LE<double>(0.25));
    // The length is passed explicitly so that the zero byte ending the port's text is compared
    // too.
    QCOMPARE(first.mid(kBody + 302, 5), QByteArray("COM3\0", 5));

    // Called by hand to replace the filled objects with fresh ones, so the values checked below
    // can only come from the file.
    init();
    DataFile file(*method_, *measurement_);
    file.WriteVersion = {3, 0, 0};
    QVERIFY(file.ReadDataFile(path));
    QCOMPARE(measurement_->StdBlankList.Count(), 2);
    QCOMPARE(measurement_->StdList.Count(), 3);
    QCOMPARE(measurement_->UnkBlankList.Count(), 1);
    QCOMPARE(measurement_->UnkList.Count(), 2);
    QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t{1});
    QCOMPARE(measurement_->UnkList.GetItems(0)->GetName(), QString::fromUtf8("水样一"));
    QCOMPARE(measurement_->UnkList.GetItems(0)->DataList->Count(), 3);
    // The points within a trace are counted and compared as well, since a wrong point size would
    // still leave the number of traces right.
    QCOMPARE(measurement_->UnkList.GetItems(0)->DataList->GetItems(2)->Count(), 39);
    QCOMPARE(*measurement_->UnkList.GetItems(0)->DataList->GetItems(2)->GetItems(4),
             DOUBLE_CHANNEL_DATA_STRUCT(4, 4, -4));
    QCOMPARE(measurement_->UnkList.GetItems(1)->Cup, uint16_t{9});
    QCOMPARE(measurement_->ConcList.Count(), 3);
    QCOMPARE(measurement_->ConcList.GetItems(2)->Conc[1], double(0.5f * 6));
    QCOMPARE(method_->CapturePointSpacing, 20);
    QCOMPARE(method_->SystemParams.DataFileOpen, uint8_t{1});
    // The read leaves a request to locate the current sample behind in the measurement.
    QVERIFY(measurement_->LocatePending);
    QCOMPARE(method_->CurveType[0], 2);
    QCOMPARE(method_->FilterParams.Filter.load(), 0.25);
    QCOMPARE(method_->SystemParams.LastUser, QString::fromUtf8("李工"));
    QCOMPARE(file.Head.GetFileName(), QFileInfo(path).absoluteFilePath());
    QVERIFY(file.Saved());

    // Compared before the file is written again, so a loss in reading is told apart from a loss in
    // writing.
    QCOMPARE(State(*method_, *measurement_), before);
    // The head that was read goes back out, with the same path and save time; a new head could
    // change bytes.
    QVERIFY(file.WriteDataFile(file.Head));
    QCOMPARE(ReadAll(path), first);
  }

  // The bytes of a file written by an earlier build of the writer: a
  // faster writer or reader must keep every byte.  Besides the fixture's
  // rows, a row with an empty trace and a trace of 1500 points.  The stored
  // file's own name field (and with it the checksum) differs by path.
  void writerAndReaderKeepTheStoredBytes() {
    Fixture();
    SAMPLE_PARAMS odd = Row("U3", "long", 10, 0);
    // A trace without points still takes up its place in the trace count, followed by a point
    // count of zero.
    odd.DataList->Add(TDoubleChannelDataList());
    TDoubleChannelDataList longTrace;
    // The three values of a point run differently, p, -0.25 p and 0.001 p, so exchanged columns or
    // skipped points change the bytes.
    for (int p = 0; p < 1500; ++p) longTrace.Add(DOUBLE_CHANNEL_DATA_STRUCT(p, -0.25f * p, 1e-3f * p));
    odd.DataList->Add(std::move(longTrace));
    measurement_->UnkList.Add(odd);
    method_->CapturePointSpacing = 20;
    const QByteArray stored = ReadAll(QELTO_TEST_DATA_DIR "/datafile-3.0.0.afd");
    QVERIFY(!stored.isEmpty());
    // Clears bytes 15 to 275, the checksum and the 260 bytes of the name field behind it.
    // Everything else has to match exactly.
    const auto masked = [](QByteArray f) {
      f.replace(15, 1 + 260, QByteArray(1 + 260, '\0'));
      return f;
    };
    const QByteArray expected = masked(stored);
    const QByteArray written = ReadAll(Written("golden.afd"));
    // Masking hides the checksum from the comparison, so it is checked here against the bytes
    // actually written.
    QCOMPARE(static_cast<uint8_t>(written[15]), FileFrame::Checksum(written.mid(16)));
    QCOMPARE(masked(written), expected);

    init();
    // Reading sets the head's file name to the path that was read, and the write below goes there.
    // Working on a copy keeps the stored file unchanged.
    const QString copy = dir_.filePath("golden-copy.afd");
    QVERIFY(WriteAll(copy, stored));
    DataFile file(*method_, *measurement_);
    file.WriteVersion = {3, 0, 0};
    QVERIFY(file.ReadDataFile(copy));
    QCOMPARE(measurement_->UnkList.GetItems(2)->DataList->GetItems(1)->Count(), 1500);
    QVERIFY(file.WriteDataFile(file.Head));
    const QByteArray again = ReadAll(copy);
    QCOMPARE(static_cast<uint8_t>(again[15]), FileFrame::Checksum(again.mid(16)));
    QCOMPARE(masked(again), expected);
  }

  // Gives blanks a cup, a disk and an area and expects zeros after reading, while a standard keeps
  // its own values: cup 5 is 3 + 2 for the third one.
  void blanksLoseTheirCups() {
    Fixture();
    measurement_->StdBlankList.GetItems(1)->Cup = 4;
    measurement_->StdBlankList.GetItems(1)->Disk = 2;
    measurement_->UnkBlankList.GetItems(0)->Area = 1;
    const QString path = Written("cups.afd");
    init();
    DataFile file(*method_, *measurement_);
    QVERIFY(file.ReadDataFile(path));
    QCOMPARE(measurement_->StdBlankList.GetItems(1)->Cup, uint16_t{0});
    QCOMPARE(measurement_->StdBlankList.GetItems(1)->Disk, uint16_t{0});
    QCOMPARE(measurement_->UnkBlankList.GetItems(0)->Area, uint16_t{0});
    QCOMPARE(measurement_->StdList.GetItems(2)->Cup, uint16_t{5});
    QCOMPARE(measurement_->StdList.GetItems(2)->Disk, uint16_t{2});
  }

  void hexFixtureFromTheTablesReads() {
    // Built by hand: versioned 3.0.0, one standard with one two-point trace.
    Fixture();
    const QByteArray image = ReadAll(Written("tables.afd"));
    // The method section is taken over from a written file; only the sample section behind it is
    // put together by hand.
    QByteArray method = image.mid(kBody, 360);
    SAMPLE_PARAMS s = Row("X", "x", 3, 0);
    // No carrier blanks, then one standard.
    QByteArray samples = LE<uint32_t>(0) + LE<uint32_t>(1);
    ByteWriter w;
    // The record is followed by its trace count, 1, and that trace's point count, 2. Each point is
    // three 32-bit floats, so the second one is 4, 5, 6.
    WriteRecord(w, s);
    samples += w.Data() + LE<uint32_t>(1) + LE<uint32_t>(2);
    samples += LE<float>(1) + LE<float>(2) + LE<float>(3) + LE<float>(4) + LE<float>(5) + LE<float>(6);
    // The exclusion mark of the one standard stands behind all standards and before the counts of
    // sample blanks and samples, both zero here.
    samples += LE<uint8_t>(1) + LE<uint32_t>(0) + LE<uint32_t>(0);
    const QByteArray file =
        Rechecked(image.left(kBody) + method + samples + LE<uint16_t>(3) + LE<uint16_t>(0) + LE<uint16_t>(0));
    const QString path = dir_.filePath("hand.afd");
    QVERIFY(WriteAll(path, file));
    init();
    DataFile reader(*method_, *measurement_);
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(measurement_->StdList.Count(), 1);
    QCOMPARE(measurement_->StdDeleteList.GetItems(0)->Value, uint8_t{1});
    QCOMPARE(measurement_->StdList.GetItems(0)->DataList->Count(), 1);
    QCOMPARE(*measurement_->StdList.GetItems(0)->DataList->GetItems(0)->GetItems(1),
             DOUBLE_CHANNEL_DATA_STRUCT(4, 5, 6));
    QCOMPARE(measurement_->StdList.GetItems(0)->Cup, uint16_t{3});
  }

  // The three parts are read as digits: 3.0.0 makes 300 and has the new layout, 2.9.9 makes 299
  // and is refused. A part above 9 means that the file carries no version, so 3.10.0 is read as
  // the old layout and not as 400.
  void trailerSelectsLayout_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<QString>("expect");  // new, refused, old
    QTest::newRow("3.0.0") << 3 << 0 << 0 << "new";
    QTest::newRow("9.9.9") << 9 << 9 << 9 << "new";
    QTest::newRow("2.9.9 is 299") << 2 << 9 << 9 << "refused";
    QTest::newRow("0.1.1 unversioned") << 0 << 1 << 1 << "old";
    QTest::newRow("10.0.0 unversioned") << 10 << 0 << 0 << "old";
    QTest::newRow("3.10.0 unversioned") << 3 << 10 << 0 << "old";
  }
  void trailerSelectsLayout() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(QString, expect);
    Fixture();
    QByteArray f = ReadAll(Written("layout.afd"));
    if (expect == "old") {
      // Without curve types, reserved value and exclusion bytes.
      const int excl = f.indexOf(QByteArray::fromHex("000100") + LE<uint32_t>(1));
      QVERIFY(excl > 0);
      // The parts are cut out from back to front, so the offsets of those nearer the beginning
      // still hold. The three marks are found by their values 0, 1, 0 followed by the sample blank
      // count of 1.
      f.remove(excl, 3);
      f.remove(kBody + 123, 2);
      f.remove(kBody + 5, 12);
    }
    f = WithTrailer(f, major, minor, release);
    const QString path = dir_.filePath("layout2.afd");
    QVERIFY(WriteAll(path, f));
    init();
    // Neither layout gives 3: the new one has 2 stored and the old one ends with 0, so a type left
    // untouched would fail.
    method_->CurveType[0] = 3;
    const QByteArray before = State(*method_, *measurement_);
    DataFile reader(*method_, *measurement_);
    const bool ok = reader.ReadDataFile(path);
    if (expect == "refused") {
      QVERIFY(!ok);
      // A refused version must leave the method and the measurement exactly as they were.
      QCOMPARE(State(*method_, *measurement_), before);
      return;
    }
    QVERIFY(ok);
    QCOMPARE(measurement_->StdList.Count(), 3);
    QCOMPARE(measurement_->UnkList.GetItems(0)->DataList->Count(), 3);
    if (expect == "old") {
      // What the old layout lacks ends as curve type 0 and an unset mark, while the point spacing
      // stays at the 33 from init.
      QCOMPARE(method_->CurveType[0], 0);
      QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t{0});
      QCOMPARE(method_->CapturePointSpacing, 33);
    } else {
      QCOMPARE(method_->CurveType[0], 2);
      QCOMPARE(measurement_->StdDeleteList.GetItems(1)->Value, uint8_t{1});
    }
  }

  void portAndUserAbsent() {
    Fixture();
    QByteArray f = ReadAll(Written("port.afd"));
    // Takes out the 40 bytes of port and user. The export settings and the filter behind them then
    // move forward, and the checks below show that they are still read from the right place.
    f.remove(kBody + 302, 40);
    const QString path = dir_.filePath("noport.afd");
    QVERIFY(WriteAll(path, Rechecked(f)));
    init();
    DataFile reader(*method_, *measurement_);
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(method_->SystemParams.Port, QString("COM1"));
    QCOMPARE(method_->SystemParams.LastUser, QString("System"));
    QCOMPARE(method_->SystemParams.ExportStd, uint8_t{1});
    QCOMPARE(method_->SystemParams.UseAsc, uint8_t{1});
    QCOMPARE(method_->FilterParams.Filter.load(), 0.25);
    QCOMPARE(measurement_->UnkList.Count(), 2);
  }

  void portWithoutComIsStoredAsCom1() {
    Fixture();
    method_->SystemParams.Port = QString();
    const QString path = Written("emptyport.afd");
    init();
    // The preset COM5 makes sure that the COM1 found afterwards came from the file: an empty port
    // is stored as COM1.
    method_->SystemParams.Port = "COM5";
    DataFile reader(*method_, *measurement_);
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(method_->SystemParams.Port, QString("COM1"));
    QCOMPARE(method_->SystemParams.LastUser, QString::fromUtf8("李工"));
    QCOMPARE(method_->SystemParams.ExportStd, uint8_t{1});
  }

  // Every cut of a file with each of its parts (head, method, the five
  // lists with their counts, a record with traces and one without, the
  // exclusion marks, a trace's point count and points, the trailer) is
  // refused and leaves the program state alone.  Traces of two points: a
  // longer trace only repeats the same point read.
  void cutFileChangesNothing() {
    ClearAll();
    // Takes the sample by value, adds one trace of two points and returns it, so that records with
    // and without traces can be mixed.
    const auto withTrace = [](SAMPLE_PARAMS s) {
      TDoubleChannelDataList trace;
      trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(1, 0.5f, -1));
      trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(2, 1.5f, -2));
      s.DataList->Add(std::move(trace));
      return s;
    };
    measurement_->StdBlankList.Add(withTrace(Blank("B1", QString::fromUtf8("载流空白"), 0)));
    measurement_->StdList.Add(withTrace(Row("S0", "std", 3, 0)));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    measurement_->StdList.Add(Row("S1", "std", 4, 0));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(1));
    measurement_->UnkBlankList.Add(Blank("K1", "blank", 0));
    measurement_->UnkList.Add(withTrace(Row("U1", QString::fromUtf8("水样一"), 8, 0)));
    const QByteArray f = ReadAll(Written("cut.afd"));
    // Five records of 465 bytes come on top of the empty file, 817 + 2325 = 3142 bytes. The traces
    // and marks have to make it larger still, which proves that the parts to be cut are there.
    QVERIFY(f.size() > DataFile::kEmptyFileSize + 5 * 465);
    // The program state a refusal must leave alone.
    init();
    // The kept state differs from the file's contents, so even a partly applied read would show in
    // the comparison.
    measurement_->StdList.Add(Row("keep", "keep", 1, 1));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    method_->CurveType[0] = 1;
    const QByteArray before = State(*method_, *measurement_);
    const QString path = dir_.filePath("cut2.afd");
    int accepted = 0;
    for (int len = 0; len < f.size(); ++len) {
      QVERIFY(WriteAll(path, f.left(len)));
      DataFile reader(*method_, *measurement_);
      if (reader.ReadDataFile(path)) {
        // An accepted cut is counted and reported but does not end the loop, so one run lists all
        // such lengths before the final check fails.
        ++accepted;
        qWarning("cut at %d read", len);
        continue;
      }
      if (State(*method_, *measurement_) != before) QFAIL(qPrintable(QString("state changed at %1").arg(len)));
      QCOMPARE(reader.Head.LoadedFlag, uint8_t{0});
    }
    QCOMPARE(accepted, 0);
  }

  void absurdCountsRefused_data() {
    QTest::addColumn<int>("offset");  // from the start of the sample section
    // The sample section opens with the carrier blank count. The first blank's record of 465 bytes
    // follows at 4, its trace count at 469 and the first trace's point count at 473.
    QTest::newRow("carrier blanks") << 0;
    QTest::newRow("trace count") << 4 + 465;
    QTest::newRow("point count") << 4 + 465 + 4;
  }
  void absurdCountsRefused() {
    QFETCH(int, offset);
    Fixture();
    QByteArray f = ReadAll(Written("absurd.afd"));
    // The count becomes 4294967280, far more than the file can hold. The checksum is renewed
    // below, so it is not what makes the file wrong.
    f.replace(kBody + 360 + offset, 4, LE<uint32_t>(0xFFFFFFF0u));
    const QString path = dir_.filePath("absurd2.afd");
    QVERIFY(WriteAll(path, Rechecked(f)));
    init();
    const QByteArray before = State(*method_, *measurement_);
    DataFile reader(*method_, *measurement_);
    QVERIFY(!reader.ReadDataFile(path));
    QCOMPARE(State(*method_, *measurement_), before);
  }

  void notADataFileRefused() {
    const QString path = dir_.filePath("junk.afd");
    // With 17 + 900 = 917 bytes the file is longer than an empty data file, so its signature and
    // not its size sets it apart.
    QVERIFY(WriteAll(path, QByteArray("QELTO METHOD FILE") + QByteArray(900, '\0')));
    DataFile reader(*method_, *measurement_);
    QVERIFY(!reader.ReadDataFile(path));
    QVERIFY(!reader.ReadDataFile(dir_.filePath("missing.afd")));
  }

  // The method's Loaded follows every data file read, never a refused one.
  void loadedAfterARead() {
    Fixture();
    const QString path = Written("loaded.afd");
    init();
    // The spy is attached after init, because init replaces the Method whose signal it listens to.
    QSignalSpy loaded(&*method_, &Method::Loaded);
    DataFile reader(*method_, *measurement_);
    QVERIFY(!reader.ReadDataFile(dir_.filePath("missing.afd")));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(loaded.count(), 1);
  }

  void twoReadsThenRestoreGiveTheUsersMethod() {
    Fixture();
    const QString path = Written("method.afd");
    init();
    // The user's own values, unlike those in the file, which have to survive two reads.
    method_->LampParams.MainCurrent[0] = 77;
    method_->SystemParams.Port = "COM7";
    method_->MeasureParams.StdRepeat = 4;
    DataFile reader(*method_, *measurement_);
    QVERIFY(reader.ReadDataFile(path));
    // Changes the loaded method between the reads. If the second read took a new snapshot, the
    // restore would bring back 1 instead of 77.
    method_->LampParams.MainCurrent[0] = 1;
    QVERIFY(reader.ReadDataFile(path));
    QCOMPARE(method_->SystemParams.Port, QString("COM3"));
    RestoreMethodSnapshot(*method_);
    QCOMPARE(method_->LampParams.MainCurrent[0], 77);
    QCOMPARE(method_->SystemParams.Port, QString("COM7"));
    QCOMPARE(method_->MeasureParams.StdRepeat, uint16_t{4});
    // After the restore the method no longer counts as belonging to an open data file.
    QCOMPARE(method_->SystemParams.DataFileOpen, uint8_t{0});
  }

  void failedWriteKeepsOldFile() {
    Fixture();
    DataFile file(*method_, *measurement_);
    const QString path = dir_.filePath("keep.afd");
    QVERIFY(file.WriteDataFile(HeadFor(path)));
    const QByteArray old = ReadAll(path);
    measurement_->UnkList.Add(Row("new", "new", 1, 1));
    // Marked as unsaved first, so the check on Saved below shows that a failed write does not
    // clear the mark.
    file.MarkUnsaved();
    // The write fails part way: the file size limit is below the new file.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error; its default action would
    // end the test program.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 1000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = file.WriteDataFile(HeadFor(path));
    // The limit is put back before the result is checked, because a failing check leaves the
    // function at once and later cases need to write larger files.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QVERIFY(!ok);
    QVERIFY(!file.Saved());
    QCOMPARE(ReadAll(path), old);
    // A leftover partial file under another ending would show up here. The folder is shared by all
    // cases, so files of earlier ones are expected too.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
      QVERIFY2(name.endsWith(".afd"), qPrintable(name));
  }

  void saveTimeIsDaysSince1899() {
    // Midnight gives a whole number; the time of day would be the fraction.
    QCOMPARE(DateTimeToFileTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), 45292.0);
  }

  void operatorIsCutTo50BytesKeepingTheSecondText() {
    FILE_HEAD h;
    // Fills the field with a known byte, so it can be seen which bytes the setter touches: 50
    // letters and a zero at index 50, while index 51 keeps its z.
    std::memset(h.Operator, 'z', sizeof h.Operator);
    h.SetOperatorName(QString(80, u'a'));
    QCOMPARE(h.GetOperator(), QString(50, u'a'));
    QCOMPARE(h.Operator[50], '\0');
    QCOMPARE(h.Operator[51], 'z');
  }
 private:
  // Optionals let init destroy and rebuild both objects in place within one run of the test class.
  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
};

QTEST_MAIN(TestDataFile)
#include "tst_DataFile.moc"
