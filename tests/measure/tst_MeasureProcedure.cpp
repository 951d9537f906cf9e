// The measurement procedure against the instrument simulator: the frames of
// one reading with the auto sampler and by hand, the acquisition and its
// storage, the double-beam reference light, the third generation, the rack
// change and the thinned capture. Failed steps are in
// tst_MeasureProcedureFaults.cpp, waits that end early in
// tst_MeasureProcedureWaits.cpp, a stop before each step in
// tst_MeasureProcedureStops.cpp.
#include <QLatin1String>
#include <QPointer>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/FormatFloat.h"
#include "foundation/MessageTable.h"

#include "measure/ProcedureFixture.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/TManualWarnForm.h"

class tst_MeasureProcedure : public QObject {
  Q_OBJECT
 private slots:
  void autoSamplerReadingFrames();
  void manualReadingFrames();
  void readingStorage();
  void delayCountsFromThePush();
  void doubleBeamReferenceAdjustment();
  void generationThree();
  void rackChangeQuestion_data();
  void rackChangeQuestion();
  void autoDilutionRefused_data();
  void autoDilutionRefused();
  void thinnedCapture();
  void remeasureAfterUnfinishedRow();
};

void tst_MeasureProcedure::autoSamplerReadingFrames() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.StockParams.IsAutoStd = 1;
  SAMPLE_PARAMS* row = f.OneStandard(4, 3);
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListStandard);

  const QList<QList<int>> frames = f.FramesOf({49, 99, 66, 68, 50, 116, 117, 118, 113, 119, 120, 127});
  QCOMPARE(ProcedureFixture::Commands(frames),
           (QList<int>{49, 99, 66, 50, 116, 68, 117, 66, 50, 118, 113, 119, 113, 120}));
  // Vial position: rack 1, tray type 4 sent as 5, mode 2, position 3.
  QCOMPARE(ProcedureFixture::Data(frames[0]), (QList<int>{1, 5, 2, 3, 0, 0, 0, 0xFF}));
  // The first auto-diluted standard takes the whole sample volume.
  QCOMPARE(ProcedureFixture::Data(frames[1]), (QList<int>{0x00, 0x03, 0xE8, 0x06, 0x40, 0x03, 0xE8, 0xFF}));
  // Needle to carrier 1 (10 s), valve 1 open 4.05 s (40 tenths), intake 30 s.
  QCOMPARE(ProcedureFixture::Data(frames[2]), (QList<int>{1, 0, 0, 0, 0, 0, 0, 10}));
  QCOMPARE(ProcedureFixture::Data(frames[3]), (QList<int>{1, 0, 0, 0, 40, 0, 0, 0xFF}));
  QCOMPARE(ProcedureFixture::Data(frames[4]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 30}));
  // Needle to the vial (tray 4 as 5), sample 30 s, carrier 2, valve 4.8 s.
  QCOMPARE(ProcedureFixture::Data(frames[5]), (QList<int>{1, 5, 3, 2, 0, 0, 0, 10}));
  QCOMPARE(ProcedureFixture::Data(frames[6]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 30}));
  QCOMPARE(ProcedureFixture::Data(frames[7]), (QList<int>{2, 0, 0, 0, 0, 0, 0, 10}));
  QCOMPARE(ProcedureFixture::Data(frames[8]), (QList<int>{1, 0, 0, 0, 48, 0, 0, 0xFF}));
  QCOMPARE(ProcedureFixture::Data(frames[9]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 30}));
  QCOMPARE(frames[10][3], 1);  // stir on
  QCOMPARE(ProcedureFixture::Data(frames[11]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 30}));
  QCOMPARE(frames[12][3], 0);  // stir off
  QCOMPARE(ProcedureFixture::Data(frames[13]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 30}));

  // The row is complete and evaluated; its reading went into slot 0.
  QVERIFY2(row->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  QCOMPARE(row->DataList->Count(), 1);
  QVERIFY(row->Reading[0][0] > 0);
  QVERIFY(f.runLog.contains(QStringLiteral("AutoStd -> STD multiple=1.00 first=1.000 sample=1.000 second=1.600 ")));
  QVERIFY(f.runLog.contains(QStringLiteral("start_proc finished!")));
  QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
}

void tst_MeasureProcedure::manualReadingFrames() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.MeasureParams.IsASC = 0;
  f.method.MeasureParams.ManualDelayTime = 2;
  f.OneStandard();
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListStandard);
  const QList<QList<int>> frames = f.FramesOf({49, 99, 66, 68, 50, 116, 117, 118, 113, 119, 120, 127});
  // No auto sampler: no vial, needle or valve; the volumes were not changed.
  QCOMPARE(ProcedureFixture::Commands(frames), (QList<int>{116, 117, 118, 113, 119, 113, 120}));
  for (int i : {0, 1, 2, 4, 6}) QCOMPARE(frames[i][10], 30);
  // The analyst was asked for each liquid in turn.
  const QStringList busy = f.panels.busy;
  const int sample = busy.indexOf(QStringLiteral("Please put the sampling needle into the sample bottle..."));
  const int second = busy.indexOf(QStringLiteral("Please put the sampling needle into the carrier liq. bottle..."));
  QVERIFY(sample >= 0);
  QVERIFY(second > sample);
  // No failure; only the sequence's own note after the last standard.
  QCOMPARE(f.presenter.Texts(), QStringList{Msg(105)});
}

void tst_MeasureProcedure::readingStorage() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.ChannelParams.ChannelConfig = 1;  // channel B alone
  f.measurement.LampChannelMask = 2;
  SAMPLE_PARAMS* row = f.OneStandard(1, 3);
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY2(row->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  // 15 s of points, 50 a second.
  QCOMPARE(f.panels.progressMax, 750);
  QCOMPARE(f.panels.progressTop, 750);
  // The stored trace keeps every twentieth point and the last: 39 points.
  QCOMPARE(row->DataList->Count(), 1);
  QCOMPARE(row->DataList->GetItems(0)->Count(), 39);
  // Only channel B of the configuration holds readings.
  QCOMPARE(row->Reading[0][0], 0.0f);
  QCOMPARE(row->Reading[2][0], 0.0f);
  QVERIFY(row->Reading[1][0] != 0.0f);
  // One line in the repeat list: the reading number and B.
  QTreeWidget* repeat = f.page->SampleFrame()->RepeatList;
  QCOMPARE(repeat->topLevelItemCount(), 1);
  QCOMPARE(repeat->topLevelItem(0)->text(0), QStringLiteral("1"));
  QCOMPARE(repeat->topLevelItem(0)->text(1), FormatFloat("0.00", row->Reading[1][0]));
}

// The delay before the acquisition counts from the push: a window thread
// held up between the push and the delay (a busy machine; here 3 s of
// program time at the check before the delay) still begins the acquisition
// DelayTime after the push, where the instrument's peak is due, not a
// hold-up later, past the peak's start.
void tst_MeasureProcedure::delayCountsFromThePush() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  SAMPLE_PARAMS* row = f.OneStandard(1, 3);
  int64_t pushedAt = -1, acquisitionAt = -1;
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    const QByteArray s(step);
    // Taken just before the push is written: the delay's own start is a
    // little later, so the acquisition can never come sooner than this
    // plus the delay.
    if (s == "push") pushedAt = Clock::TickCount();
    if (s == "delay") QVERIFY(ProgramClock::Run(3000));
    if (s == "acquisition") acquisitionAt = Clock::TickCount();
  };
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY2(row->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  QVERIFY(pushedAt >= 0);
  const int64_t delayMs = int64_t(f.method.MeasureParams.DelayTime) * 1000;
  QVERIFY2(acquisitionAt - pushedAt >= delayMs && acquisitionAt - pushedAt < delayMs + 3000,
           qPrintable(QStringLiteral("the acquisition began %1 ms after the push").arg(acquisitionAt - pushedAt)));
}

void tst_MeasureProcedure::doubleBeamReferenceAdjustment() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.measurement.DoubleBeamMode = 1;
  f.measurement.LampStates[1] = LampStopped;  // channel B's lamp is off
  f.method.LampParams.MainCurrent[0] = 30;
  f.method.LampParams.AuxCurrent[0] = 31;
  f.method.LampParams.MainCurrent[2] = 50;
  f.method.LampParams.AuxCurrent[2] = 51;
  SAMPLE_PARAMS* first = f.OneStandard(1, 2, {1, 0.2f, 0.5f});
  SAMPLE_PARAMS* second = f.AddRow(f.measurement.StdList, 1, {1, 1, 3}, {2, 0.4f, 1});
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY2(first->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  // Adjusted once per channel in use: A and C, not B.
  QCOMPARE(f.referenceChecks, (QList<int>{1, 3}));
  QCOMPARE(f.FramesOf({179}).size(), 1);
  const QList<QList<int>> currents = f.FramesOf({2});
  QCOMPARE(currents.size(), 3);
  QCOMPARE(ProcedureFixture::Data(currents[0]).mid(0, 6), (QList<int>{30, 31, 0, 0, 0, 0}));
  QCOMPARE(ProcedureFixture::Data(currents[1]).mid(0, 6), (QList<int>{30, 31, 0, 0, 50, 51}));
  QCOMPARE(ProcedureFixture::Data(currents[2]).mid(0, 6), (QList<int>{30, 31, 0, 0, 50, 51}));
  // The reference light was measured during the intake.
  QVERIFY(first->RefIF[0] > 0);

  f.referenceChecks.clear();
  f.sim.ClearFrames();
  f.measurement.CurrentSampleNo = 1;
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY2(second->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  QVERIFY(f.referenceChecks.isEmpty());
  QVERIFY(f.FramesOf({179}).isEmpty());
  // Reference light during the intake, sample light for the push.
  const QList<QList<int>> light = f.FramesOf({178});
  QCOMPARE(light.size(), 2);
  QCOMPARE(light[0][4], 1);
  QCOMPARE(light[1][4], 0);
}

void tst_MeasureProcedure::generationThree() {
  for (bool autoSampler : {true, false}) {
    ProcedureFixture f;
    QVERIFY(f.Start());
    f.sim.Status().InstrumentGeneration = 3;
    f.method.MeasureParams.IsASC = autoSampler ? 1 : 0;
    f.method.MeasureParams.ManualDelayTime = 1;
    SAMPLE_PARAMS* row = f.OneStandard();
    f.sim.ClearFrames();
    f.page->Procedure().MeasureSample(ListStandard);
    QVERIFY2(row->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
    // No stirring; with the auto sampler the valve opens for DelayB + 7.5 s.
    QVERIFY(f.FramesOf({113}).isEmpty());
    const QList<QList<int>> valves = f.FramesOf({50});
    if (autoSampler) {
      // First carrier, second carrier, then the valve for stirring.
      QCOMPARE(valves.size(), 3);
      QCOMPARE(valves[2][7], 103);
    } else {
      QVERIFY(valves.isEmpty());
    }
    // The generation marker in the liquid steps.
    for (const QList<int>& frame : f.FramesOf({116, 117, 118, 119, 120})) QCOMPARE(frame[8], 0x55);
    // By hand the analyst puts the needle into the waste bottle.
    QCOMPARE(f.panels.busy.contains(QString::fromUtf8("请将进样针放入废液瓶中")), !autoSampler);
  }
}

void tst_MeasureProcedure::rackChangeQuestion_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<int>("repeats");
  QTest::addColumn<bool>("asked");
  QTest::newRow("position 45, complete") << 45 << 1 << true;
  QTest::newRow("position 44") << 44 << 1 << false;
  QTest::newRow("position 45, one of two readings") << 45 << 2 << false;
}

void tst_MeasureProcedure::rackChangeQuestion() {
  QFETCH(int, position);
  QFETCH(int, repeats);
  QFETCH(bool, asked);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.SystemParams.RackChangePrompt = 1;
  f.method.MeasureParams.UnkRepeat = uint16_t(repeats);
  f.AddRow(f.measurement.UnkList, 0, {2, 1, position});
  f.presenter.QueueAnswer(IDNO);
  f.page->Procedure().MeasureSample(ListSample);
  QCOMPARE(f.presenter.Texts().contains(Msg(230)), asked);
}

void tst_MeasureProcedure::autoDilutionRefused_data() {
  QTest::addColumn<double>("multiple");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("whole") << 1.0 << true;
  QTest::newRow("half") << 0.5 << true;
  QTest::newRow("zero") << 0.0 << false;
  QTest::newRow("negative") << -0.1 << false;
  QTest::newRow("above one") << 1.5 << false;
  QTest::newRow("infinite") << double(INFINITY) << false;
  QTest::newRow("not a number") << double(NAN) << false;
}

void tst_MeasureProcedure::autoDilutionRefused() {
  QFETCH(double, multiple);
  QFETCH(bool, accepted);
  ProcedureFixture f;  // method volumes 1.0, 1.6, 1.0
  MeasureProcedure::Volumes v;
  QCOMPARE(MeasureProcedure::DilutedVolumes(f.method, multiple, &v), accepted);
  if (accepted) {
    QCOMPARE(v.sample, multiple);
    QCOMPARE(v.second, 1.6 + (1 - multiple));
  }
  // A volume beyond 65.535 mL is refused too.
  f.method.SamplingParams.HClSecondAmt = 65.0;
  QVERIFY(!MeasureProcedure::DilutedVolumes(f.method, 0.1, nullptr));

  if (QByteArray(QTest::currentDataTag()) != "zero") return;
  // A sample whose dilution multiple is 0 (as a data file may hold): the
  // row is refused and nothing about it is sent.
  f.method.SamplingParams.HClSecondAmt = 1.6;
  QVERIFY(f.Start());
  SAMPLE_PARAMS* sample = f.AddRow(f.measurement.UnkList, 0, {2, 1, 1});
  sample->AutoDilute = 1;
  sample->DiluteMultiple = 0;
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListSample);
  QVERIFY(f.presenter.Texts().contains(Msg(117)));
  QVERIFY(f.FramesOf({99, 116, 119}).isEmpty());
  bool logged = false;
  for (const QString& line : f.runLog) logged = logged || line.startsWith(QLatin1String("AutoStd -> refused"));
  QVERIFY(logged);
}

void tst_MeasureProcedure::thinnedCapture() {
  const int cases[][2] = {{750, 39}, {1, 2}, {0, 0}, {20, 2}, {21, 3}};
  for (const auto& c : cases) {
    TDoubleChannelDataList points;
    for (int i = 0; i < c[0]; ++i) points.Add(DOUBLE_CHANNEL_DATA_STRUCT(float(i), 0, 0));
    const TDoubleChannelDataList thinned = MeasureProcedure::ThinCapture(points);
    QCOMPARE(thinned.Count(), c[1]);
    if (c[0] == 750) {
      QCOMPARE(thinned.GetItems(37)->Get(0), 740.0f);
      QCOMPARE(thinned.GetItems(38)->Get(0), 749.0f);
    }
  }
}

// Readings by hand: standard S1 is left after the first of its two readings
// and S0 is remeasured.  The remeasure's reading is the first of its buffer
// and the only one it plans: the repeat list shows it, and the row is taken
// over from it (before, the count of the unfinished row put it second and
// the first, empty, was taken over).
void tst_MeasureProcedure::remeasureAfterUnfinishedRow() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.MeasureParams.StdRepeat = 2;
  SAMPLE_PARAMS* s0 = f.OneStandard();
  SAMPLE_PARAMS* s1 = f.AddRow(f.measurement.StdList, 1, {1, 1, 4}, {4, 0.8f, 2});
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY2(s0->Measured, qPrintable(f.presenter.Texts().join(QLatin1Char('\n'))));
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(!s1->Measured);
  QCOMPARE(s1->DataList->Count(), 1);
  QCOMPARE(f.measurement.CurrentRepeat, 1);

  float taken[3] = {-1, -1, -1};
  int takenCount = -1;
  f.page->TakeRemeasuredHook = [&](int planned) {
    const SAMPLE_PARAMS& buffer = f.measurement.Run.RemeasureBuffer;
    QCOMPARE(planned, 1);
    takenCount = buffer.DataList ? buffer.DataList->Count() : 0;
    for (int ch = 0; ch < 3; ++ch) taken[ch] = buffer.Reading[ch][0];
  };
  f.page->RemeasureRow(s0->SeqNo);
  QCOMPARE(takenCount, 1);
  QVERIFY(taken[0] > 0);
  QTreeWidget* repeat = f.page->SampleFrame()->RepeatList;
  QCOMPARE(repeat->topLevelItemCount(), 1);
  QCOMPARE(repeat->topLevelItem(0)->text(0), QStringLiteral("1"));
  QCOMPARE(repeat->topLevelItem(0)->text(1), FormatFloat("0.00", taken[0]));
}

// The acquisition ends without its points: the link goes down, or no point
// comes for the reading time and a margin, or Stop is pressed.  A failure
// is told (naming the link) and ends the run, which gives the tool bar back
// only when it has returned; a Stop ends it without any box.

QTEST_MAIN(tst_MeasureProcedure)
#include "tst_MeasureProcedure.moc"
