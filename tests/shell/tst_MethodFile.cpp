// The method file: the saved bytes, reading back, older layouts, refusals,
// what a load does to the program state, and the File menu commands.
#include <optional>
#include <functional>
#include <limits>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLatin1String>
#include <QPair>
#include <QStringLiteral>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <sys/resource.h>
#include <csignal>
#include <stdexcept>
#include <cstring>

#include "core/ByteStream.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/MethodState.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "core/IMainWindowPanels.h"
#include "core/ISetupPageHost.h"
#include "link/Instrument.h"
#include "setup/TSetupForm.h"
#include "shell/MainSetupHost.h"
#include "core/FileFrame.h"
#include "shell/MethodFile.h"
#include "foundation/RunLog.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "support/CategoryLog.h"
#include "support/FileBytes.h"

namespace {

// Exercises saving and loading of a method by comparing raw file bytes, program state and recorded
// host calls. The helpers build two contrasting methods: a test usually writes DistinctMethod to
// disk, installs OtherMethod over it, loads the file and looks at which values came back. Install
// and LoadingMethod feed the same Method and Measurement that MethodFile works on, while
// MethodFileHost and the scripted presenter record what the windows and the user would have seen.
// 437 is 17 magic bytes, 1 checksum byte and a 419-byte header; 352 body bytes and a 6-byte
// trailer then make 795.
constexpr int kBody = 437;  // first body byte of a method file

// Builds a fixed-width text field as the file stores it: the characters, then zero bytes up to the
// width. "COM12" with width 10 gives five characters and five zeros. The text must not be longer
// than the width, since the copy length comes from the text alone.
QByteArray Text(const char* s, int width) {
  QByteArray b(width, '\0');
  std::memcpy(b.data(), s, std::strlen(s));
  return b;
}

// A method with a distinct value in every field.
MethodBody DistinctMethod() {
  // Values here must stay inside the ranges a load accepts.
  // valuesOutsideThePageRangesTakeTheDefault spoils one field at a time and expects exactly one
  // "out of range" line, so a second bad value would break it. The fractions, such as 11.25 and
  // 300.125, are exact in binary and can be compared without a tolerance.
  MethodBody m;
  m.CurveFitted = 1;
  // Four different bytes make the byte order visible: in the little-endian file this is stored as
  // 04 03 02 01.
  m.CurrentSampleNo = 0x01020304;
  m.CurveType[0] = 1;
  m.CurveType[1] = 2;
  m.CurveType[2] = 3;
  for (int i = 0; i < 5; ++i) m.LampParams.Spare[i] = 11 + i;
  for (int c = 0; c < 3; ++c) {
    m.LampParams.MainCurrent[c] = 61 + c;
    m.LampParams.AuxCurrent[c] = 31 + c;
  }
  m.LampParams.HV = 285;
  m.ChannelParams.ChannelConfig = 6;
  m.ChannelParams.SelectionWord = 0x0102;
  m.ChannelParams.Element[0] = 2;
  m.ChannelParams.Element[1] = 3;
  // With this element the setup page treats channel C as mercury, which is why openCommand ends
  // with an auxiliary current of 0 there instead of the 33 set above.
  m.ChannelParams.Element[2] = 8;
  m.ChannelParams.SelectionBytes[0] = 4;
  m.ChannelParams.SelectionBytes[1] = 5;
  m.ChannelParams.SelectionBytes[2] = 6;
  m.ChannelParams.SelectionWord2 = 0x0708;
  SAMPLING_PARAMS& s = m.SamplingParams;
  s.WorkMode = 2;
  s.HClFirsAmt = 1.5;
  s.HClSecondAmt = 2.5;
  s.SampleAmt = 3.5;
  s.IsClena = 1;
  s.HClCleanAmt = 4.5;
  s.GasAmt = 400;
  s.PBGasAmt = 800;
  s.Temperature = 200;
  m.FilamentBrightness = 250;
  m.Reserved = 0x0A0B;
  MEASURE_PARAMS& p = m.MeasureParams;
  p.IsASC = 1;
  p.StdZeroRepeat = 2;
  p.StdRepeat = 3;
  p.UnkRepeat = 4;
  p.IsAutoRepeat = 1;
  p.StdBlankRepeat = 5;
  p.UnkBlankRepeat = 6;
  p.RealTimeMin = 7;
  p.ManualDelayTime = 8;
  p.PushTime = 9;
  p.ReadTime = 10;
  p.DelayTime = 11.25;
  p.ReadType = 1;
  p.MeaMethord = 0x0C;
  p.AutoSave = 1;
  p.BlankLimit = 12.5;
  p.ReMeasureBlank = 1;
  p.SampleNum = 13;
  m.AscParams = {21, 22, 23, 24, 25, 26};
  m.StockParams.IsAutoStd = 1;
  m.StockParams.Unit[0] = 0;
  m.StockParams.Unit[1] = 2;
  m.StockParams.Unit[2] = 3;
  m.StockParams.OrigConc[0] = 100.5;
  m.StockParams.OrigConc[1] = 200.25;
  m.StockParams.OrigConc[2] = 300.125;
  SYSTEM_PARAMS& y = m.SystemParams;
  y.IntTime = 0.75;
  y.Color[0] = 0x0000FF;
  y.Color[1] = 0xFF0000;
  y.Color[2] = 0x008000;
  y.AutoDraw = 1;
  for (int c = 0; c < 3; ++c) {
    y.Low[c] = -1.0 - c;
    y.High[c] = 1000.0 * (c + 1);
    y.PlotBackColor[c] = 0x111111 * (c + 1);
  }
  y.ShowHorzGrid = 1;
  y.ShowVertGrid = 2;
  y.Port = QStringLiteral("COM12");
  y.LastUser = QStringLiteral("Operator Wang");
  y.ExportStd = 1;
  // The alternating pattern makes a shift by one position show up, which five equal flags would
  // hide.
  const uint8_t items[5] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; ++i) y.ExportItem[i] = items[i];
  y.ShowWizard = 0;
  y.WizardPrint = 1;
  y.WizardSave = 1;
  y.UseAsc = 1;
  return m;
}

// Puts a method into the method and the measurement.
void Install(Method& method, Measurement& measurement, const MethodBody& m) {
  method.CurveFitted = m.CurveFitted;
  measurement.CurrentSampleNo = m.CurrentSampleNo;
  for (int c = 0; c < 3; ++c) method.CurveType[c] = m.CurveType[c];
  method.LampParams = m.LampParams;
  method.ChannelParams = m.ChannelParams;
  method.SamplingParams = m.SamplingParams;
  method.FilamentBrightness = m.FilamentBrightness;
  method.MethodReservedValue = m.Reserved;
  method.MeasureParams = m.MeasureParams;
  method.AscParams = m.AscParams;
  method.StockParams = m.StockParams;
  // The system block is copied member by member because AscPort and DataFileOpen must survive.
  // init and the snapshot test set them separately, and olderLayouts expects AscPort to be "COM9"
  // after an Install and a load.
  method.SystemParams.IntTime = m.SystemParams.IntTime;
  for (int c = 0; c < 3; ++c) {
    method.SystemParams.Color[c] = m.SystemParams.Color[c];
    method.SystemParams.Low[c] = m.SystemParams.Low[c];
    method.SystemParams.High[c] = m.SystemParams.High[c];
    method.SystemParams.PlotBackColor[c] = m.SystemParams.PlotBackColor[c];
  }
  method.SystemParams.AutoDraw = m.SystemParams.AutoDraw;
  method.SystemParams.ShowHorzGrid = m.SystemParams.ShowHorzGrid;
  method.SystemParams.ShowVertGrid = m.SystemParams.ShowVertGrid;
  method.SystemParams.Port = m.SystemParams.Port;
  method.SystemParams.LastUser = m.SystemParams.LastUser;
  method.SystemParams.ExportStd = m.SystemParams.ExportStd;
  for (int i = 0; i < 5; ++i) method.SystemParams.ExportItem[i] = m.SystemParams.ExportItem[i];
  method.SystemParams.ShowWizard = m.SystemParams.ShowWizard;
  method.SystemParams.WizardPrint = m.SystemParams.WizardPrint;
  method.SystemParams.WizardSave = m.SystemParams.WizardSave;
  method.SystemParams.UseAsc = m.SystemParams.UseAsc;
}

// A second method, different from DistinctMethod in every stored field.
MethodBody OtherMethod() {
  // Serves as the method in force before a load. Fields not assigned here keep the defaults of
  // MethodBody. Several values are used as markers later: 77 shows that a reserved word was kept,
  // gas amount 1 and "COM3" show what went into the snapshot, and "Session User" shows that the
  // file's user was not taken over.
  MethodBody m;
  m.CurveFitted = 0;
  m.CurrentSampleNo = 7;
  m.CurveType[0] = m.CurveType[1] = m.CurveType[2] = 0;
  m.FilamentBrightness = 111;
  m.Reserved = 77;
  m.SamplingParams.GasAmt = 1;
  m.SystemParams.Port = QStringLiteral("COM3");
  m.SystemParams.LastUser = QStringLiteral("Session User");
  m.SystemParams.IntTime = 9;
  return m;
}

// Compares the stored fields of two methods (apart from CurrentSampleNo,
// which a load resets, and the caller-chosen CurveType/Reserved/texts).
void CompareBlocks(const MethodBody& a, const MethodBody& b) {
  QCOMPARE(a.CurveFitted, b.CurveFitted);
  QCOMPARE(a.LampParams, b.LampParams);
  QCOMPARE(a.ChannelParams, b.ChannelParams);
  QCOMPARE(a.SamplingParams, b.SamplingParams);
  QCOMPARE(a.FilamentBrightness, b.FilamentBrightness);
  QCOMPARE(a.MeasureParams, b.MeasureParams);
  QCOMPARE(a.AscParams, b.AscParams);
  QCOMPARE(a.StockParams, b.StockParams);
  const SYSTEM_PARAMS& x = a.SystemParams;
  const SYSTEM_PARAMS& y = b.SystemParams;
  QCOMPARE(x.IntTime, y.IntTime);
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(x.Color[c], y.Color[c]);
    QCOMPARE(x.Low[c], y.Low[c]);
    QCOMPARE(x.High[c], y.High[c]);
    QCOMPARE(x.PlotBackColor[c], y.PlotBackColor[c]);
  }
  QCOMPARE(x.AutoDraw, y.AutoDraw);
  QCOMPARE(x.ShowHorzGrid, y.ShowHorzGrid);
  QCOMPARE(x.ShowVertGrid, y.ShowVertGrid);
  QCOMPARE(x.ExportStd, y.ExportStd);
  for (int i = 0; i < 5; ++i) QCOMPARE(x.ExportItem[i], y.ExportItem[i]);
  QCOMPARE(x.ShowWizard, y.ShowWizard);
  QCOMPARE(x.WizardPrint, y.WizardPrint);
  QCOMPARE(x.WizardSave, y.WizardSave);
  QCOMPARE(x.UseAsc, y.UseAsc);
}

// The open command: the setup page's "Loading Method" over `file`, as the
// main window binds it.
void LoadingMethod(Method& method, Measurement& measurement, Session& session, MethodFile& file,
                   IMethodFileHost& host) {
  TMainSetupHost setupHost(file, host);
  {
    // The inner block destroys the page before the panels and the instrument it refers to, and all
    // three before setupHost, whose address the page was given.
    Instrument instrument(method, measurement, session);
    IMainWindowPanels panels;
    TSetupForm page(instrument, method, measurement, session, panels, &setupHost);
    page.LoadMeasureBtnClick(nullptr);
  }
}

// Records the callbacks of MethodFile instead of driving windows. The four actions share one list,
// so a test can check their order as well as their number; captions and progress have lists of
// their own and do not disturb that order.
class MethodFileHost : public IMethodFileHost {
 public:
  QStringList calls;
  QStringList captions;
  QList<QPair<int, int>> progress;
  void ShowProgress(int position, int maximum) override { progress.append({position, maximum}); }
  void UpdateCaption(const QString& fileName) override { captions << fileName; }
  // Only notes the call and agrees to go on; it empties no list. That lets the tests check that
  // measured rows and program state are unchanged even after the open command has asked for a new
  // measurement.
  bool NewMeasurement() override {
    calls << "NewMeasurement";
    return true;
  }
  void ResetRunPosition() override { calls << "ResetRunPosition"; }
  void RefreshAfterMethodLoad() override { calls << "Refresh"; }
  void FitCalibration() override { calls << "Fit"; }
};

// Everything a refused load must leave alone.
struct StateImage {
  QByteArray method;
  QByteArray head;
  QByteArray saved;
  int32_t spacing = 0;
  int concRows = 0;
  QString lastUser, ascPort;
  int32_t repeat = 0, stdIndex = 0;

  // Encodes the current method and the saved snapshot with the same codec the file uses. It only
  // reads its arguments, so taking an image does not disturb the state under test.
  static StateImage Take(Method& method, Measurement& measurement, const MethodFile& file) {
    StateImage s;
    ByteWriter w;
    MethodBodyCodec::Write(w, CurrentMethodBody(method, measurement));
    s.method = w.Data();
    s.head = file.MethodHead.ToBytes();
    ByteWriter saved;
    // The snapshot has no MethodBody of its own, so its seven blocks are placed in a default one
    // to be encoded. The remaining fields keep their defaults and are therefore equal in each
    // image.
    MethodBody snap;
    snap.LampParams = method.SavedLampParams;
    snap.ChannelParams = method.SavedChannelParams;
    snap.SamplingParams = method.SavedSamplingParams;
    snap.MeasureParams = method.SavedMeasureParams;
    snap.AscParams = method.SavedAscParams;
    snap.StockParams = method.SavedStockParams;
    snap.SystemParams = method.SavedSystemParams;
    MethodBodyCodec::Write(saved, snap);
    s.saved = saved.Data();
    s.spacing = method.CapturePointSpacing;
    s.concRows = measurement.ConcList.Count();
    s.lastUser = method.SystemParams.LastUser;
    s.ascPort = method.SystemParams.AscPort;
    s.repeat = measurement.CurrentRepeat;
    s.stdIndex = measurement.CurrentStdIndex;
    return s;
  }
  // The defaulted operator compares member by member, so a member added to the struct takes part
  // without a change here, provided Take fills it.
  bool operator==(const StateImage&) const = default;
};

}  // namespace

// PerCaseState supplies method_, measurement_ and session_, which init creates anew and cleanup
// releases around each test function and each data row. Only the temporary folder lives longer, so
// files written by one case are still there for the next.
class TestMethodFile : public QObject, public PerCaseState {
  Q_OBJECT

 private:
  // Shared by the whole run. Tests therefore use their own file names, and nothing but ".met"
  // files may remain in it, because failedSaveKeepsOldFile checks the names of the files it finds.
  QTemporaryDir dir_;
  ScriptedPresenter* presenter_ = nullptr;
  // Fresh per case.

  // A saved file of DistinctMethod, as the save command writes it.
  QByteArray SavedDistinct(const QString& name) {
    Install(*method_, *measurement_, DistinctMethod());
    MethodFile file(*method_, *measurement_, *session_);
    FILE_HEAD head;
    head.SetFileName(dir_.filePath(name));
    head.SetOperator(QStringLiteral("Analyst Li"));
    head.SetTime(45000.5);
    head.SetLampParams(method_->LampParams);
    if (!file.WriteMethodFile(head)) return {};
    return ReadAll(dir_.filePath(name));
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  void init() {
    // Must come first, since the lines below write through the pointers it sets up.
    NewState();
    session_->CurrentUserInfo.SetName(QStringLiteral("Analyst Li"));
    presenter_ = new ScriptedPresenter;
    Install(*method_, *measurement_, OtherMethod());
    // Install leaves these members alone, so they get known values here. With no data file open a
    // load takes the snapshot; the spacing of 33 differs from the 10 and 20 that a load sets, so a
    // load that leaves it alone can be recognised.
    method_->SystemParams.DataFileOpen = 0;
    method_->SystemParams.AscPort = QStringLiteral("COM9");
    method_->CapturePointSpacing = 33;
  }
  void cleanup() {
    delete presenter_;
    presenter_ = nullptr;
    FreeState();
  }

  // Each row gives a field's offset and its expected bytes. The fields follow each other without
  // padding, so a row's offset plus its length leads to the next: the lamp block at 17 holds
  // twelve 4-byte values and ends at 65, where ChannelConfig starts. A field added or widened
  // moves the offsets behind it.
  void savedFileLayout_data() {
    QTest::addColumn<int>("offset");  // from the first body byte
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CurveFitted") << 0 << LE<uint8_t>(1);
    QTest::newRow("CurrentSampleNo") << 1 << LE<int32_t>(0x01020304);
    QTest::newRow("CurveType") << 5 << LE<int32_t>(1) + LE<int32_t>(2) + LE<int32_t>(3);
    // Order inside the block: five spare values, three main currents, three auxiliary currents,
    // then the high voltage, each as 4 bytes, 48 in total. The header repeats the same 48 bytes.
    QByteArray lamp;
    for (int v : {11, 12, 13, 14, 15, 61, 62, 63, 31, 32, 33, 285}) lamp += LE<int32_t>(v);
    QTest::newRow("LampParams") << 17 << lamp;
    QTest::newRow("ChannelConfig") << 65 << LE<uint16_t>(6);
    QTest::newRow("Channel selection word") << 67 << LE<uint16_t>(0x0102);
    QTest::newRow("Element A B C") << 69 << LE<uint16_t>(2) + LE<uint16_t>(3) + LE<uint16_t>(8);
    QTest::newRow("Channel selection bytes") << 75 << QByteArray("\x04\x05\x06");
    QTest::newRow("Channel selection word 2") << 78 << LE<uint16_t>(0x0708);
    QTest::newRow("WorkMode") << 80 << LE<uint16_t>(2);
    QTest::newRow("HClFirsAmt") << 82 << LE<double>(1.5);
    QTest::newRow("HClSecondAmt") << 90 << LE<double>(2.5);
    QTest::newRow("SampleAmt") << 98 << LE<double>(3.5);
    QTest::newRow("IsClena") << 106 << LE<uint8_t>(1);
    QTest::newRow("HClCleanAmt") << 107 << LE<double>(4.5);
    QTest::newRow("GasAmt PBGasAmt Temperature")
        << 115 << LE<uint16_t>(400) + LE<uint16_t>(800) + LE<uint16_t>(200);
    QTest::newRow("FilamentBrightness") << 121 << LE<uint16_t>(250);
    QTest::newRow("reserved") << 123 << LE<uint16_t>(0x0A0B);
    QTest::newRow("IsASC") << 125 << LE<uint8_t>(1);
    QTest::newRow("StdZeroRepeat StdRepeat UnkRepeat")
        << 126 << LE<uint16_t>(2) + LE<uint16_t>(3) + LE<uint16_t>(4);
    QTest::newRow("IsAutoRepeat") << 132 << LE<uint8_t>(1);
    QByteArray words;
    for (int v : {5, 6, 7, 8, 9, 10}) words += LE<uint16_t>(v);
    QTest::newRow("StdBlankRepeat..ReadTime") << 133 << words;
    QTest::newRow("DelayTime") << 145 << LE<double>(11.25);
    // AutoSave takes two bytes here, unlike flags such as IsASC and ReMeasureBlank, which take
    // one. The three words fill 153 to 158, so BlankLimit starts at 159.
    QTest::newRow("ReadType MeaMethord AutoSave")
        << 153 << LE<uint16_t>(1) + LE<uint16_t>(0x0C) + LE<uint16_t>(1);
    QTest::newRow("BlankLimit") << 159 << LE<double>(12.5);
    QTest::newRow("ReMeasureBlank") << 167 << LE<uint8_t>(1);
    QTest::newRow("SampleNum") << 168 << LE<uint16_t>(13);
    QByteArray asc;
    for (int v : {21, 22, 23, 24, 25, 26}) asc += LE<uint16_t>(v);
    QTest::newRow("AscParams") << 170 << asc;
    QTest::newRow("IsAutoStd") << 182 << LE<uint8_t>(1);
    QTest::newRow("Unit") << 183 << LE<int32_t>(0) + LE<int32_t>(2) + LE<int32_t>(3);
    QTest::newRow("OrigConc")
        << 195 << LE<double>(100.5) + LE<double>(200.25) + LE<double>(300.125);
    QTest::newRow("IntTime") << 219 << LE<double>(0.75);
    QTest::newRow("Color")
        << 227 << LE<int32_t>(0x0000FF) + LE<int32_t>(0xFF0000) + LE<int32_t>(0x008000);
    QTest::newRow("AutoDraw") << 239 << LE<uint8_t>(1);
    QTest::newRow("Low") << 240 << LE<double>(-1) + LE<double>(-2) + LE<double>(-3);
    QTest::newRow("High") << 264 << LE<double>(1000) + LE<double>(2000) + LE<double>(3000);
    QTest::newRow("PlotBackColor")
        << 288 << LE<int32_t>(0x111111) + LE<int32_t>(0x222222) + LE<int32_t>(0x333333);
    QTest::newRow("ShowHorzGrid ShowVertGrid") << 300 << QByteArray("\x01\x02");
    QTest::newRow("Port") << 302 << Text("COM12", 10);
    QTest::newRow("LastUser") << 312 << Text("Operator Wang", 30);
    // The explicit length is needed because the literal holds zero bytes. Without it QByteArray
    // would stop at the first zero and compare only two of the six bytes; the next row would even
    // become empty and match anything.
    QTest::newRow("ExportStd ExportItem") << 342 << QByteArray("\x01\x01\x00\x01\x00\x01", 6);
    QTest::newRow("ShowWizard..UseAsc") << 348 << QByteArray("\x00\x01\x01\x01", 4);
    // The trailer holds major, minor and release as three words and ends the file: 352 + 6 is 358,
    // and with the 437 bytes before the body that gives 795.
    QTest::newRow("trailer 3.0.0")
        << 352 << LE<uint16_t>(3) + LE<uint16_t>(0) + LE<uint16_t>(0);
  }
  void savedFileLayout() {
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    Install(*method_, *measurement_, DistinctMethod());
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    // The chosen name ends in ".txt" on purpose. The bytes must appear in "layout.met" and the
    // stored header must name that file, while the caption and MethodFileName keep the name as
    // chosen.
    presenter_->QueueSaveFile(dir_.filePath("layout.txt"));
    file.SaveMethodClick();
    const QByteArray data = ReadAll(dir_.filePath("layout.met"));
    QCOMPARE(data.size(), 795);
    QCOMPARE(data.size(), MethodFile::kFileSize);
    QCOMPARE(data.mid(kBody + offset, bytes.size()), bytes);

    // Frame: magic, checksum over everything after it, header fields.
    QCOMPARE(data.left(17), QByteArray("Qelto METHOD FILE"));
    // The checksum byte at 17 covers what follows it and not itself, so the sum starts at 18.
    QCOMPARE(static_cast<uint8_t>(data[17]), FileFrame::Checksum(data.mid(18)));
    // Constructing a QByteArray from a plain pointer reads up to the first zero byte, so this and
    // the next check compare the text of a zero-terminated field and ignore its padding.
    QCOMPARE(QByteArray(data.constData() + 18), dir_.filePath("layout.met").toLocal8Bit());
    QCOMPARE(QByteArray(data.constData() + 18 + 260), QByteArray("Analyst Li"));
    QCOMPARE(data.mid(18 + 370, 48), data.mid(kBody + 17, 48));  // lamp block in the header
    // The written flag is still 0 although the header in memory has 1 after the save, as checked
    // below: the flag is set only once the file has been written.
    QCOMPARE(data.at(18 + 418), '\0');  // first save of a fresh header
    const double saved = qFromLittleEndian<double>(data.constData() + 18 + 362);
    QVERIFY(qAbs(saved - DateTimeToFileTime(QDateTime::currentDateTime())) < 1.0 / 24);

    // The caption shows the chosen name; the file always ends in ".met".
    QCOMPARE(host.captions, QStringList{dir_.filePath("layout.txt")});
    QCOMPARE(file.MethodFileName, dir_.filePath("layout.txt"));
    QCOMPARE(file.MethodHead.LoadedFlag, uint8_t{1});
    QCOMPARE(host.progress.size(), 2);
    QCOMPARE(host.progress.last().first, 0);
    QVERIFY(presenter_->Messages().isEmpty());
  }

  void saveLoadSaveIsIdentical() {
    // Two fields are set to what a load leaves behind: the sample number is reset to 0 and the
    // user of the session stays. With DistinctMethod's own values the second save would differ
    // from the first even if the load were correct.
    MethodBody m = DistinctMethod();
    m.CurrentSampleNo = 0;  // a load restarts the run
    m.SystemParams.LastUser = QStringLiteral("Session User");
    Install(*method_, *measurement_, m);
    FILE_HEAD head;
    head.SetFileName(dir_.filePath("round.met"));
    head.SetOperator(QStringLiteral("Analyst Li"));
    head.SetTime(45000.5);
    MethodFile file(*method_, *measurement_, *session_);
    CategoryLog log("qelto.setup");
    QVERIFY(file.WriteMethodFile(head));
    QVERIFY2(log.Has("method saved to " + dir_.filePath("round.met")), qPrintable(log.Text()));
    const QByteArray first = ReadAll(dir_.filePath("round.met"));

    // Replacing the method between save and load makes sure that the values compared below come
    // from the file and are not simply left over from before.
    Install(*method_, *measurement_, OtherMethod());
    QVERIFY(file.LoadMethodFile(dir_.filePath("round.met")));
    QVERIFY2(log.Has("method loaded from " + dir_.filePath("round.met") + " (version "), qPrintable(log.Text()));
    const MethodBody loaded = file.CurrentMethod();
    CompareBlocks(loaded, m);
    for (int c = 0; c < 3; ++c) QCOMPARE(loaded.CurveType[c], m.CurveType[c]);
    QCOMPARE(loaded.Reserved, m.Reserved);
    QCOMPARE(method_->SystemParams.Port, QStringLiteral("COM12"));
    // init set 33, so 20 shows that the load assigned the spacing for a file of version 3.0.0.
    QCOMPARE(method_->CapturePointSpacing, 20);
    QCOMPARE(file.MethodHead.GetFileName(), dir_.filePath("round.met"));
    QCOMPARE(file.MethodHead.SaveTime, 45000.5);

    // The same header object, with its fixed time, is used for both saves. Name, operator and time
    // are thus equal, and a difference in the bytes can only come from the method having changed
    // on its way through the file.
    QVERIFY(file.WriteMethodFile(head));
    QCOMPARE(ReadAll(dir_.filePath("round.met")), first);
  }

  // A port typed in lower case ("com3") used to be written as it stood; the
  // reader, which finds the field by its "COM" prefix, then took the port
  // bytes for the export flags and fell back to "COM1". Now the field always
  // holds the logical name and the file reads back byte for byte.
  void typedPortSurvivesSaveAndLoad() {
    MethodBody m = DistinctMethod();
    m.CurrentSampleNo = 0;
    m.SystemParams.LastUser = QStringLiteral("Session User");
    m.SystemParams.Port = QStringLiteral("com3");
    Install(*method_, *measurement_, m);
    FILE_HEAD head;
    head.SetFileName(dir_.filePath("port.met"));
    head.SetOperator(QStringLiteral("Analyst Li"));
    head.SetTime(45000.5);
    MethodFile file(*method_, *measurement_, *session_);
    QVERIFY(file.WriteMethodFile(head));
    const QByteArray first = ReadAll(dir_.filePath("port.met"));
    // The field starts 302 bytes into the body and is 10 wide: "com3" must be stored as "COM3"
    // followed by six zero bytes.
    QCOMPARE(first.mid(kBody + 302, 10), Text("COM3", 10));

    Install(*method_, *measurement_, OtherMethod());
    QVERIFY(file.LoadMethodFile(dir_.filePath("port.met")));
    QCOMPARE(method_->SystemParams.Port, QStringLiteral("COM3"));
    const MethodBody loaded = file.CurrentMethod();
    // The export flags come directly after the port and user fields, 40 bytes together. If the
    // reader did not recognise the port it would read these flags from the wrong place, so they
    // are the most sensitive check here.
    QCOMPARE(loaded.SystemParams.ExportStd, m.SystemParams.ExportStd);
    for (int i = 0; i < 5; ++i) QCOMPARE(loaded.SystemParams.ExportItem[i], m.SystemParams.ExportItem[i]);
    QCOMPARE(loaded.SystemParams.UseAsc, m.SystemParams.UseAsc);
    QVERIFY(file.WriteMethodFile(head));
    QCOMPARE(ReadAll(dir_.filePath("port.met")), first);
  }

  // Older files, built from a saved file by removing what they lack.
  void olderLayouts_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("release");
    QTest::addColumn<bool>("curveType");
    QTest::addColumn<bool>("reserved");
    QTest::addColumn<bool>("port");
    QTest::addColumn<int>("spacing");
    QTest::newRow("1.1.5") << 1 << 1 << 5 << true << true << true << 20;
    QTest::newRow("1.1.0: no curve types") << 1 << 1 << 0 << false << true << true << 10;
    QTest::newRow("1.0.9: no curve types") << 1 << 0 << 9 << false << true << true << 10;
    QTest::newRow("1.0.8: neither optional field") << 1 << 0 << 8 << false << false << true << 10;
    QTest::newRow("unversioned 0.0.0") << 0 << 0 << 0 << false << false << true << 33;
    QTest::newRow("unversioned 2.10.0") << 2 << 10 << 0 << false << false << true << 33;
    QTest::newRow("3.0.0 without port and user") << 3 << 0 << 0 << true << true << false << 20;
    QTest::newRow("1.0.8 without port and user") << 1 << 0 << 8 << false << false << false << 10;
  }
  void olderLayouts() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, release);
    QFETCH(bool, curveType);
    QFETCH(bool, reserved);
    QFETCH(bool, port);
    QFETCH(int, spacing);

    QByteArray data = SavedDistinct("full.met");
    QCOMPARE(data.size(), 795);
    // Remove from the back so the earlier offsets stay valid.
    if (!port) data.remove(kBody + 302, 40);
    if (!reserved) data.remove(kBody + 123, 2);
    if (!curveType) data.remove(kBody + 5, 12);
    // Computed after the removals, since the trailer moves forward with them. Without curve types
    // and reserved word the file has 781 bytes and the trailer starts at 775.
    const int t = data.size() - 6;
    qToLittleEndian<uint16_t>(major, data.data() + t);
    qToLittleEndian<uint16_t>(minor, data.data() + t + 2);
    qToLittleEndian<uint16_t>(release, data.data() + t + 4);
    // Must be the last edit: the checksum covers the shortened body and the new version numbers,
    // so an earlier value would not belong to these bytes.
    data[17] = static_cast<char>(FileFrame::Checksum(data.mid(18)));
    QCOMPARE(data.size(), 795 - (curveType ? 0 : 12) - (reserved ? 0 : 2) - (port ? 0 : 40));
    const QString path = dir_.filePath("older.met");
    QVERIFY(WriteAll(path, data));

    Install(*method_, *measurement_, OtherMethod());  // reserved 77, port COM3, user "Session User"
    MethodFile file(*method_, *measurement_, *session_);
    QVERIFY(file.LoadMethodFile(path));
    const MethodBody expected = DistinctMethod();
    const MethodBody loaded = file.CurrentMethod();
    CompareBlocks(loaded, expected);
    for (int c = 0; c < 3; ++c) QCOMPARE(method_->CurveType[c], curveType ? expected.CurveType[c] : 0);
    // A file without the reserved word leaves the value in force, the 77 of OtherMethod. A missing
    // port behaves differently: it becomes "COM1" and does not keep "COM3".
    QCOMPARE(method_->MethodReservedValue, reserved ? expected.Reserved : uint16_t{77});
    QCOMPARE(method_->CapturePointSpacing, spacing);
    QCOMPARE(method_->SystemParams.Port, port ? QStringLiteral("COM12") : QStringLiteral("COM1"));
    // The session's user stays, whatever the file holds.
    QCOMPARE(method_->SystemParams.LastUser, QStringLiteral("Session User"));
    QCOMPARE(method_->SystemParams.AscPort, QStringLiteral("COM9"));
  }

  // The method's Loaded follows a loaded method file, never a refused one.
  void loadedAfterALoad() {
    const QByteArray data = SavedDistinct("signal.met");
    const QString good = dir_.filePath("signal.met");
    const QString cut = dir_.filePath("signal-cut.met");
    QVERIFY(WriteAll(cut, data.left(700)));
    // One spy watches both loads. The refused file comes first, so the count must still be 0
    // there, and the 1 at the end can belong only to the complete file.
    QSignalSpy loaded(&*method_, &Method::Loaded);
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    QVERIFY(!file.LoadMethodFile(cut));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(file.LoadMethodFile(good));
    QCOMPARE(loaded.count(), 1);
  }

  // A file that cannot be a complete method changes nothing.
  void refusedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("cut to 700 bytes") << "cut";
    QTest::newRow("last body byte missing") << "last byte";
    QTest::newRow("header and trailer only") << "empty body";
    QTest::newRow("channel configuration out of range") << "bad config";
    QTest::newRow("data file magic") << "data magic";
    QTest::newRow("missing file") << "missing";
  }
  // Damages a good file in one way per row and loads it twice: directly through MethodFile, then
  // through the open command of the setup page. After both, the image taken before must still
  // match.
  void refusedFiles() {
    QFETCH(QString, kind);
    QByteArray data = SavedDistinct("good.met");
    QCOMPARE(data.size(), 795);
    const QString path = dir_.filePath("refused.met");
    // The rows share this path. Without the removal the "missing" row would find the damaged file
    // of an earlier row.
    QFile::remove(path);
    if (kind == "cut") data.truncate(700);
    // The body is 352 bytes long, so index 351 is its last. The trailer moves up by one and the
    // file has 794 bytes; taking out the whole body in the next row leaves 437 + 6 = 443.
    if (kind == "last byte") data.remove(kBody + 351, 1);
    if (kind == "empty body") data.remove(kBody, 352);
    // Overwrites the low byte of the little-endian ChannelConfig, turning the stored 6 into 7.
    if (kind == "bad config") data[kBody + 65] = 7;
    if (kind == "data magic") {
      data.replace(0, 17, "QELTO DATA FILE");
    }
    if (kind != "missing") QVERIFY(WriteAll(path, data));

    Install(*method_, *measurement_, OtherMethod());
    SAMPLE_PARAMS std;
    // One standard without a concentration row, together with a run position that is not 0, makes
    // a partial load visible: a load that is applied would add a row and set both counters to 0.
    measurement_->StdList.Add(std);
    measurement_->CurrentRepeat = 4;
    measurement_->CurrentStdIndex = 2;
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    file.MethodHead.SetFileName(QStringLiteral("/before.met"));
    const StateImage before = StateImage::Take(*method_, *measurement_, file);

    {
      CategoryLog log("qelto.setup");
      QVERIFY(!file.LoadMethodFile(path));
      QVERIFY2(log.Has("method not loaded from " + path + ": "), qPrintable(log.Text()));
    }
    QVERIFY(StateImage::Take(*method_, *measurement_, file) == before);
    QVERIFY(host.calls.isEmpty());
    // The image counts concentration rows but not standards, so the standards are checked
    // separately.
    QCOMPARE(measurement_->StdList.Count(), 1);

    // The open command shows message 43 and leaves the caption alone; a
    // missing file is named as missing before the measurement is renewed.
    presenter_->QueueOpenFile(path);
    // For an existing but damaged file the page asks for a new measurement before it reads, so
    // that call is recorded even though the load then fails. A missing file is reported before
    // that step, and the list of calls stays empty.
    LoadingMethod(*method_, *measurement_, *session_, file, host);
    const bool missing = kind == "missing";
    const QString shown = missing
                              ? QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path))
                              : MessageText(43);
    QCOMPARE(presenter_->Texts(), QStringList{shown});
    QCOMPARE(host.calls, missing ? QStringList{} : QStringList{"NewMeasurement"});
    QVERIFY(host.captions.isEmpty());
    QVERIFY(StateImage::Take(*method_, *measurement_, file) == before);
  }

  // Every numeric value of a method that the setup page would refuse takes
  // its default on loading (never a wrapped or cut value), with a run-log
  // line naming the file and the value; the other values stay the file's.
  void valuesOutsideThePageRangesTakeTheDefault() {
    // NaN makes every ordered comparison false, so a test for "below the minimum or above the
    // maximum" alone would accept it. The infinities check that values without a finite size are
    // caught too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // key is the name expected in the run log, spoil changes the method before saving, and loaded
    // reads the field back from the current method. Reading as double lets integer and floating
    // fields share one table.
    struct Row {
      const char* key;
      std::function<void(MethodBody&)> spoil;
      std::function<double()> loaded;
      double expected;
      bool refused = false;  // the whole file
    };
    const Row rows[] = {
        {"LCCurrent[1]", [](MethodBody& m) { m.LampParams.MainCurrent[1] = 101; },
         [this] { return double(method_->LampParams.MainCurrent[1]); }, 40},
        {"ALCCurrent[0]", [](MethodBody& m) { m.LampParams.AuxCurrent[0] = -1; },
         [this] { return double(method_->LampParams.AuxCurrent[0]); }, 40},
        {"HV", [](MethodBody& m) { m.LampParams.HV = 5000; }, [this] { return double(method_->LampParams.HV); }, 280},
        {"HV", [](MethodBody& m) { m.LampParams.HV = 199; }, [this] { return double(method_->LampParams.HV); }, 280},
        {"HClFirsAmt", [](MethodBody& m) { m.SamplingParams.HClFirsAmt = 3.5; },
         [this] { return method_->SamplingParams.HClFirsAmt; }, 1.0},
        {"HClSecondAmt", [](MethodBody& m) { m.SamplingParams.HClSecondAmt = -0.5; },
         [this] { return method_->SamplingParams.HClSecondAmt; }, 1.6},
        {"SampleAmt", [](MethodBody& m) { m.SamplingParams.SampleAmt = 7; },
         [this] { return method_->SamplingParams.SampleAmt; }, 1.0},
        {"SampleAmt", [nan](MethodBody& m) { m.SamplingParams.SampleAmt = nan; },
         [this] { return method_->SamplingParams.SampleAmt; }, 1.0},
        {"HClCleanAmt", [inf](MethodBody& m) { m.SamplingParams.HClCleanAmt = inf; },
         [this] { return method_->SamplingParams.HClCleanAmt; }, 1.0},
        {"GasAmt", [](MethodBody& m) { m.SamplingParams.GasAmt = 65535; },
         [this] { return double(method_->SamplingParams.GasAmt); }, 300},
        {"PBGasAmt", [](MethodBody& m) { m.SamplingParams.PBGasAmt = 1001; },
         [this] { return double(method_->SamplingParams.PBGasAmt); }, 600},
        {"Temperature", [](MethodBody& m) { m.SamplingParams.Temperature = 205; },
         [this] { return double(method_->SamplingParams.Temperature); }, 200},
        {"Temperature", [](MethodBody& m) { m.SamplingParams.Temperature = 40; },
         [this] { return double(method_->SamplingParams.Temperature); }, 200},
        {"StdZeroRepeat", [](MethodBody& m) { m.MeasureParams.StdZeroRepeat = 0; },
         [this] { return double(method_->MeasureParams.StdZeroRepeat); }, 1},
        {"StdRepeat", [](MethodBody& m) { m.MeasureParams.StdRepeat = 21; },
         [this] { return double(method_->MeasureParams.StdRepeat); }, 1, true},
        {"UnkRepeat", [](MethodBody& m) { m.MeasureParams.UnkRepeat = 61; },
         [this] { return double(method_->MeasureParams.UnkRepeat); }, 1, true},
        {"StdBlankRepeat", [](MethodBody& m) { m.MeasureParams.StdBlankRepeat = 21; },
         [this] { return double(method_->MeasureParams.StdBlankRepeat); }, 1, true},
        {"UnkBlankRepeat", [](MethodBody& m) { m.MeasureParams.UnkBlankRepeat = 0; },
         [this] { return double(method_->MeasureParams.UnkBlankRepeat); }, 1},
        {"ManualDelayTime", [](MethodBody& m) { m.MeasureParams.ManualDelayTime = 21; },
         [this] { return double(method_->MeasureParams.ManualDelayTime); }, 6},
        {"ReadTime", [](MethodBody& m) { m.MeasureParams.ReadTime = 0; },
         [this] { return double(method_->MeasureParams.ReadTime); }, 15},
        {"DelayTime", [](MethodBody& m) { m.MeasureParams.DelayTime = -3; },
         [this] { return method_->MeasureParams.DelayTime; }, 4},
        {"DelayTime", [](MethodBody& m) { m.MeasureParams.DelayTime = 20.5; },
         [this] { return method_->MeasureParams.DelayTime; }, 4},
        {"DelayTime", [nan](MethodBody& m) { m.MeasureParams.DelayTime = nan; },
         [this] { return method_->MeasureParams.DelayTime; }, 4},
        {"ReadType", [](MethodBody& m) { m.MeasureParams.ReadType = 2; },
         [this] { return double(method_->MeasureParams.ReadType); }, 0},
        {"BlankLimit", [inf](MethodBody& m) { m.MeasureParams.BlankLimit = -inf; },
         [this] { return method_->MeasureParams.BlankLimit; }, 4},
        {"SampleNum", [](MethodBody& m) { m.MeasureParams.SampleNum = 0; },
         [this] { return double(method_->MeasureParams.SampleNum); }, 10},
    };
    const QString previousFolder = QDir::currentPath();
    // The run log is looked for in the temporary folder, so the current folder is moved there for
    // the loop and set back at the end.
    QDir::setCurrent(dir_.path());
    const QString logPath = dir_.filePath(QString::fromLatin1(RunLogFileNames[0]));
    for (const Row& row : rows) {
      // The log is started anew for each row. Otherwise lines from earlier rows would add to the
      // count of "out of range" checked below.
      QFile::remove(logPath);
      MethodBody m = DistinctMethod();
      row.spoil(m);
      Install(*method_, *measurement_, m);
      MethodFile file(*method_, *measurement_, *session_);
      FILE_HEAD head;
      head.SetFileName(dir_.filePath(QStringLiteral("bad.met")));
      QVERIFY(file.WriteMethodFile(head));
      Install(*method_, *measurement_, OtherMethod());
      if (!file.LoadMethodFile(dir_.filePath(QStringLiteral("bad.met")))) {
        // The reader refuses a repeat count a sample record cannot hold:
        // nothing of the file is applied.
        QVERIFY2(row.refused, row.key);
        QVERIFY(method_->LampParams == OtherMethod().LampParams);
        QVERIFY(method_->MeasureParams == OtherMethod().MeasureParams);
        continue;
      }
      QVERIFY2(!row.refused, row.key);
      QVERIFY2(row.loaded() == row.expected,
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.key)).arg(row.loaded())));
      // The rest of the method is the file's.
      QCOMPARE(method_->SamplingParams.WorkMode, DistinctMethod().SamplingParams.WorkMode);
      QFile log(logPath);
      QVERIFY(log.open(QIODevice::ReadOnly));
      const QString text = QString::fromLatin1(log.readAll());
      QVERIFY2(text.contains(QStringLiteral("bad.met: %1=").arg(QLatin1String(row.key))), qPrintable(text));
      // Exactly one line shows that the spoiled value was reported and also that none of the other
      // values was taken as out of range.
      QCOMPARE(text.count(QStringLiteral("out of range")), 1);
    }
    // The log does not end in ".met" and would fail the check for leftover files in
    // failedSaveKeepsOldFile.
    QFile::remove(logPath);
    QFile::remove(dir_.filePath(QStringLiteral("bad.met")));
    QDir::setCurrent(previousFolder);
  }

  void loadAppliesToProgramState() {
    SavedDistinct("state.met");
    Install(*method_, *measurement_, OtherMethod());
    SAMPLE_PARAMS a, b;
    a.Area = 2;
    a.Disk = 3;
    a.Cup = 4;
    a.Conc[0] = 0.5f;
    a.Conc[1] = 1.25f;
    a.Conc[2] = 2.0f;
    b.Cup = 9;
    measurement_->StdList.Add(a);
    measurement_->StdList.Add(b);
    // This row is already there before the load. The count of 2 afterwards, with the cups 4 and 9
    // of the two standards, shows that the list is rebuilt and not appended to.
    measurement_->ConcList.Add(CONC_PARAMS());
    measurement_->CurrentRepeat = 5;
    measurement_->CurrentStdIndex = 3;
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    QVERIFY(file.LoadMethodFile(dir_.filePath("state.met")));

    // One concentration row per standard.
    QCOMPARE(measurement_->ConcList.Count(), 2);
    QCOMPARE(measurement_->ConcList.GetItems(0)->Area, uint16_t{2});
    QCOMPARE(measurement_->ConcList.GetItems(0)->Disk, uint16_t{3});
    QCOMPARE(measurement_->ConcList.GetItems(0)->Cup, uint16_t{4});
    // The standard holds this as a float and the row is compared with a double; 1.25 is exact in
    // both, so no tolerance is needed.
    QCOMPARE(measurement_->ConcList.GetItems(0)->Conc[1], 1.25);
    QCOMPARE(measurement_->ConcList.GetItems(1)->Cup, uint16_t{9});
    // The run starts again.
    QCOMPARE(measurement_->CurrentSampleNo, 0);
    QCOMPARE(measurement_->CurrentRepeat, 0);
    QCOMPARE(measurement_->CurrentStdIndex, 0);
    // Windows refreshed, then the fitted curves fitted again.
    QCOMPARE(host.calls, (QStringList{"ResetRunPosition", "Refresh", "Fit"}));
    // The header takes name, operator, time and lamps of the file.
    QCOMPARE(file.MethodHead.GetFileName(), dir_.filePath("state.met"));
    QCOMPARE(file.MethodHead.GetOperator(), QStringLiteral("Analyst Li"));
    QCOMPARE(file.MethodHead.SaveTime, 45000.5);
    QCOMPARE(file.MethodHead.LampParams, DistinctMethod().LampParams);
    QCOMPARE(file.MethodHead.LoadedFlag, uint8_t{1});
    QVERIFY(presenter_->Messages().isEmpty());

    // Curves not fitted: no refit.
    MethodBody unfitted = DistinctMethod();
    unfitted.CurveFitted = 0;
    Install(*method_, *measurement_, unfitted);
    FILE_HEAD head;
    head.SetFileName(dir_.filePath("unfitted.met"));
    QVERIFY(file.WriteMethodFile(head));
    host.calls.clear();
    QVERIFY(file.LoadMethodFile(dir_.filePath("unfitted.met")));
    QCOMPARE(host.calls, (QStringList{"ResetRunPosition", "Refresh"}));
  }

  void failureWhileApplying() {
    // A window that fails while showing the new method: the load reports
    // failure, the method stays applied, the measured rows stay.
    struct ThrowingHost : MethodFileHost {
      // Throws from the middle of the load, after the method has been applied but before the
      // curves would be fitted. The exception must not leave the open command: it ends as message
      // 43, and the caption is not changed.
      void RefreshAfterMethodLoad() override { throw std::runtime_error("refresh failed"); }
    } host;
    SavedDistinct("apply.met");
    Install(*method_, *measurement_, OtherMethod());
    SAMPLE_PARAMS measured;
    measured.Measured = 1;
    measured.Reading[0][0] = 42.0f;
    measurement_->StdList.Add(measured);
    measurement_->UnkList.Add(measured);
    MethodFile file(*method_, *measurement_, *session_, &host);
    presenter_->QueueOpenFile(dir_.filePath("apply.met"));
    LoadingMethod(*method_, *measurement_, *session_, file, host);
    QCOMPARE(presenter_->Texts(), QStringList{MessageText(43)});
    for (const TSampleList* list : {&measurement_->StdList, &measurement_->UnkList})
      QVERIFY(list->Count() == 1 && list->GetItems(0)->Reading[0][0] == 42.0f);
    // The whole lamp block is as stored, including 33 for channel C. After the successful load in
    // openCommand that value is 0.
    QCOMPARE(method_->LampParams, DistinctMethod().LampParams);
    QVERIFY(host.captions.isEmpty());
  }

  void snapshotOnlyWithoutOpenDataFile() {
    SavedDistinct("snap.met");
    MethodFile file(*method_, *measurement_, *session_);

    // No data file open: the method in force is kept for the next new
    // measurement.
    Install(*method_, *measurement_, OtherMethod());
    method_->SystemParams.DataFileOpen = 0;
    const LAMP_PARAMS before = method_->LampParams;
    // The old snapshot gets values that differ from those of the method in force, HV 1 and gas
    // amount 999, so that it can be told whether the load replaced it.
    method_->SavedLampParams = LAMP_PARAMS();
    method_->SavedLampParams.HV = 1;
    method_->SavedSamplingParams.GasAmt = 999;
    QVERIFY(file.LoadMethodFile(dir_.filePath("snap.met")));
    QCOMPARE(method_->SavedLampParams, before);
    // 1 is the gas amount of OtherMethod: the snapshot holds the method from before the load, not
    // the one read from the file.
    QCOMPARE(method_->SavedSamplingParams.GasAmt, uint16_t{1});
    QCOMPARE(method_->SavedSystemParams.Port, QStringLiteral("COM3"));
    QCOMPARE(method_->SystemParams.DataFileOpen, uint8_t{0});

    // A data file open: the snapshot from before it stays.
    Install(*method_, *measurement_, OtherMethod());
    // Now the opposite is expected: the marked values 1, 999 and "COM7" must survive. Install does
    // not write DataFileOpen, so the flag has to be set here, after it and before the load.
    method_->SystemParams.DataFileOpen = 1;
    method_->SavedLampParams.HV = 1;
    method_->SavedSamplingParams.GasAmt = 999;
    method_->SavedSystemParams.Port = QStringLiteral("COM7");
    QVERIFY(file.LoadMethodFile(dir_.filePath("snap.met")));
    QCOMPARE(method_->SavedLampParams.HV, 1);
    QCOMPARE(method_->SavedSamplingParams.GasAmt, uint16_t{999});
    QCOMPARE(method_->SavedSystemParams.Port, QStringLiteral("COM7"));
    QCOMPARE(method_->SystemParams.DataFileOpen, uint8_t{1});
    QCOMPARE(method_->LampParams, DistinctMethod().LampParams);
    method_->SystemParams.DataFileOpen = 0;
  }

  void openCommand() {
    SavedDistinct("open.met");
    Install(*method_, *measurement_, OtherMethod());
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);

    // Cancelled: nothing happens.
    LoadingMethod(*method_, *measurement_, *session_, file, host);
    QVERIFY(host.calls.isEmpty());
    QCOMPARE(presenter_->FileRequests().size(), 1);
    const FileDialogRequest request = presenter_->FileRequests().first();
    QCOMPARE(request.filter, QStringLiteral("Corvane method file (*.met)"));
    QVERIFY(request.directory.endsWith(QStringLiteral("/Data/")));

    presenter_->QueueOpenFile(dir_.filePath("open.met"));
    LoadingMethod(*method_, *measurement_, *session_, file, host);
    // The new measurement comes first, before the file's method is applied, and the refit comes
    // last, when the windows already show the new method.
    QCOMPARE(host.calls,
             (QStringList{"NewMeasurement", "ResetRunPosition", "Refresh", "Fit"}));
    QCOMPARE(host.captions, QStringList{dir_.filePath("open.met")});
    QCOMPARE(file.MethodFileName, dir_.filePath("open.met"));
    // The file's lamps, but channel C is mercury: the page shows no
    // auxiliary current for it and the method keeps that 0.
    LAMP_PARAMS lamps = DistinctMethod().LampParams;
    lamps.AuxCurrent[2] = 0;
    QCOMPARE(method_->LampParams, lamps);
    QVERIFY(presenter_->Messages().isEmpty());
  }

  void saveCancelledWritesNothing() {
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    // The whole header is compared, so name, operator, time and lamps must not be filled in before
    // a file name has been chosen.
    const FILE_HEAD before = file.MethodHead;
    file.SaveMethodClick();
    QVERIFY(host.captions.isEmpty());
    QVERIFY(file.MethodFileName.isEmpty());
    QVERIFY(file.MethodHead == before);
    const FileDialogRequest request = presenter_->FileRequests().first();
    QCOMPARE(request.defaultSuffix, QStringLiteral("met"));
  }

  void forceExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("other extension") << "/d/m.txt" << "/d/m.met";
    QTest::newRow("no extension") << "/d/m" << "/d/m.met";
    QTest::newRow("dot in folder") << "/d.x/m" << "/d.x/m.met";
    QTest::newRow("two dots") << "/d/a.b.c" << "/d/a.b.met";
    QTest::newRow("already .met") << "/d/m.met" << "/d/m.met";
  }
  // Only the part behind the last dot of the file name is replaced, and dots in folder names do
  // not count: "/d/a.b.c" becomes "/d/a.b.met", while "/d.x/m" gets the extension added.
  void forceExtension() {
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QCOMPARE(MethodFile::ForceMethodExtension(chosen), stored);
  }

  // A failed save leaves the previous file byte for byte and shows nothing.
  // The tests run as root, so a read-only folder would not stop the write:
  // the failure comes from a file size limit (a disk error in the middle of
  // writing), a target that is a folder, or a folder that does not exist.
  void failedSaveKeepsOldFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("write fails part way (file size limit)") << "limit";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder does not exist") << "no folder";
  }
  void failedSaveKeepsOldFile() {
    QFETCH(QString, kind);
    const QByteArray old = SavedDistinct("keep.met");
    QCOMPARE(old.size(), 795);
    QString chosen = dir_.filePath("keep.met");
    if (kind == "folder") {
      // The folder itself carries the ".met" ending, so the forced extension leaves the name as it
      // is and the save really meets a folder at its target.
      QDir(dir_.path()).mkpath("folder.met");
      chosen = dir_.filePath("folder.met");
    }
    if (kind == "no folder") chosen = dir_.filePath("missing/keep.met");

    Install(*method_, *measurement_, OtherMethod());
    MethodFileHost host;
    MethodFile file(*method_, *measurement_, *session_, &host);
    presenter_->QueueSaveFile(chosen);
    rlimit saved{};
    if (kind == "limit") {
      // By default this signal ends the process when a write passes the size limit. When it is
      // ignored, the write returns an error instead, which the save can report.
      std::signal(SIGXFSZ, SIG_IGN);
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
      rlimit small = saved;
      // 100 bytes are fewer than the 795 of a method file, so the write starts and then fails.
      // Only the soft limit is lowered; the hard limit stays, which allows the old value to be
      // restored.
      small.rlim_cur = 100;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    CategoryLog log("qelto.setup");
    file.SaveMethodClick();
    // The limit applies to every file the process writes, so it is lifted directly after the save
    // and before a check can fail and leave the function.
    if (kind == "limit") QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QVERIFY2(log.Has("method not saved to " + chosen + ": "), qPrintable(log.Text()));

    QCOMPARE(ReadAll(dir_.filePath("keep.met")), old);
    QVERIFY(host.captions.isEmpty());
    // The analyst is told which file and why.
    const QStringList texts = presenter_->Texts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith("The file \"" + QDir::toNativeSeparators(chosen) + "\" was not saved: "),
             qPrintable(texts[0]));
    // Stays 0 because the file was not written; a successful save sets it to 1, as savedFileLayout
    // checks. The name, operator and lamps below are already the new ones, so the header is filled
    // before the write is tried.
    QCOMPARE(file.MethodHead.LoadedFlag, uint8_t{0});
    // The header keeps the new name, operator and time.
    QCOMPARE(file.MethodHead.GetFileName(), chosen);
    QCOMPARE(file.MethodHead.GetOperator(), QStringLiteral("Analyst Li"));
    QCOMPARE(file.MethodHead.LampParams, OtherMethod().LampParams);
    // No temporary file left behind.
    QStringList left = QDir(dir_.path()).entryList(QDir::Files);
    for (const QString& name : left) QVERIFY2(name.endsWith(".met"), qPrintable(name));
  }
};

// Supplies the main function with the application object that the setup page in LoadingMethod
// needs. The moc output is included after it because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(TestMethodFile)
#include "tst_MethodFile.moc"
