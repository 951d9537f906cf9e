// The calibration curve file: its bytes, reading back, the version rule for
// curve types, the channel check, refusals that change nothing, and how the
// loaded standards are numbered into the measurement in memory.
#include <optional>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include "core/ByteStream.h"
#include "core/CurveFile.h"
#include "core/FileFrame.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodState.h"
#include "foundation/Constants.h"
#include "support/FileBytes.h"
#include "support/MeasurementFiles.h"

namespace {

using MeasurementFiles::Standard;

// Stands in for the program around the curve file: it counts or keeps what CurveFile asks of it,
// so a test can check which requests were made. A restart of -1 means that no restart was asked
// for.
struct Host : ICurveFileHost {
  QStringList warnings;
  int fits = 0, done = 0, takeLast = 0, restart = -1;
  void ShowChannelWarning(const QString& text) override { warnings << text; }
  void FitCalibration() override { ++fits; }
  void SetStandardsDone() override { ++done; }
  void TakeLastSampleAsCurrent() override { ++takeLast; }
  void RestartAfterStandards(int listType) override { restart = listType; }
};

// Gives the sequence numbers in list order, so one comparison covers both the length of a list and
// its numbering.
QList<int> Numbers(const TSampleList* list) {
  QList<int> n;
  for (int i = 0; i < list->Count(); ++i) n << list->GetItems(i)->SeqNo;
  return n;
}

}  // namespace

// Most cases write a curve file from the fixture, clear or alter the state in memory, read the
// file back and compare. CurveFile works directly on method_ and measurement_, so what it loads is
// checked there and not in a return value.
class TestCurveFile : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

  // The exclusion marks and the concentrations are lists of their own beside the sample lists, and
  // each is emptied here by its own call.
  void Clear() {
    measurement_->ClearSampleLists();
    measurement_->StdDeleteList.Clear();
    measurement_->ConcList.Clear();
  }

  // Fills in three measured standards of two traces each. StdDeleteList runs parallel to StdList,
  // one mark per standard; only the third is marked, so a shifted or lost mark shows up after
  // reading.
  void Fixture() {
    Clear();
    for (int i = 0; i < 3; ++i) {
      measurement_->StdList.Add(Standard(i, true, 2));
      measurement_->StdDeleteList.Add(SAMPLE_DOFIT(i == 2 ? 1 : 0));
    }
    method_->CurveFitted = 1;
    // Only the first and third curve types are set, to different values, so a reader that mixes up
    // the positions is noticed.
    method_->CurveType[0] = 2;
    method_->CurveType[2] = 3;
    // Configuration 3 with elements 2 and 8 is what the warning text further down shows as channel
    // AB with As and Hg.
    method_->ChannelParams.ChannelConfig = 3;
    method_->ChannelParams.Element[0] = 2;
    method_->ChannelParams.Element[1] = 8;
    method_->MeasureParams.StdRepeat = 5;
  }

  // Returns the path of the new file, or a null string when the write is refused. The version goes
  // into the trailer, so a test can imitate a file of another version.
  QString Written(const QString& name, FileFrame::Version v = {3, 0, 0}) {
    CurveFile file(*method_, *measurement_);
    file.WriteVersion = v;
    FILE_HEAD h;
    h.SetFileName(dir_.filePath(name));
    return file.WriteCurveFile(h) ? dir_.filePath(name) : QString();
  }

  // What a curve file read may change.
  QByteArray State() {
    ByteWriter w;
    const Measurement& m = *measurement_;
    // Each list is preceded by its count, so a sample that moves from one list to its neighbour
    // changes the bytes too.
    for (const TSampleList* l : {&m.StdBlankList, &m.StdList, &m.UnkBlankList, &m.UnkList}) {
      w.U32(l->Count());
      for (int i = 0; i < l->Count(); ++i) {
        const SAMPLE_PARAMS* s = l->GetItems(i);
        w.I32(s->SeqNo);
        w.Bytes(s->No, 51);
        // A sample may have no trace list at all; it counts as zero traces here.
        w.U32(s->DataList ? s->DataList->Count() : 0);
      }
    }
    for (int i = 0; i < measurement_->StdDeleteList.Count(); ++i) w.U8(measurement_->StdDeleteList.GetItems(i)->Value);
    w.U32(measurement_->ConcList.Count());
    w.U8(method_->CurveFitted);
    for (int c = 0; c < 3; ++c) w.I32(method_->CurveType[c]);
    w.U16(method_->MeasureParams.StdRepeat);
    w.I32(measurement_->CurrentSampleNo);
    return w.Data();
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  // Fresh state per case.
  void init() {
    // Building both objects anew keeps lists, curve types and the current sample number of one
    // case from reaching the next.
    method_.emplace();
    measurement_.emplace();
  }
  void cleanup() {
    measurement_.reset();
    method_.reset();
  }

  void emptyFileIs518Bytes() {
    const QByteArray f = ReadAll(Written("empty.afdc"));
    // The literal is checked beside the constant, so changing the constant together with the
    // layout still fails here.
    QCOMPARE(f.size(), 518);
    QCOMPARE(CurveFile::kEmptyFileSize, 518);
    QCOMPARE(f.left(15), QByteArray("QELTO DATA FILE"));
    // Byte 15 holds the checksum of everything from byte 16 to the end, the trailer included.
    QCOMPARE(static_cast<uint8_t>(f[15]), FileFrame::Checksum(f.mid(16)));
    // The trailer is three 16-bit numbers, low byte first: 03 00, 00 00, 00 00 for version 3.0.0.
    QCOMPARE(f.right(6), QByteArray::fromHex("030000000000"));
  }

  void writeReadWriteIsByteIdentical() {
    Fixture();
    const QString path = Written("round.afdc");
    const QByteArray first = ReadAll(path);
    Clear();
    // These values differ from the fixture's, so the ones compared after the read must have come
    // from the file.
    method_->CurveFitted = 0;
    method_->CurveType[0] = method_->CurveType[2] = 0;
    method_->MeasureParams.StdRepeat = 1;
    Host host;
    CurveFile file(*method_, *measurement_, &host);
    QCOMPARE(file.ReadCurveFile(path), CurveFile::ReadResult::Loaded);
    QCOMPARE(measurement_->StdList.Count(), 3);
    QCOMPARE(file.LoadedStandards.Count(), 3);
    // Copies share their captures with the loaded standards.
    QCOMPARE(measurement_->StdList.GetItems(1)->DataList.get(), file.LoadedStandards.GetItems(1)->DataList.get());
    QCOMPARE(measurement_->StdList.GetItems(1)->DataList->Count(), 2);
    QCOMPARE(measurement_->StdDeleteList.GetItems(2)->Value, uint8_t{1});
    QCOMPARE(measurement_->ConcList.Count(), 3);
    QCOMPARE(method_->CurveType[2], 3);
    QCOMPARE(method_->MeasureParams.StdRepeat, uint16_t{5});
    // One load asks once for a new fit and once for the standards to be marked as done.
    QCOMPARE(host.fits, 1);
    QCOMPARE(host.done, 1);
    QCOMPARE(file.FileHead.LoadedFlag, uint8_t{1});
    // The second write replaces the file at the same path; the bytes to compare with are already
    // held in first. The version is set again because it belongs to the CurveFile object and goes
    // into the trailer.
    CurveFile again(*method_, *measurement_);
    again.WriteVersion = {3, 0, 0};
    FILE_HEAD h;
    h.SetFileName(path);
    QVERIFY(again.WriteCurveFile(h));
    QCOMPARE(ReadAll(path), first);
  }

  void curveTypesFromVersion115_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<int>("curveTypeC");
    QTest::newRow("1.1.5") << 1 << 1 << 5 << 3;
    QTest::newRow("1.1.4") << 1 << 1 << 4 << 0;
    // Added up as digits, 1.10.5 would give 100 + 100 + 5 = 205, which is above 115. The row still
    // expects no curve types, because a part above 9 rules out the digit reading.
    QTest::newRow("digit above 9") << 1 << 10 << 5 << 0;
  }
  void curveTypesFromVersion115() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(int, curveTypeC);
    Fixture();
    QByteArray f = ReadAll(Written("v.afdc", {uint16_t(major), uint16_t(minor), uint16_t(release)}));
    // The offset is 436: 15 bytes of signature, the checksum, 419 bytes of head and one byte
    // before the curve types, which are three 32-bit numbers.
    if (curveTypeC == 0) f.remove(15 + 1 + 419 + 1, 12);  // older writers had no curve types
    f[15] = static_cast<char>(FileFrame::Checksum(f.mid(16)));
    const QString path = dir_.filePath("v2.afdc");
    QVERIFY(WriteAll(path, f));
    Clear();
    // Set to 1 beforehand, so the 0 expected for older files shows that the read resets the type
    // and does not just leave it alone.
    method_->CurveType[2] = 1;
    CurveFile file(*method_, *measurement_);
    QCOMPARE(file.ReadCurveFile(path), CurveFile::ReadResult::Loaded);
    QCOMPARE(method_->CurveType[2], curveTypeC);
    // Three standards are found only if the reader goes on at the right byte, with or without the
    // 12 bytes of curve types.
    QCOMPARE(measurement_->StdList.Count(), 3);
  }

  void otherElementsWarnAndLoadNothing() {
    Fixture();
    const QString path = Written("elements.afdc");
    Clear();
    // One unmeasured standard makes the state non-empty, so a refusal that clears the lists would
    // be seen.
    measurement_->StdList.Add(Standard(0, false));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    method_->ChannelParams.Element[1] = 9;  // Pb instead of Hg
    // The configuration differs from the file's as well and stays 0 for the second read. That read
    // succeeds, so the elements alone decide.
    method_->ChannelParams.ChannelConfig = 0;
    const QByteArray before = State();
    Host host;
    CurveFile file(*method_, *measurement_, &host);
    QCOMPARE(file.ReadCurveFile(path), CurveFile::ReadResult::ChannelsDiffer);
    // The text names the channels and elements of the file, not those set in the method.
    QCOMPARE(host.warnings, QStringList{QString(
        "File info.  Channel:AB  Element:As  Hg\nPlease confirm the channel and file info. !")});
    QCOMPARE(State(), before);
    QCOMPARE(file.FileHead.LoadedFlag, uint8_t{0});
    // Same elements, other configuration: accepted without a question.
    method_->ChannelParams.Element[1] = 8;
    QCOMPARE(file.ReadCurveFile(path), CurveFile::ReadResult::Loaded);
    QCOMPARE(host.warnings.size(), 1);
    CHANNEL_PARAMS odd;
    // A configuration without a text of its own gives an empty string.
    odd.ChannelConfig = 7;
    QCOMPARE(CurveFile::ChannelWarningText(odd), QString());
  }

  void cutOrAbsurdFileChangesNothing() {
    Fixture();
    const QByteArray f = ReadAll(Written("cut.afdc"));
    Clear();
    // The lists get contents unlike the file's, among them a sample, which a curve file does not
    // hold but which loading could renumber.
    measurement_->StdList.Add(Standard(4, true, 1));
    measurement_->StdDeleteList.Add(SAMPLE_DOFIT(0));
    measurement_->UnkList.Add(Standard(9, true, 1));
    const QByteArray before = State();
    const QString path = dir_.filePath("cut2.afdc");
    // Tries each shorter length from 0 up to one byte less than the whole file, with a new reader
    // each time so that nothing carries over.
    for (int len = 0; len < f.size(); ++len) {
      QVERIFY(WriteAll(path, f.left(len)));
      CurveFile file(*method_, *measurement_);
      if (file.ReadCurveFile(path) != CurveFile::ReadResult::Unreadable)
        QFAIL(qPrintable(QString("cut at %1 read").arg(len)));
      if (State() != before) QFAIL(qPrintable(QString("state changed at %1").arg(len)));
    }
    QByteArray absurd = f;
    // The offset is 508, the last four bytes before the trailer in an empty file of 518 bytes.
    // Read low byte first, the new value is 2147483647.
    absurd.replace(15 + 1 + 419 + 1 + 12 + 15 + 45, 4, QByteArray::fromHex("ffffff7f"));
    QVERIFY(WriteAll(path, absurd));
    CurveFile file(*method_, *measurement_);
    QCOMPARE(file.ReadCurveFile(path), CurveFile::ReadResult::Unreadable);
    QCOMPARE(State(), before);
  }

  // Each kind sets up another state of the measurement in memory. The columns give the numbers of
  // the standards, the current sample number and the numbers of the samples after three standards
  // are copied in.
  void copyStandardsToList_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("expectStd");
    QTest::addColumn<int>("expectKey");
    QTest::addColumn<QList<int>>("expectSamples");
    // Source: three standards.  Memory: carrier blank 0 unless told.
    QTest::newRow("no carrier blanks") << 1 << QList<int>{0, 1, 2} << 3 << QList<int>{};
    // The one standard in memory still has number -1 and the current number is 5, so the new ones
    // follow as 6, 7 and 8, and the current number ends on the last.
    QTest::newRow("standards never numbered") << 2 << QList<int>{6, 7, 8} << 8 << QList<int>{};
    // Standard 2 is unmeasured, so the three new ones take 1 to 3 behind carrier blank 0, and the
    // current number becomes 4, the next free one.
    QTest::newRow("last standard unmeasured") << 3 << QList<int>{1, 2, 3} << 4 << QList<int>{};
    // Standards 1 and 2 become 1 to 3. The one extra place moves samples 3, 4, 5 to 4, 5, 6 and
    // the current number from 5 to 6.
    QTest::newRow("measured: two standards become three")
        << 4 << QList<int>{1, 2, 3} << 6 << QList<int>{4, 5, 6};
  }
  void copyStandardsToList() {
    QFETCH(int, kind);
    QFETCH(QList<int>, expectStd);
    QFETCH(int, expectKey);
    QFETCH(QList<int>, expectSamples);
    TSampleList source;
    // Source numbers 40 to 42 occur in none of the expected lists, so a number copied over
    // unchanged would be seen.
    for (int i = 0; i < 3; ++i) source.Add(Standard(40 + i, true, 1));
    if (kind != 1) measurement_->StdBlankList.Add(Standard(0, true));
    if (kind == 2) {
      measurement_->StdList.Add(Standard(-1, false));
      measurement_->CurrentSampleNo = 5;
    }
    if (kind == 3) {
      measurement_->StdList.Add(Standard(1, true));
      measurement_->StdList.Add(Standard(2, false));
      measurement_->CurrentSampleNo = 2;
    }
    if (kind == 4) {
      measurement_->StdList.Add(Standard(1, true));
      measurement_->StdList.Add(Standard(2, true));
      measurement_->UnkList.Add(Standard(3, true));
      measurement_->UnkList.Add(Standard(4, true));
      measurement_->UnkList.Add(Standard(5, false));
      measurement_->CurrentSampleNo = 5;
    }
    Host host;
    CurveFile file(*method_, *measurement_, &host);
    file.CopyStandardsToList(source);
    QCOMPARE(Numbers(&measurement_->StdList), expectStd);
    QCOMPARE(measurement_->CurrentSampleNo, expectKey);
    QCOMPARE(Numbers(&measurement_->UnkList), expectSamples);
    // The same pointer on both sides means the traces are shared with the source and not
    // duplicated.
    QCOMPARE(measurement_->StdList.GetItems(0)->DataList.get(), source.GetItems(0)->DataList.get());
    // Only standards that were not numbered yet make the last sample the current one, and only an
    // unmeasured last standard asks for a restart, with list type 3.
    QCOMPARE(host.takeLast, kind == 2 ? 1 : 0);
    QCOMPARE(host.restart, kind == 3 ? 3 : -1);
    // The two numbers give the range of the old standards: with kind 4 the last is 2, although
    // three standards are in the list afterwards.
    if (kind >= 3) QCOMPARE(file.FirstStdNo, 1);
    if (kind == 4) QCOMPARE(file.LastStdNo, 2);
  }
 private:
  std::optional<Method> method_;
  std::optional<Measurement> measurement_;
};

QTEST_MAIN(TestCurveFile)
#include "tst_CurveFile.moc"
