// Loading and saving "Qelto.ini": the default file, value forms, narrowing,
// range checks, text fields, unknown content and the serial port names.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLatin1String>
#include <QStringLiteral>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "core/IntList.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"
#include "platform/LabDatabaseClient.h"
#include "platform/SerialPortNames.h"
#include "support/FileBytes.h"

namespace {

// Replaces whatever the file held. The bytes go out untranslated, so "\n" stays a bare line feed
// on disk, and the file is closed when `f` leaves scope, before the caller loads it. A failed open
// returns from this helper only: the test is marked failed, but its next statement still runs.
void WriteChecked(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The array length is not checked, so `n` must not exceed it; the callers here pass 3 for
// three-element arrays. Using the ini formatter keeps the expected texts in the form the settings
// file has, such as "2.5,10,10".
QString Doubles(const double* v, int n) {
  QStringList items;
  for (int i = 0; i < n; ++i) items << IniFile::FormatFloat(v[i]);
  return items.join(',');
}

// Where `written` first departs from `expected`, with the bytes around it;
// empty when they are equal.
QString FirstDifference(const QByteArray& written, const QByteArray& expected) {
  // The empty result is what the caller tests for, so equal inputs have to leave here before a
  // message is built.
  if (written == expected) return {};
  // Ends at the first unequal byte, or at the shorter length when one text is the start of the
  // other: "ab" against "abc" gives 2. The length tests come first so that neither index runs past
  // its end.
  qsizetype at = 0;
  while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
  // Shows up to 60 bytes starting 20 before the difference: a difference at byte 100 shows bytes
  // 80 to 139, one at byte 5 starts at 0. Latin-1 turns each byte into one character, so a
  // double-byte character appears as two.
  return QStringLiteral("first difference at byte %1: \"%2\"")
      .arg(at)
      .arg(QString::fromLatin1(written.mid(qMax<qsizetype>(0, at - 20), 60)));
}

// A member of the method or the measurement as text, for the table below.
QString Member(const Method& method, const Measurement& measurement, const QString& name) {
  // Everything is turned into text so that one table column can hold the expected value of a list,
  // a real, an integer or a string. Names are compared exactly.
  if (name == "MainCurrent") return IntListToText(method.LampParams.MainCurrent);
  if (name == "AuxCurrent") return IntListToText(method.LampParams.AuxCurrent);
  if (name == "HV") return QString::number(method.LampParams.HV);
  if (name == "IntTime") return IniFile::FormatFloat(method.SystemParams.IntTime);
  if (name == "Color") return IntListToText(method.SystemParams.Color);
  if (name == "AutoDraw") return QString::number(method.SystemParams.AutoDraw);
  if (name == "ScanTime") return QString::number(method.ScanTime);
  if (name == "ScanInterval") return QString::number(method.ScanInterval);
  if (name == "OrigConc") return Doubles(method.StockParams.OrigConc, 3);
  if (name == "Unit") return IntListToText(method.StockParams.Unit);
  if (name == "HClCleanAmt") return IniFile::FormatFloat(method.SamplingParams.HClCleanAmt);
  if (name == "GasAmt") return QString::number(method.SamplingParams.GasAmt);
  if (name == "DelayTime") return IniFile::FormatFloat(method.MeasureParams.DelayTime);
  if (name == "Repeats")
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(method.MeasureParams.StdRepeat).arg(method.MeasureParams.UnkRepeat).arg(method.MeasureParams.StdZeroRepeat)
        .arg(method.MeasureParams.StdBlankRepeat).arg(method.MeasureParams.UnkBlankRepeat);
  if (name == "DRDisplayFormat") return QString::number(method.DRDisplayFormat);
  // `load()` takes a plain value out of the member, which the text conversion needs.
  if (name == "FilterType") return QString::number(method.FilterParams.FilterType.load());
  if (name == "Filter") return IniFile::FormatFloat(method.FilterParams.Filter.load());
  if (name == "ReadTime") return QString::number(method.MeasureParams.ReadTime);
  if (name == "DelayB") return IniFile::FormatFloat(method.DelayB);
  if (name == "ManualDelayTime") return QString::number(method.MeasureParams.ManualDelayTime);
  if (name == "SampleNum") return QString::number(method.MeasureParams.SampleNum);
  // Time and interval are shown together because a bad value in one also sends the other back to
  // its default, which a check of a single member would not show.
  if (name == "Scan") return QStringLiteral("%1,%2").arg(method.ScanTime).arg(method.ScanInterval);
  if (name == "Port") return method.SystemParams.Port;
  if (name == "ReportRangeStyle") return QString::number(method.PrintParams.ReportRangeStyle);
  if (name == "ReportPageStyle") return QString::number(method.PrintParams.ReportPageStyle);
  if (name == "ReportNum") return method.ReportInfo.GetReportNum();
  if (name == "SamplePretreatment") return method.ReportInfo.GetSamplePretreatment();
  if (name == "Temperature") return IniFile::FormatFloat(method.ReportInfo.Temperature);
  if (name == "StdLayout0") return QStringLiteral("%1,%2,%3").arg(method.StdLayouts[0].Flag).arg(method.StdLayouts[0].Left).arg(method.StdLayouts[0].Top);
  // Each row reads "Area/Disk/Cup" followed by its three concentrations, as in "3/4/9 0,0.25,0",
  // and rows are joined by ";". An empty list gives an empty text, which is what the negative
  // Count case expects.
  if (name == "ConcList") {
    QStringList rows;
    for (int r = 0; r < measurement.ConcList.Count(); ++r) {
      const CONC_PARAMS* c = measurement.ConcList.GetItems(r);
      rows << QStringLiteral("%1/%2/%3 %4").arg(c->Area).arg(c->Disk).arg(c->Cup).arg(Doubles(c->Conc, 3));
    }
    return rows.join(';');
  }
  // No table row expects this text, so a misspelt member name fails its comparison and shows the
  // name.
  return QStringLiteral("?unknown member %1").arg(name);
}

// Six rows that differ in their concentrations alone. They are expected with no settings file,
// with Count=0 and with a Count that is too large; the saved file then says Count=6.
const QString kDefaultConcRows =
    "1/1/1 0,0,0;1/1/1 1,1,1;1/1/1 2,2,2;1/1/1 4,4,4;1/1/1 8,8,8;1/1/1 10,10,10";

}  // namespace

// Most tests follow one path: FreshState, write a file, Load, look at the members, Save, then read
// the saved file back. The State is rebuilt for each test, while the folder, the notes and the
// database client live as long as the test object.
class SettingsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // What a reading fills and a writing writes: fresh objects per state.
  struct State {
    Method method;
    Measurement measurement;
    Session session;
  };
  // Null until FreshState runs and again after each test, so the accessors, Load and Save may be
  // called only after FreshState.
  std::unique_ptr<State> state_;
  // Replaced as a whole by each Load. FreshState does not clear it, so it describes the last load,
  // whichever state that was for.
  QStringList notes_;
  // Outlives the State, so a file name or server set in one test stays until the next Load
  // configures it again or a test clears it.
  LabDatabaseClient labDatabase_;

  // Start values everywhere and no settings file.
  void FreshState() {
    // Assigning alone would build the new State while the old one still exists, since the old
    // object is destroyed only after the new one is complete.
    state_.reset();  // one of each at a time
    state_ = std::make_unique<State>();
    // Works on the current program folder, so SetProgramFolder has to come before FreshState. The
    // result is ignored because having no file to remove is a normal case.
    QFile::remove(IniFileName());
  }
  Method& method() { return state_->method; }
  Measurement& measurement() { return state_->measurement; }
  Session& session() { return state_->session; }
  // Reads the settings file as the start-up does: the notes kept for the
  // run log, the laboratory database's client set from the method.
  void Load() {
    notes_ = LoadSettings(state_->method, state_->measurement, state_->session);
    // Has to follow LoadSettings, which fills `LabDatabase` in the method from the file.
    labDatabase_.Configure(state_->method.LabDatabase);
  }
  const QStringList& SettingsNotes() const { return notes_; }
  // The session is not passed on: it steers how settings are read but has no part in writing them.
  // `error` may be left out where the text is not needed.
  bool Save(QString* error = nullptr) { return SaveSettings(state_->method, state_->measurement, error); }
  // The `::` is needed because this member function hides the free function of the same name
  // inside the class.
  QString Member(const QString& name) { return ::Member(state_->method, state_->measurement, name); }

 private slots:
  // Runs once before all tests. Every settings file of this class then lands in the temporary
  // folder, which is removed together with the test object.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    SetProgramFolder(dir_.path());
  }
  // Qt Test calls this after every test function and every data row, also after a failed one, so
  // no method or measurement reaches the next case.
  void cleanup() { state_.reset(); }
  void cleanupTestCase() { SetProgramFolder(QString()); }

  // With no settings file every member takes its default and the file
  // written at exit is exactly the checked-in default file.
  void defaultFileIsGolden() {
    FreshState();
    Load();
    // A few spot checks of the members come first, so that a changed default is named directly
    // instead of showing up as a byte difference.
    QCOMPARE(Member("ConcList"), kDefaultConcRows);
    QCOMPARE(Member("IntTime"), QString("1"));
    QCOMPARE(method().LampParams.HV, 280);
    QString error;
    QVERIFY2(Save(&error), qPrintable(error));
    const QByteArray written = ReadAll(IniFileName());
    const QByteArray golden = ReadAll(QELTO_TEST_DATA_DIR "/Qelto-default.ini");
    // An empty golden text would make the comparison meaningless, so this stops the test with a
    // clear cause.
    QVERIFY(!golden.isEmpty());
    if (written != golden) {
      // The actual bytes go to the system's temporary folder, where they can be compared with the
      // golden file after the test's own folder is gone. QFAIL ends the test, so the second half
      // does not run.
      QFile out(QDir::temp().filePath("Qelto-default.actual.ini"));
      if (out.open(QIODevice::WriteOnly)) out.write(written);
      QFAIL(qPrintable("differs from the golden file; written to " + out.fileName()));
    }
    // Loading the default file and saving again changes nothing.
    FreshState();
    // In this second pass the values come from the file rather than from the built-in defaults, so
    // reading and writing must agree on the form of every default value.
    WriteChecked(IniFileName(), golden);
    Load();
    QVERIFY(Save());
    QCOMPARE(ReadAll(IniFileName()), golden);
  }

  // A file with every key away from its default is read into the records
  // and written into an empty file again, byte for byte: no key is read
  // into one member and written from another, nor read or written in a
  // different form.
  void everyKeyRoundTrips() {
    // The same bytes serve three times: parsed to check the fixture, written as the settings file,
    // and compared with what is saved.
    const QByteArray every = ReadAll(QELTO_TEST_DATA_DIR "/Qelto-every-key.ini");
    IniFile fixture;
    fixture.Parse(every);
    IniFile defaults;
    QVERIFY(defaults.Load(QELTO_TEST_DATA_DIR "/Qelto-default.ini"));
    // The fixture holds every key of the default file with another value,
    // but for the two the program never takes from the file: the blank
    // standard's position (written as 0) and the simple-mode flags (written,
    // not read).
    for (const QString& section : defaults.Sections()) {
      // Going through the keys of the default file means that a key added there but not to the
      // fixture fails here, with its section and name.
      for (const QString& key : defaults.Keys(section)) {
        // The marker sets an absent key apart from one that is present with an empty value.
        const QString value = fixture.ReadString(section, key, "<missing>");
        QVERIFY2(value != "<missing>", qPrintable(section + "/" + key));
        if (key == "BlankStdPos" || key.startsWith("SimpleMode_")) continue;
        // A fixture value equal to the default would let a key that is never read pass the round
        // trip unnoticed.
        QVERIFY2(value != defaults.ReadString(section, key, ""), qPrintable(section + "/" + key));
      }
    }
    FreshState();
    WriteChecked(IniFileName(), every);
    // Set after FreshState, which makes a new session, and before Load, which looks at it.
    session().DebugMode = true;  // "IntTime" is read in debug mode only
    Load();
    // A note means that a value was refused, so the fixture has to stay inside every accepted
    // range.
    QVERIFY2(SettingsNotes().isEmpty(), qPrintable(SettingsNotes().join(u'\n')));
    // Saving keeps what an existing file holds. With the file left in place, a key that was never
    // written would survive from it and the comparison would pass; the removal itself is therefore
    // checked.
    QVERIFY(QFile::remove(IniFileName()));
    QString error;
    QVERIFY2(Save(&error), qPrintable(error));
    const QString difference = FirstDifference(ReadAll(IniFileName()), every);
    // The port mapping is static and not part of State. It is cleared before the check because a
    // failing QVERIFY2 returns at once and would leave the fixture's ports for later tests.
    SerialPortNames::SetMapping({});
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  void edgeCases_data() {
    // Each row gives the file to load, a name for Member() with the text expected after loading,
    // and then the section, key and value expected after saving.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("section");  // empty: nothing to check in the saved file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("saved");

    // Lamp current lists.
    QTest::newRow("current two items") << QByteArray("[Instrument]\nLCCurrent=35,40\n")
        << "MainCurrent" << "35,40,40" << "Instrument" << "LCCurrent" << "35,40,40";
    // Reading ends at the item that is no number: the 50 after it is not used, and places two and
    // three hold their default of 40.
    QTest::newRow("current stops at x") << QByteArray("[Instrument]\nLCCurrent=35,x,50\n")
        << "MainCurrent" << "35,40,40" << "Instrument" << "LCCurrent" << "35,40,40";
    // The list has three places; the items beyond them are dropped and do not come back on saving.
    QTest::newRow("current five items") << QByteArray("[Instrument]\nALCCurrent=31,32,33,34,35\n")
        << "AuxCurrent" << "31,32,33" << "Instrument" << "ALCCurrent" << "31,32,33";
    // 0x12C is 256 + 32 + 12 = 300. The number is accepted in hex but saved in decimal.
    QTest::newRow("HV as text") << QByteArray("[Instrument]\nHV=0x12C\n")
        << "HV" << "300" << "Instrument" << "HV" << "300";
    // The key with and without its trailing blank.
    QTest::newRow("ScanTime with blank") << QByteArray("[RealTimeParam]\r\nScanTime =600\r\n")
        << "ScanTime" << "600" << "RealTimeParam" << "ScanTime " << "600";
    // The key's name includes the blank before "=". Without it this is a different key, so the
    // scan time stays at its default of 1800.
    QTest::newRow("ScanTime without blank") << QByteArray("[RealTimeParam]\nScanTime=600\n")
        << "ScanTime" << "1800" << "" << "" << "";
    QTest::newRow("ScanInterval without blank") << QByteArray("[RealTimeParam]\nScanInterval=5\n")
        << "ScanInterval" << "30" << "" << "" << "";
    // Counts.
    QTest::newRow("Count 0 ignores rows")
        << QByteArray("[Conc]\nCount=0\nArea_0=3\nConc_0_0=7.5\n")
        << "ConcList" << kDefaultConcRows << "Conc" << "Count" << "6";
    // Missing positions become 1 and missing concentrations 0. The "x" of the second row is no
    // number and also gives 0, so that row reads 1/1/1 0,0,0.
    QTest::newRow("Count 2, keys missing")
        << QByteArray("[Conc]\nCount=2\nArea_0=3\nDisk_0=4\nCup_0=9\nConc_0_1=0.25\nConc_1_2=x\n")
        << "ConcList" << "3/4/9 0,0.25,0;1/1/1 0,0,0" << "Conc" << "Conc_0_1" << "0.25";
    // A negative count gives an empty list, saved as Count=0, whereas a Count of 0 in the file
    // brings the six default rows.
    QTest::newRow("negative Count") << QByteArray("[Conc]\nCount=-3\n")
        << "ConcList" << "" << "Conc" << "Count" << "0";
    QTest::newRow("huge Count") << QByteArray("[Conc]\nCount=2000000000\n")
        << "ConcList" << kDefaultConcRows << "Conc" << "Count" << "6";
    // The limits differ: 21 is refused for StdRepeat while UnkRepeat keeps 60. Cut to 16 bits,
    // 65537 would be 1, the same as the default; the range table further down uses such a value
    // too and asks for a run-log note as well.
    QTest::newRow("repeat counts checked")
        << QByteArray("[MeasureParam]\nStdRepeat=21\nUnkRepeat=60\nStdZeroRepeat=0\nStdBlankRepeat=-1\nUnkBlankRepeat=65537\n")
        << "Repeats" << "1,60,1,1,1" << "MeasureParam" << "StdRepeat" << "1";
    QTest::newRow("sample repeats above 60")
        << QByteArray("[MeasureParam]\nUnkRepeat=61\n")
        << "Repeats" << "1,1,1,1,1" << "MeasureParam" << "UnkRepeat" << "1";
    // Narrowing.
    QTest::newRow("valve constant 0") << QByteArray("[ASCParam]\nDelayB=0\n")
        << "DelayB" << "0" << "ASCParam" << "DelayB" << "0";
    // Zero is kept by the row before this one, so the refused range starts below zero and ends in
    // the default 2.8.
    QTest::newRow("negative valve constant") << QByteArray("[ASCParam]\nDelayB=-1.5\n")
        << "DelayB" << "2.8" << "ASCParam" << "DelayB" << "2.8";
    // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464. The expected 300 is the default,
    // not a wrapped number.
    QTest::newRow("16-bit field refuses 70000") << QByteArray("[SampleAddition]\nGasAmt=70000\n")
        << "GasAmt" << "300" << "SampleAddition" << "GasAmt" << "300";
    QTest::newRow("16-bit field refuses -1") << QByteArray("[SampleAddition]\nGasAmt=-1\n")
        << "GasAmt" << "300" << "SampleAddition" << "GasAmt" << "300";
    // 200 has the same 8-bit pattern as -56. It is refused and gives 0, while -56 typed as such is
    // a valid value and is kept by the next row.
    QTest::newRow("8-bit field refuses 200") << QByteArray("[Print]\nReportRangeStyle=200\n")
        << "ReportRangeStyle" << "0" << "Print" << "ReportRangeStyle" << "0";
    QTest::newRow("8-bit signed -56") << QByteArray("[Print]\nReportRangeStyle=-56\n")
        << "ReportRangeStyle" << "-56" << "Print" << "ReportRangeStyle" << "-56";
    QTest::newRow("page style kept") << QByteArray("[Print]\nReportPageStyle=1\n")
        << "ReportPageStyle" << "1" << "Print" << "ReportPageStyle" << "1";
    // Index ranges.
    QTest::newRow("unit out of range") << QByteArray("[StdInfoParam]\nUnit_0=3\nUnit_1=4\nUnit_2=-1\n")
        << "Unit" << "3,1,1" << "StdInfoParam" << "Unit_1" << "1";
    // Together with the next row this pins the upper end: 5 is the last value kept and 6 the first
    // refused.
    QTest::newRow("format out of range") << QByteArray("[System]\nDRDisplayFormat=6\n")
        << "DRDisplayFormat" << "0" << "System" << "DRDisplayFormat" << "0";
    QTest::newRow("format in range") << QByteArray("[System]\nDRDisplayFormat=5\n")
        << "DRDisplayFormat" << "5" << "System" << "DRDisplayFormat" << "5";
    QTest::newRow("filter out of range") << QByteArray("[FilterType]\nFilterType=3\n")
        << "FilterType" << "2" << "FilterType" << "FilterType" << "2";
    // Each field is judged on its own. Row 0 has both values above their limits (4 and 5) and gets
    // 1/1, row 1 shows that 0 and 4 are kept, and row 2 has values below and above and gets 1/1
    // again. Cup is not given and is 1.
    QTest::newRow("rack and rack type out of range")
        << QByteArray("[Conc]\nCount=3\nArea_0=4\nDisk_0=5\nArea_1=0\nDisk_1=4\nArea_2=-1\nDisk_2=65537\n")
        << "ConcList" << "1/1/1 0,0,0;0/4/1 0,0,0;1/1/1 0,0,0" << "Conc" << "Area_0" << "1";
    QTest::newRow("filter in range") << QByteArray("[FilterType]\nFilterType=0\n")
        << "FilterType" << "0" << "FilterType" << "FilterType" << "0";
    // Reals written back unchanged.
    QTest::newRow("HClCleanAmt 0.8") << QByteArray("[SampleAddition]\nHClCleanAmt=0.8\n")
        << "HClCleanAmt" << "0.8" << "SampleAddition" << "HClCleanAmt" << "0.8";
    QTest::newRow("OrigConc 2.5") << QByteArray("[StdInfoParam]\nOrigConc_0=2.5\n")
        << "OrigConc" << "2.5,10,10" << "StdInfoParam" << "OrigConc_0" << "2.5";
    // DebugMode is left at its start value here, so the 0.5 is not taken, and saving puts the
    // member's 1 in its place.
    QTest::newRow("IntTime outside debug") << QByteArray("[System]\nIntTime=0.5\n")
        << "IntTime" << "1" << "System" << "IntTime" << "1";
    // The delay time as the page takes it (tenths of a second).
    QTest::newRow("DelayTime real text") << QByteArray("[MeasureParam]\nDelayTime=4.5\n")
        << "DelayTime" << "4.5" << "MeasureParam" << "DelayTime" << "4.5";
    QTest::newRow("DelayTime integer") << QByteArray("[MeasureParam]\nDelayTime=12\n")
        << "DelayTime" << "12" << "MeasureParam" << "DelayTime" << "12";
    QTest::newRow("Temperature integer") << QByteArray("[KVReportInfo]\nTemperature=-5\n")
        << "Temperature" << "-5" << "KVReportInfo" << "Temperature" << "-5";
    // Integers in hex, booleans.
    QTest::newRow("colour in hex") << QByteArray("[System]\nColor_1=0x00FF00\n")
        << "Color" << "255,65280,32768" << "System" << "Color_1" << "65280";
    // The value is reduced to true or false on loading, so 7 comes back from the saved file as 1.
    QTest::newRow("bool any non-zero") << QByteArray("[System]\nAutoDraw=7\n")
        << "AutoDraw" << "1" << "System" << "AutoDraw" << "1";
    QTest::newRow("bool zero") << QByteArray("[System]\nAutoDraw=0\n")
        << "AutoDraw" << "0" << "System" << "AutoDraw" << "0";
    // A text that is no number counts as no value and gives the default, which is on; it is not
    // read as false.
    QTest::newRow("bool not a number") << QByteArray("[System]\nAutoDraw=no\n")
        << "AutoDraw" << "1" << "System" << "AutoDraw" << "1";
    // Text cut to its field.
    QTest::newRow("ReportNum 30 characters") << QByteArray("[KVReportInfo]\nReportNum=ABCDEFGHIJ0123456789abcdefghij\n")
        << "ReportNum" << "ABCDEFGHIJ012345678" << "KVReportInfo" << "ReportNum" << "ABCDEFGHIJ012345678";
    // Exactly 19 characters fit uncut, which with the row before fixes the length limit on both
    // sides.
    QTest::newRow("ReportNum 19 characters") << QByteArray("[KVReportInfo]\nReportNum=ABCDEFGHIJ012345678\n")
        << "ReportNum" << "ABCDEFGHIJ012345678" << "KVReportInfo" << "ReportNum" << "ABCDEFGHIJ012345678";
    {
      // 60 double-byte characters: 99 bytes hold 49 of them, never half of one.
      const QString han = QString::fromUtf8("样").repeated(60);
      // The file holds 120 bytes, two per character. 49 characters take 98 bytes and a 50th would
      // need 100, one more than fits. `left(49)` counts characters, not bytes.
      QTest::newRow("Chinese text cut at a character")
          << (QByteArray("[KVReportInfo]\nSamplePretreatment=") + QByteArray("\xD1\xF9").repeated(60) + "\n")
          << "SamplePretreatment" << han.left(49) << "KVReportInfo" << "SamplePretreatment" << han.left(49);
    }
    // Values no run could use take their defaults: a NaN filter would turn
    // every live point into NaN, a lamp current above 255 would go out cut
    // to 8 bits (300 -> 44 mA).
    QTest::newRow("filter nan") << QByteArray("[FilterType]\nFilter=nan\n")
        << "Filter" << "0.01" << "FilterType" << "Filter" << "0.01";
    QTest::newRow("filter inf") << QByteArray("[FilterType]\nFilter=inf\n") << "Filter" << "0.01" << "" << "" << "";
    // With the rows around it this sets the accepted range: above 0 and up to 1, with 1 itself
    // included.
    QTest::newRow("filter 0") << QByteArray("[FilterType]\nFilter=0\n") << "Filter" << "0.01" << "" << "" << "";
    QTest::newRow("filter above 1") << QByteArray("[FilterType]\nFilter=1.5\n") << "Filter" << "0.01" << "" << "" << "";
    QTest::newRow("filter 1") << QByteArray("[FilterType]\nFilter=1\n") << "Filter" << "1" << "FilterType" << "Filter" << "1";
    QTest::newRow("filter 0.25") << QByteArray("[FilterType]\nFilter=0.25\n") << "Filter" << "0.25" << "" << "" << "";
    QTest::newRow("real nan") << QByteArray("[SampleAddition]\nHClCleanAmt=nan\n")
        << "HClCleanAmt" << "1" << "SampleAddition" << "HClCleanAmt" << "1";
    QTest::newRow("ReadTime 0") << QByteArray("[MeasureParam]\nReadTime=0\n") << "ReadTime" << "15" << "" << "" << "";
    QTest::newRow("ReadTime 20") << QByteArray("[MeasureParam]\nReadTime=20\n") << "ReadTime" << "20" << "" << "" << "";
    // 65536 cut to 16 bits is 0, which is not accepted either. The default of 15 shows that the
    // full number was judged.
    QTest::newRow("ReadTime wraps to 0") << QByteArray("[MeasureParam]\nReadTime=65536\n") << "ReadTime" << "15" << "" << "" << "";
    QTest::newRow("ManualDelayTime 21") << QByteArray("[MeasureParam]\nManualDelayTime=21\n")
        << "ManualDelayTime" << "6" << "MeasureParam" << "ManualDelayTime" << "6";
    // 20 is the last delay kept; the row before shows that 21 goes back to 6.
    QTest::newRow("ManualDelayTime 20") << QByteArray("[MeasureParam]\nManualDelayTime=20\n")
        << "ManualDelayTime" << "20" << "" << "" << "";
    QTest::newRow("SampleNum 0") << QByteArray("[MeasureParam]\nSampleNum=0\n") << "SampleNum" << "10" << "" << "" << "";
    QTest::newRow("SampleNum 65536") << QByteArray("[MeasureParam]\nSampleNum=65536\n") << "SampleNum" << "10" << "" << "" << "";
    // The 600 is valid by itself, but the interval of 0 sends both back, giving 1800 and 30.
    QTest::newRow("scan interval 0") << QByteArray("[RealTimeParam]\nScanTime =600\nScanInterval =0\n")
        << "Scan" << "1800,30" << "" << "" << "";
    QTest::newRow("scan time 0") << QByteArray("[RealTimeParam]\nScanTime =0\nScanInterval =30\n")
        << "Scan" << "1800,30" << "" << "" << "";
    QTest::newRow("scan 600 every 60 s") << QByteArray("[RealTimeParam]\nScanTime =600\nScanInterval =60\n")
        << "Scan" << "600,60" << "" << "" << "";
    // An item that is a number but out of range takes the default for its own place, and reading
    // goes on; an item that is no number ends the list.
    QTest::newRow("current 300") << QByteArray("[Instrument]\nLCCurrent=35,300,-1\n")
        << "MainCurrent" << "35,40,40" << "Instrument" << "LCCurrent" << "35,40,40";
    // Both ends of the range are kept, 0 and 100, while 101 takes 40.
    QTest::newRow("current 100 and 0") << QByteArray("[Instrument]\nALCCurrent=100,0,101\n")
        << "AuxCurrent" << "100,0,40" << "Instrument" << "ALCCurrent" << "100,0,40";
    // Port names as files store them.
    QTest::newRow("port typed in lower case") << QByteArray("[System]\nPort=com3\n")
        << "Port" << "COM3" << "System" << "Port" << "COM3";
    QTest::newRow("port not a port name") << QByteArray("[System]\nPort=/dev/ttyUSB0\n")
        << "Port" << "COM1" << "System" << "Port" << "COM1";
    // Layout flags are written but not read.
    QTest::newRow("SimpleMode not read") << QByteArray("[StdLayout]\nSimpleMode_0=0\nLeft_0=15\n")
        << "StdLayout0" << "1,15,2147483647" << "StdLayout" << "SimpleMode_0" << "1";
  }
  void edgeCases() {
    QFETCH(QByteArray, file);
    QFETCH(QString, member);
    QFETCH(QString, loaded);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, saved);
    FreshState();
    WriteChecked(IniFileName(), file);
    Load();
    QCOMPARE(Member(member), loaded);
    QVERIFY(Save());
    // Rows with an empty section check the loaded member alone, but the save must still succeed
    // for them.
    if (!section.isEmpty()) {
      IniFile back;
      QVERIFY(back.Load(IniFileName()));
      QCOMPARE(back.ReadString(section, key, "<missing>"), saved);
    }
  }

  // Blanks typed around "=" are not part of the key; the keys the program
  // writes keep their exact form ("ScanTime " with its blank).
  void handEditedKeysReadAsMeant() {
    FreshState();
    // The three forms differ: blanks on both sides of "=", the blank that belongs to a key's own
    // name, and a blank before the key.
    WriteChecked(IniFileName(), "[System]\nPort = COM2\n[RealTimeParam]\nScanTime =600\nScanInterval = 60\n"
                            "[MeasureParam]\n ReadTime = 12\n");
    Load();
    QCOMPARE(method().SystemParams.Port, QString("COM2"));
    QCOMPARE(method().ScanTime, 600);
    QCOMPARE(method().ScanInterval, 60);
    QCOMPARE(method().MeasureParams.ReadTime, uint16_t{12});
    QVERIFY(Save());
    const QByteArray saved = ReadAll(IniFileName());
    // The line end before the key makes sure that it is written without a leading blank.
    QVERIFY2(saved.contains("\r\nPort=COM2\r\n"), saved.constData());
    QVERIFY(!saved.contains("Port ="));
    // The corrected key must replace the typed one, not join it. The count runs over the whole
    // file and a [SerialPorts] heading would match too, so the test also relies on no port mapping
    // being set.
    QCOMPARE(saved.count("Port"), 1);
    QVERIFY(saved.contains("\r\nReadTime=12\r\n"));
    QVERIFY(saved.contains("\r\nScanTime =600\r\n"));
  }

  // A settings load installs a method: Loaded follows it once, with the
  // values already in the method.
  void loadEmitsLoaded() {
    FreshState();
    WriteChecked(IniFileName(), "[System]\nPort=COM2\n");
    QString portWhenLoaded;
    // The lambda copies the port at the moment of the signal. Had the signal come before the
    // values were in place, the text would not be COM2, even though the method holds it by the
    // time Load returns.
    QObject::connect(&method(), &Method::Loaded, this, [&] { portWhenLoaded = method().SystemParams.Port; });
    QSignalSpy loaded(&method(), &Method::Loaded);
    Load();
    // Emitting the signal once per section or key would be caught here.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(portWhenLoaded, QString("COM2"));
  }

  void intTimeReadInDebugMode() {
    FreshState();
    WriteChecked(IniFileName(), "[System]\nIntTime=0.5\n");
    session().DebugMode = true;
    Load();
    QCOMPARE(method().SystemParams.IntTime, 0.5);
    // With no file, debug mode has its own default of 0.1, where the normal one is 1. The new
    // State brings a new session, so the flag has to be set again.
    FreshState();
    session().DebugMode = true;
    Load();
    QCOMPARE(method().SystemParams.IntTime, 0.1);
  }

  void realMembersWrittenAsTheyAreKept() {
    FreshState();
    Load();
    method().MeasureParams.DelayTime = 4.7;
    // Reports take whole numbers cut towards zero: -3.9 is saved as -3, not -4, and 59.99 as 59.
    // The delay time keeps its fraction.
    method().ReportInfo.Temperature = -3.9f;
    method().ReportInfo.Humidity = 59.99f;
    // The position is written as 0 whatever the member holds.
    method().AscParams.BlankStdPos = 5;
    QVERIFY(Save());
    IniFile back;
    QVERIFY(back.Load(IniFileName()));
    QCOMPARE(back.ReadString("MeasureParam", "DelayTime", ""), QString("4.7"));
    QCOMPARE(back.ReadString("KVReportInfo", "Temperature", ""), QString("-3"));
    QCOMPARE(back.ReadString("KVReportInfo", "Humidity", ""), QString("59"));
    QCOMPARE(back.ReadString("ASCParam", "BlankStdPos", ""), QString("0"));
  }

  // Every numeric key with a value the setup page would refuse, or its field
  // could not carry: the key takes its default, never a wrapped or cut
  // value, and the run log gets a line naming it.
  void valuesOutsideTheirRangeTakeTheDefault_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    struct Row {
      const char* section;
      const char* key;
      const char* value;
      const char* expected;
    };
    // Some values are picked so that wrapping gives an acceptable number: 65836 - 65536 = 300,
    // which is GasAmt's own default. For those the saved value proves nothing, and the note
    // required by the test shows the refusal.
    static const Row rows[] = {
        {"System", "DRDisplayFormat", "-1", "0"},
        {"System", "Low_0", "nan", "-1"},
        {"System", "High_2", "inf", "1"},
        {"SampleAddition", "HClFirsAmt", "3.5", "1"},
        {"SampleAddition", "HClSecondAmt", "-0.1", "1.6"},
        {"SampleAddition", "SampleAmt", "7", "1"},
        {"SampleAddition", "HClCleanAmt", "-inf", "1"},
        {"SampleAddition", "GasAmt", "65836", "300"},
        {"SampleAddition", "GasAmt", "1001", "300"},
        {"SampleAddition", "PBGasAmt", "-5", "600"},
        {"SampleAddition", "Temperature", "225", "200"},
        {"SampleAddition", "Temperature", "205", "200"},
        {"SampleAddition", "Temperature", "40", "200"},
        {"MeasureParam", "StdRepeat", "21", "1"},
        {"MeasureParam", "UnkRepeat", "61", "1"},
        {"MeasureParam", "StdZeroRepeat", "0", "1"},
        {"MeasureParam", "StdBlankRepeat", "65537", "1"},
        {"MeasureParam", "UnkBlankRepeat", "-1", "1"},
        {"MeasureParam", "RealTimeMin", "65536", "30"},
        {"MeasureParam", "ManualDelayTime", "-1", "6"},
        {"MeasureParam", "PushTime", "70000", "20"},
        {"MeasureParam", "ReadTime", "0", "15"},
        {"MeasureParam", "DelayTime", "-3", "4"},
        {"MeasureParam", "DelayTime", "20.5", "4"},
        {"MeasureParam", "ReadType", "2", "0"},
        {"MeasureParam", "MeaMethord", "65536", "0"},
        {"MeasureParam", "AutoSave", "-5", "5"},
        {"MeasureParam", "BlankLimit", "nan", "4"},
        {"MeasureParam", "SipperSpeed", "-5", "110"},
        {"MeasureParam", "SipperSpeed", "301", "110"},
        {"MeasureParam", "SampleNum", "65536", "10"},
        {"ASCParam", "BlankStdPos", "65536", "0"},
        {"ASCParam", "StdPos", "-1", "2"},
        {"ASCParam", "AutoStdPos", "70000", "1"},
        {"ASCParam", "BlankUnkPos1", "-2", "7"},
        {"ASCParam", "BlankUnkPos2", "65536", "7"},
        {"ASCParam", "UnkPos", "-10", "10"},
        {"ASCParam", "DelayB", "nan", "2.8"},
        {"StdInfoParam", "Unit_2", "4", "1"},
        {"StdInfoParam", "OrigConc_1", "inf", "10"},
        {"Print", "ReportRangeStyle", "-129", "0"},
        {"Debug", "Expand", "nan", "1"},
        {"Conc", "Cup_0", "70000", "1"},
        {"Conc", "Conc_0_1", "inf", "0"},
        {"Conc", "Area_0", "4", "1"},
        {"FilterType", "FilterType", "-1", "2"},
        {"Instrument", "HV", "5000", "280"},
        {"Instrument", "HV", "199", "280"},
        {"Instrument", "LCCurrent", "40,101,40", "40,40,40"},
        {"Instrument", "ALCCurrent", "-1,40,40", "40,40,40"},
    };
    // The value is part of the row name, so that several rows for one key, such as the three for
    // the sample temperature, can be told apart in the output.
    for (const Row& r : rows)
      QTest::addRow("%s %s=%s", r.section, r.key, r.value)
          << QString::fromLatin1(r.section) << QString::fromLatin1(r.key) << QString::fromLatin1(r.value)
          << QString::fromLatin1(r.expected);
  }
  void valuesOutsideTheirRangeTakeTheDefault() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    FreshState();
    QByteArray file = "[" + section.toLatin1() + "]\n";
    // The list needs one row for the keys ending in _0 to apply to; with Count=0 they would be
    // ignored.
    if (section == QLatin1String("Conc")) file += "Count=1\n";
    file += key.toLatin1() + "=" + value.toLatin1() + "\n";
    WriteChecked(IniFileName(), file);
    Load();
    // The value as the program holds it, read back through a saved file.
    QVERIFY(Save());
    IniFile back;
    QVERIFY(back.Load(IniFileName()));
    QCOMPARE(back.ReadString(section, key, "<missing>"), expected);
    // A number out of range leaves a run-log line naming it; a text that is
    // no number to the reader ("nan", "inf") is refused as such, silently.
    const QString line = SettingsNotes().join(u'\n');
    // Decides which kind of refusal to expect: "-inf" counts as text as well, since it contains
    // "inf".
    const bool number = !value.contains(QLatin1String("nan")) && !value.contains(QLatin1String("inf"));
    if (number) {
      // The part from the underscore on is cut, so "Unit_2" is looked up as "Unit"; a key without
      // an underscore is used whole.
      QVERIFY2(line.contains(QStringLiteral("Qelto.ini: ") + key.section(u'_', 0, 0)), qPrintable(line));
      // Exactly one, so the keys absent from this small file must take their defaults without
      // leaving a note.
      QCOMPARE(SettingsNotes().size(), 1);
    } else {
      QVERIFY2(SettingsNotes().size() <= 1, qPrintable(line));
    }
  }

  void rowsAppendToExistingList() {
    FreshState();
    // Loading does not clear the list: the row from the file follows the one already there. Code
    // that wants just the file's rows has to start with an empty list.
    measurement().ConcList.Add(CONC_PARAMS());
    WriteChecked(IniFileName(), "[Conc]\nCount=1\nCup_0=4\n");
    Load();
    QCOMPARE(Member("ConcList"), QString("1/1/1 0,0,0;1/1/4 0,0,0"));
  }

  void unknownContentSurvives() {
    FreshState();
    // Mixes known and unknown content on purpose: an unknown section before and after the known
    // ones, an unknown key between known keys, and a value that ends in a blank.
    const QByteArray before =
        "; kept comment\n"
        "[Vendor]\nFoo=1\nBar=two\n"
        "[System]\nLastUser=anna\nMyOwnKey=x y \nPort=COM4\n"
        "[RealTimeParam]\nScanTime =900\nScanInterval =60\n"
        "[Diagnose]\nLevel=3\n";
    WriteChecked(IniFileName(), before);
    Load();
    QCOMPARE(method().SystemParams.LastUser, QString("anna"));
    QCOMPARE(method().SystemParams.Port, QString("COM4"));
    QCOMPARE(method().ScanTime, 900);
    method().SystemParams.LastUser = "bob";
    // The saved file must still say 900, the value loaded, while the changed LastUser is saved.
    method().ScanTime = 1;  // changed during the run: not kept
    QVERIFY(Save());
    IniFile after;
    QVERIFY(after.Load(IniFileName()));
    const QStringList sections = after.Sections();
    QCOMPARE(sections.mid(0, 4), QStringList({"Vendor", "System", "RealTimeParam", "Diagnose"}));
    // Sections the file did not have are added after the existing ones, in this fixed order.
    QCOMPARE(sections.mid(4), QStringList({"SampleAddition", "MeasureParam", "ASCParam", "StdInfoParam",
                                           "Print", "KVReportInfo", "Debug", "Conc", "StdLayout",
                                           "SmpLayout", "FilterType", "Instrument"}));
    QCOMPARE(after.ReadString("Vendor", "Bar", ""), QString("two"));
    QCOMPARE(after.ReadString("Diagnose", "Level", ""), QString("3"));
    QCOMPARE(after.ReadString("System", "MyOwnKey", ""), QString("x y "));
    QCOMPARE(after.ReadString("System", "LastUser", ""), QString("bob"));
    QCOMPARE(after.ReadString("RealTimeParam", "ScanTime ", ""), QString("900"));
    // Existing keys keep their places, the unknown one included; keys that were missing come after
    // them.
    QCOMPARE(after.Keys("System").mid(0, 3), QStringList({"LastUser", "MyOwnKey", "Port"}));
    // Saving turns the bare line feeds into CR LF and puts an empty line between the comment and
    // the first section.
    QVERIFY(ReadAll(IniFileName()).startsWith("; kept comment\r\n\r\n[Vendor]\r\nFoo=1\r\n"));
  }

  void serialPortNames() {
    FreshState();
    WriteChecked(IniFileName(),
             "[SerialPorts]\nCOM1=/dev/ttyUSB0\nCOM3=/dev/ttyACM1\nNote=hand written\n");
    Load();
    QCOMPARE(SerialPortNames::DevicePath("COM1"), QString("/dev/ttyUSB0"));
    // COM2 has no entry and falls back to the system's serial device numbered one lower.
    QCOMPARE(SerialPortNames::DevicePath("COM2"), QString("/dev/ttyS1"));
    // This is a copy; the changes take effect with SetMapping.
    auto mapping = SerialPortNames::Mapping();
    mapping.remove("COM1");
    mapping.insert("COM12", "/dev/ttyUSB3");
    mapping.insert("COM2", "/dev/pts/7");
    SerialPortNames::SetMapping(mapping);
    QVERIFY(Save());
    IniFile back;
    QVERIFY(back.Load(IniFileName()));
    // COM1 is gone from the file although the file had it, and the foreign key Note stays. The new
    // ports follow in order of their numbers: COM12 was inserted first and would also sort first
    // as text.
    QCOMPARE(back.Keys("SerialPorts"), QStringList({"COM3", "Note", "COM2", "COM12"}));
    QCOMPARE(back.ReadString("SerialPorts", "COM12", ""), QString("/dev/ttyUSB3"));
    // No entries and no section: none is written.
    FreshState();
    Load();
    // The mapping of the first half is still set when this load starts, so a file without the
    // section must clear it.
    QVERIFY(SerialPortNames::Mapping().isEmpty());
    QVERIFY(Save());
    QVERIFY(!ReadAll(IniFileName()).contains("SerialPorts"));
  }

  // The laboratory database file: read only, relative to the program folder.
  void labDatabaseFile_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("file");
    QTest::newRow("relative") << QByteArray("[LabDatabase]\nFile=lab/results.db\n") << "PROGRAM/lab/results.db";
    QTest::newRow("absolute") << QByteArray("[LabDatabase]\nFile=/srv/lab.db\n") << "/srv/lab.db";
    QTest::newRow("empty") << QByteArray("[LabDatabase]\nFile=\n") << "";
    QTest::newRow("no section") << QByteArray("[System]\n") << "";
  }
  void labDatabaseFile() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, file);
    FreshState();
    WriteChecked(IniFileName(), ini);
    // Makes sure that a file without a name clears an earlier one; the last two rows would
    // otherwise pass just because nothing had been set.
    labDatabase_.SetFileName("stale");
    Load();
    // "PROGRAM/" in the table stands for the temporary folder, whose path is not fixed. The
    // replacement takes the slash along, so ProgramFolder() has to end in one.
    QCOMPARE(labDatabase_.FileName(), QString(file).replace("PROGRAM/", ProgramFolder()));
    QVERIFY(Save());
    IniFile back;
    QVERIFY(back.Load(IniFileName()));
    // The key is in the saved file exactly when it was in the loaded one, also with an empty
    // value; saving does not add it.
    QCOMPARE(back.ValueExists("LabDatabase", "File"), ini.contains("File="));
    labDatabase_.SetFileName(QString());
  }

  // The server keys: read as they stand (file names relative to the program
  // folder, a port outside 0..65535 taking 0 with a note), never written.
  void labDatabaseServer() {
    FreshState();
    const QByteArray ini =
        "[LabDatabase]\nDriver=QPSQL\nHost= db.lab \nPort=5433\nDatabase=lims\nUser=station\n"
        "PasswordFile=secret/lab.pw\n";
    WriteChecked(IniFileName(), ini);
    Load();
    LabDatabaseServer server = labDatabase_.Server();
    QCOMPARE(server.driver, QString("QPSQL"));
    QCOMPARE(server.host, QString("db.lab"));
    QCOMPARE(server.port, 5433);
    QCOMPARE(server.database, QString("lims"));
    QCOMPARE(server.user, QString("station"));
    // The relative name is resolved against the program folder in memory, while the saved file
    // below still has it as typed.
    QCOMPARE(server.passwordFile, ProgramFolder() + "secret/lab.pw");
    QVERIFY(labDatabase_.UsesServer());
    QVERIFY(Save());
    const QByteArray written = ReadAll(IniFileName());
    QVERIFY(written.contains("PasswordFile=secret/lab.pw"));
    QCOMPARE(written.count("[LabDatabase]"), 1);

    // The second load goes into the same objects. The driver and host of the first must not
    // linger, which the check that no server is in use confirms.
    WriteChecked(IniFileName(), "[LabDatabase]\nPort=70000\n");
    Load();
    QCOMPARE(labDatabase_.Server().port, 0);
    QVERIFY(SettingsNotes().join(u' ').contains("Port"));
    QVERIFY(!labDatabase_.UsesServer());
    labDatabase_.SetServer({});
  }

  void failedSaveIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("settings file is a folder") << "folder";
    QTest::newRow("program folder missing") << "missing";
  }
  void failedSaveIsReported() {
    QFETCH(QString, how);
    QTemporaryDir other;
    // A folder of its own keeps the obstacle away from the other tests. It has to be set before
    // FreshState and Load, which find the settings file through it.
    SetProgramFolder(other.path());
    FreshState();
    Load();
    // The obstacle is put up after loading, so that it is the save that meets it. In the other
    // case the folder "gone" is never created, and saving must not create it.
    if (how == "folder")
      QVERIFY(QDir(other.path()).mkdir("Qelto.ini"));
    else
      SetProgramFolder(other.filePath("gone"));
    QString error;
    QVERIFY(!Save(&error));
    QVERIFY(!error.isEmpty());
    // The failed save must leave the folder where it was and not replace it with a file.
    if (how == "folder") QVERIFY(QFileInfo(IniFileName()).isDir());
    SetProgramFolder(dir_.path());
  }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// here, after the class.
QTEST_MAIN(SettingsTest)
#include "tst_Settings.moc"
