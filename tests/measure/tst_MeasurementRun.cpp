// The measurement run without widgets: a fake row measurer gives each row's
// readings and the run decides which row comes next, numbers the rows,
// shows its messages, refits after the standards, washes, inserts interval
// blanks, remeasures and retests.
#include <QLatin1Char>
#include <QStringLiteral>
#include <QTest>
#include <map>
#include <vector>

#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "core/SignalCalc.h"
#include "foundation/MessageTable.h"
#include "measure/FakeRunPage.h"
#include "measure/MeasurementRun.h"
#include "support/CategoryLog.h"
#include "support/ScriptedPresenter.h"

namespace {
// The numbered rows, in table order, carry rising numbers.
bool KeysRise(Measurement& measurement) {
  int previous = -1;
  for (TSampleList* list :
       {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList})
    for (int i = 0; i < list->Count(); ++i) {
      const int key = list->GetItems(i)->SeqNo;
      if (key < 0) continue;
      if (key <= previous) return false;
      previous = key;
    }
  return true;
}

// A method of a zero standard and three standards, `sampleBlanks` sample
// blanks and `samples` samples, channel A in use, single beam, one reading a
// row, BlankLimit 4, blank-correction interval on every second sample.
struct RunFixture {
  Method method;
  Measurement measurement;
  RunState& state = measurement.Run;
  ScriptedPresenter presenter;
  FakeRunPage page{measurement, presenter};
  MeasurementRun run{method, measurement, page, page, page};
  std::vector<float> blankSignals{10, 30, 12, 11, 11.5f};
  std::map<QString, DOUBLE_CHANNEL_DATA_STRUCT> rowSignals;
  bool keysRose = true;
  int resultsChanged = 0;

  explicit RunFixture(int sampleBlanks = 1, int samples = 5) {
    page.Run = &run;
    method.MeasureParams.BlankLimit = 4;
    method.MeasureParams.ReMeasureBlank = 1;
    method.MeasureParams.SampleNum = 2;
    method.MeasureParams.StdZeroRepeat = method.MeasureParams.StdRepeat = method.MeasureParams.UnkRepeat = 1;
    method.MeasureParams.IsAutoRepeat = 0;
    method.ChannelParams.ChannelConfig = 0;
    measurement.LampChannelMask = 1;
    measurement.DoubleBeamMode = 0;
    method.SystemParams.HighConcCheck = 0;
    method.SystemParams.DataFileOpen = 0;
    method.CurveType[0] = 1;
    const float conc[4] = {0, 1, 2, 4};
    const float stdSignal[4] = {50, 150, 250, 450};
    for (int i = 0; i < 4; ++i) {
      SAMPLE_PARAMS s;
      s.SetNo(QStringLiteral("S%1").arg(i));
      s.Conc[0] = conc[i];
      measurement.StdList.Add(s);
      measurement.StdDeleteList.Add(SAMPLE_DOFIT(0));
      rowSignals[s.GetNo()] = {stdSignal[i], 0, 0};
    }
    for (int i = 1; i <= sampleBlanks; ++i) {
      SAMPLE_PARAMS s;
      s.SetNo(QStringLiteral("SB%1").arg(i));
      measurement.UnkBlankList.Add(s);
      rowSignals[s.GetNo()] = {60, 0, 0};
    }
    for (int i = 1; i <= samples; ++i) {
      SAMPLE_PARAMS s;
      s.SetNo(QStringLiteral("U%1").arg(i));
      measurement.UnkList.Add(s);
      rowSignals[s.GetNo()] = {200, 0, 0};
    }
    page.Reading = [this](int listType, const SAMPLE_PARAMS& row) {
      if (listType == 0) {
        const size_t index = static_cast<size_t>(measurement.StdBlankList.IndexOf(&row));
        return DOUBLE_CHANNEL_DATA_STRUCT(index < blankSignals.size() ? blankSignals[index] : 11.0f, 0, 0);
      }
      return rowSignals[row.GetNo()];
    };
    page.AfterRow = [this] { keysRose = keysRose && KeysRise(measurement); };
    QObject::connect(&measurement, &Measurement::ResultsChanged, [this] { ++resultsChanged; });
  }
  // Start pressed until it measures nothing more (at most `limit` times).
  int StartUntilDone(int limit = 60) {
    int starts = 0;
    for (; starts < limit; ++starts) {
      const int calls = page.MeasureCalls;
      run.StartMeasure();
      if (page.MeasureCalls == calls) break;
    }
    return starts;
  }
  SAMPLE_PARAMS* Row(const QString& no) {
    for (TSampleList* list :
         {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList})
      for (int i = 0; i < list->Count(); ++i)
        if (list->GetItems(i)->GetNo() == no) return list->GetItems(i);
    return nullptr;
  }
};

const QStringList kFullRun = {
    "0 Blank1 0 -",   "0 Blank2 1 -",  "0 Blank3 2 -",  "0 Blank4 3 102", "1 S0 4 -",       "1 S1 5 -",
    "1 S2 6 -",       "1 S3 7 105",    "0 Blank5 4 103", "2 SB1 9 107",   "3 U1 10 -",      "3 U2 11 216",
    "0 Blank6 5 103", "3 U3 13 -",     "3 U4 14 216",   "0 Blank7 6 103", "3 U5 16 -",
};
}  // namespace

class tst_MeasurementRun : public QObject {
  Q_OBJECT
 private slots:
  // One reading per Start: the whole sequence with its messages, the refit
  // and the continue prompt after the last standard.
  void scenarioOneReadingPerStart() {
    RunFixture f;
    const int starts = f.StartUntilDone();
    QCOMPARE(f.page.Log, kFullRun);
    QCOMPARE(starts, kFullRun.size());
    QVERIFY(f.keysRose);
    QCOMPARE(f.page.StandardsPages, 1);
    QCOMPARE(f.page.ContinuePrompts, 1);
    QVERIFY(f.state.StandardsDone);
    QVERIFY(f.state.StandardsFinished);
    QVERIFY(f.method.CurveFitted);
    QVERIFY(f.resultsChanged >= kFullRun.size());
    // The zero standard is the origin; the standards take the carrier blank
    // of the newest agreeing pair (11 and 12).
    QCOMPARE(f.Row("S0")->IF[0], 0.0f);
    QCOMPARE(f.Row("S3")->IF[0], float(RoundValue(450 - 11.5) - (50 - 11.5)));
  }

  // Automatic: one Start runs the same rows without a message.
  void scenarioAutomatic() {
    RunFixture f;
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.run.StartMeasure();
    QStringList silent;
    for (const QString& line : kFullRun) silent << line.section(QLatin1Char(' '), 0, 2) + QStringLiteral(" -");
    QCOMPARE(f.page.Log, silent);
    QVERIFY(f.presenter.Texts().isEmpty());
    QVERIFY(f.keysRose);
    QCOMPARE(f.page.ContinuePrompts, 1);
  }

  // Stop in the continue prompt ends the run after the standards.
  void continuePromptStop() {
    RunFixture f;
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.page.ContinueAnswer = false;
    f.run.StartMeasure();
    QCOMPARE(f.page.Log.size(), 8);
    QCOMPARE(f.page.Log.last(), QStringLiteral("1 S3 7 -"));
    QVERIFY(f.state.StopRequest);
    QVERIFY(!f.Row("U1")->Measured);
  }

  // The stability rule: a difference equal to BlankLimit is stable, one
  // above it is not (message 101); the first three never are.
  void blankLimit_data() {
    QTest::addColumn<float>("fourth");
    QTest::addColumn<QString>("message");
    QTest::newRow("equal") << 16.0f << "102";
    QTest::newRow("above") << 16.01f << "101";
    QTest::newRow("below") << 8.0f << "102";
    QTest::newRow("far below") << 7.99f << "101";
  }
  void blankLimit() {
    QFETCH(float, fourth);
    QFETCH(QString, message);
    RunFixture f;
    f.blankSignals = {10, 30, 12, fourth};
    for (int i = 0; i < 4; ++i) f.run.StartMeasure();
    QCOMPARE(f.page.Log.last(), QStringLiteral("0 Blank4 3 ") + message);
    QCOMPARE(f.state.CurrentListType, message == "102" ? 1 : 0);
  }

  // Without sample blanks the last standard leads to the samples; the
  // interval blank then shows 103 and right after it 104.
  void noSampleBlanks() {
    RunFixture f(0, 3);
    f.StartUntilDone();
    const QStringList expected = {"0 Blank1 0 -", "0 Blank2 1 -", "0 Blank3 2 -", "0 Blank4 3 102",
                                  "1 S0 4 -",     "1 S1 5 -",     "1 S2 6 -",     "1 S3 7 105",
                                  "3 U1 8 -",     "3 U2 9 216",   "0 Blank5 4 103,104", "3 U3 11 -"};
    QCOMPARE(f.page.Log, expected);
    QVERIFY(f.keysRose);
  }

  // With the high washing check, a sample above 1.5 x the top standard on
  // any channel (C is configured but its lamp is not in use) asks for a
  // carrier-blank wash; then the samples go on with the next one.
  void highConcentrationWash() {
    RunFixture f;
    f.method.MeasureParams.ReMeasureBlank = 0;
    f.method.SystemParams.HighConcCheck = 1;
    f.method.ChannelParams.ChannelConfig = 6;
    f.rowSignals["S3"] = {450, 0, 40};
    f.rowSignals["U2"] = {200, 0, 60.1f};
    f.StartUntilDone();
    const QStringList tail = f.page.Log.mid(9);
    const QStringList expected = {"2 SB1 9 107", "3 U1 10 -", "3 U2 11 215", "0 Blank6 5 104",
                                  "3 U3 13 -",   "3 U4 14 -", "3 U5 15 -"};
    QCOMPARE(tail, expected);
    QVERIFY(!f.state.WashPending);
    QVERIFY(f.keysRose);
    for (const char* no : {"U1", "U2", "U3", "U4", "U5"}) QVERIFY(f.Row(no)->Measured);
  }

  // Top standard negative: the limit is two thirds of it.
  void highConcentrationNegativeTop() {
    RunFixture f(1, 2);
    f.method.MeasureParams.ReMeasureBlank = 0;
    f.method.SystemParams.HighConcCheck = 1;
    f.method.ChannelParams.ChannelConfig = 6;
    f.rowSignals["S3"] = {450, -30, 0};
    // Scaled by 0.2: top -6, limit -4; U1 reads -3.8 on B.
    f.rowSignals["U1"] = {200, -19, 0};
    f.StartUntilDone();
    QVERIFY(f.page.Log.contains(QStringLiteral("3 U1 10 215")));
  }

  // Remeasure of a standard: the curve is refitted, the key and the list
  // stay; of a sample blank: the samples are recomputed with it; of a
  // sample: only that sample changes.
  void remeasureRows() {
    RunFixture f;
    f.StartUntilDone();
    f.method.MeasureParams.IsAutoRepeat = 1;
    const int key = f.measurement.CurrentSampleNo;
    const int blanks = f.measurement.StdBlankList.Count();

    f.rowSignals["S1"] = {170, 0, 0};
    f.run.RemeasureRow(f.Row("S1"));
    QCOMPARE(f.page.Log.last(), QStringLiteral("1 S1 %1 -").arg(f.Row("S1")->SeqNo));
    // Carrier blank of the newest agreeing pair now: 11 and 11.
    QCOMPARE(f.Row("S1")->IF[0], float(RoundValue(170 - 11.0) - (50 - 11.5)));
    QCOMPARE(f.page.StandardsPages, 2);
    QCOMPARE(f.measurement.CurrentSampleNo, key);
    QCOMPARE(f.state.CurrentListType, 3);
    QVERIFY(!f.state.RemeasureMode);

    f.rowSignals["SB1"] = {80, 0, 0};
    f.run.RemeasureRow(f.Row("SB1"));
    QCOMPARE(f.Row("SB1")->IF[0], 69.0f);
    // U1 was measured after Blank5: the pair 11.5 / 11.
    QCOMPARE(f.Row("U1")->IF[0], float(RoundValue(200 - 11.25) - 69.0));
    QCOMPARE(f.Row("U5")->IF[0], float(RoundValue(200 - 11.0) - 69.0));
    QCOMPARE(f.measurement.CurrentSampleNo, key);

    const float u4 = f.Row("U4")->IF[0];
    f.rowSignals["U3"] = {300, 0, 0};
    f.run.RemeasureRow(f.Row("U3"));
    QCOMPARE(f.Row("U3")->IF[0], float(300 - 11.0));
    QCOMPARE(f.Row("U4")->IF[0], u4);
    QCOMPARE(f.measurement.CurrentSampleNo, key);
    QCOMPARE(f.measurement.StdBlankList.Count(), blanks);
    QCOMPARE(f.state.SamplesSinceBlank, 0);
    QVERIFY(f.keysRose);
  }

  // A carrier-blank remeasure in the middle of the samples: a new carrier
  // blank after the last one, every later row numbered one on, and the run
  // goes on with the next sample.
  void carrierBlankRemeasure() {
    RunFixture f;
    while (!f.Row("U3")->Measured) f.run.StartMeasure();
    SAMPLE_PARAMS* next = f.Row("U4");
    const int nextKey = next->SeqNo;
    const int lastBlankKey = f.measurement.StdBlankList.GetLast()->SeqNo;
    QCOMPARE(f.measurement.CurrentSampleNo, nextKey);
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.run.RemeasureRow(f.Row("Blank2"));
    const QStringList tail = f.page.Log.mid(f.page.Log.indexOf(QStringLiteral("3 U3 13 -")) + 1);
    // U4 brings the interval due again: Blank8, then U5.
    QCOMPARE(tail, (QStringList{QStringLiteral("0 Blank7 %1 -").arg(lastBlankKey + 1),
                                QStringLiteral("3 U4 %1 -").arg(nextKey + 1),
                                QStringLiteral("0 Blank8 %1 -").arg(lastBlankKey + 2),
                                QStringLiteral("3 U5 %1 -").arg(nextKey + 3)}));
    QVERIFY(!f.state.BlankRemeasureMode);
    QVERIFY(f.keysRose);
  }

  // The carrier-blank retest measures blanks until two agree and resumes
  // at count + key - count.
  void blankRetest() {
    RunFixture f;
    while (!f.Row("U3")->Measured) f.run.StartMeasure();
    const int key = f.measurement.CurrentSampleNo;
    const int count = f.measurement.StdBlankList.Count();
    // Blank7 differs from Blank6, Blank8 from Blank7; Blank9 agrees.
    f.blankSignals = {10, 30, 12, 11, 11.5f, 11, 20, 11, 11.5f};
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.run.StartBlankRetest();
    QVERIFY(!f.state.BlankRetestMode);
    const QStringList tail = f.page.Log.mid(f.page.Log.indexOf(QStringLiteral("3 U3 13 -")) + 1);
    QCOMPARE(tail.mid(0, 4), (QStringList{QStringLiteral("0 Blank7 %1 -").arg(count),
                                          QStringLiteral("0 Blank8 %1 -").arg(count + 1),
                                          QStringLiteral("0 Blank9 %1 -").arg(count + 2),
                                          QStringLiteral("3 U4 %1 -").arg((count + 3) + key - count)}));
    QVERIFY(f.Row("U5")->Measured);
    QVERIFY(f.keysRose);
  }

  // Automatic run off: every Start takes one reading of one row.
  void oneReadingPerStart() {
    RunFixture f(0, 1);
    f.method.MeasureParams.UnkRepeat = 3;
    while (f.state.CurrentListType != 3 || !f.Row("S3")->Measured) f.run.StartMeasure();
    f.run.StartMeasure();
    QCOMPARE(f.measurement.CurrentRepeat, 1);
    QVERIFY(!f.Row("U1")->Measured);
    f.run.StartMeasure();
    QCOMPARE(f.measurement.CurrentRepeat, 2);
    QVERIFY(!f.Row("U1")->Measured);
    f.run.StartMeasure();
    QVERIFY(f.Row("U1")->Measured);
    QCOMPARE(f.Row("U1")->DataList->Count(), 3);
  }

  // Repeat counts above the 20 reading slots (the setup page accepts 60)
  // plan 20 readings; a 21st stored reading writes nowhere.
  void readingsClampedToTwenty() {
    RunFixture f(0, 1);
    f.method.MeasureParams.UnkRepeat = 60;
    SAMPLE_PARAMS* sample = f.measurement.UnkList.GetItems(0);
    QCOMPARE(f.run.PlannedReadings(ListSample, sample), 20);
    f.run.StartEntry = [] {};  // only the remeasure's set-up
    f.run.RemeasureRow(sample);
    QCOMPARE(f.state.RemeasureCount, 20);
    f.state.RemeasureMode = 0;
    f.measurement.CurrentRepeat = 0;
    for (int i = 0; i < 25; ++i) {
      double values[3] = {double(i + 1), 0, 0};
      f.run.StoreReading(ListSample, sample, values, TDoubleChannelDataList());
    }
    QCOMPARE(sample->Reading[0][19], 20.0f);
    for (int r = 0; r < SAMPLE_PARAMS::kMaxReadings; ++r) QCOMPARE(sample->Reading[1][r], 0.0f);
  }

  // Start refused: lamp change active, no standards.
  void startRefused() {
    {
      RunFixture f;
      f.page.LampChange = true;
      f.run.StartMeasure();
      QCOMPARE(f.presenter.Texts(), QStringList{QStringLiteral("Please stop lamp changing command before measuring!")});
      QCOMPARE(f.page.MeasureCalls, 0);
    }
    {
      RunFixture f;
      f.measurement.StdList.Clear();
      f.run.StartMeasure();
      QCOMPARE(f.presenter.Texts(), QStringList{MessageText(110)});
      QVERIFY(f.state.StopRequest);
      QCOMPARE(f.page.MeasureCalls, 0);
    }
  }

  // A lost link ends the automatic run after the current row.
  void linkLost() {
    RunFixture f;
    f.method.MeasureParams.IsAutoRepeat = 1;
    f.page.LinkUp = false;
    f.run.StartMeasure();
    QCOMPARE(f.page.MeasureCalls, 1);
    QCOMPARE(f.page.Log.last(), QStringLiteral("0 Blank4 3 -"));
  }

  // After a stop the next Start goes on at the row of the current key; an
  // opened data file locates it once.
  void locateCurrentRow() {
    RunFixture f;
    while (!f.Row("SB1")->Measured) f.run.StartMeasure();
    f.state.CurrentListType = 0;
    f.measurement.CurrentSampleNo = f.Row("S2")->SeqNo;
    QVERIFY(f.run.LocateCurrentRow());
    QCOMPARE(f.state.CurrentListType, 1);
    f.measurement.CurrentSampleNo = 999;
    QVERIFY(!f.run.LocateCurrentRow());
    QCOMPARE(f.state.CurrentListType, 1);
  }

  // With qelto.measure on, the run logs its start, each stored row with its
  // readings, a refused Start, and why it ended.
  void runLog_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("expected");  // beginnings of lines, in order
    QTest::newRow("automatic run") << "automatic"
                                   << QStringList{"run started: 0 carrier blanks, 4 standards, 1 sample blanks, 5 "
                                                  "samples; next row 1, automatic",
                                                  "row 1 \"Blank1\" (carrier blank) stored: 1 readings, signal 10 0 0",
                                                  "row 5 \"S0\" (standard) stored: 1 readings",
                                                  "row 17 \"U5\" (sample) stored: 1 readings",
                                                  "run ended: the last row is measured"};
    QTest::newRow("no standards") << "no standards" << QStringList{"run refused: no standards"};
    QTest::newRow("lamp change") << "lamp change" << QStringList{"run refused: a lamp change is active"};
    QTest::newRow("link lost") << "link lost"
                               << QStringList{"run started:", "row 4 \"Blank4\" (carrier blank) stored:",
                                              "run ended: the link is lost"};
  }
  void runLog() {
    QFETCH(QString, situation);
    QFETCH(QStringList, expected);
    RunFixture f;
    f.method.MeasureParams.IsAutoRepeat = 1;
    if (situation == "no standards") f.measurement.StdList.Clear();
    if (situation == "lamp change") f.page.LampChange = true;
    if (situation == "link lost") f.page.LinkUp = false;
    CategoryLog log("qelto.measure");
    f.run.StartMeasure();
    const QStringList lines = log.Lines();
    qsizetype at = 0;
    for (const QString& part : expected) {
      while (at < lines.size() && !lines[at].startsWith(part)) ++at;
      QVERIFY2(at < lines.size(), qPrintable(part + QLatin1Char('\n') + log.Text()));
    }
  }

  // Stop during a remeasure drops its readings.
  void discardInterruptedSample() {
    RunFixture f;
    f.state.RemeasureBuffer.IF[0] = 5;
    f.state.RemeasureBuffer.DataList->Add(TDoubleChannelDataList());
    f.run.DiscardInterruptedSample();
    QCOMPARE(f.state.RemeasureBuffer.IF[0], 0.0f);
    QCOMPARE(f.state.RemeasureBuffer.DataList->Count(), 0);
  }
};

QTEST_GUILESS_MAIN(tst_MeasurementRun)
#include "tst_MeasurementRun.moc"
