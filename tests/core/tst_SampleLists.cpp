// The program-wide sample lists, the captures shared by copies of a record,
// ClearSampleLists, the method snapshot and the start values of the
// program-wide state.
#include <QStringLiteral>
#include <QTest>

#include <memory>

#include "core/Globals.h"
#include "core/MethodSnapshot.h"
#include "core/Status.h"
#include "support/SampleListsFixture.h"

namespace {

TDoubleChannelDataList Capture(int points) {
  TDoubleChannelDataList capture;
  for (int i = 0; i < points; ++i) capture.Add(DOUBLE_CHANNEL_DATA_STRUCT(i, 2.0f * i, 3.0f * i));
  return capture;
}

}  // namespace

class SampleListsTest : public QObject {
  Q_OBJECT
 private slots:
  void programWideStartValues() {
    QCOMPARE(FilamentBrightness, uint16_t{248});
    QCOMPARE(CapturePointSpacing, 20);
    QCOMPARE(Status().InstrumentGeneration.load(), uint8_t{1});
    QCOMPARE(LiveRingIndex.load(), -1);
    QCOMPARE(DoubleBeamMode.load(), uint8_t{1});
    QCOMPARE(FilterParams.FilterType.load(), 2);
    QCOMPARE(CurrentUserInfo.Rights, 0u);
    QCOMPARE(ReportInfo.GetInstNum(), QStringLiteral("36K2405-07-0009"));
    QCOMPARE(CurveEquationTexts[0], QStringLiteral("1st [IF]=K1[C]+K0"));
    QCOMPARE(CurveEquationTexts[3], QStringLiteral("3rd [C]=K3[IF]^3+K2[IF]^2+K1[IF]+K0"));
    QCOMPARE(SavedLampParams.HV, 200);
    QCOMPARE(SavedChannelParams.Element[2], uint16_t{11});
    QCOMPARE(SavedStockParams.Unit[0], 1);
    QVERIFY(StdBlankList == nullptr);  // created by the global start-up
  }

  void storedCopySharesCaptures() {
    SampleListsFixture lists;
    SAMPLE_PARAMS row;
    StdList->Add(row);
    SAMPLE_PARAMS* stored = StdList->GetItems(0);
    QCOMPARE(stored->DataList, row.DataList);
    row.DataList->Add(Capture(3));
    QCOMPARE(stored->DataList->Count(), 1);
    stored->DataList->Clear();  // through either copy
    QCOMPARE(row.DataList->Count(), 0);
  }

  void capturesReleasedOnceByTheLastHolder() {
    std::weak_ptr<SampleDataList> watch;
    {
      SampleListsFixture lists;
      SAMPLE_PARAMS row;
      row.DataList->Add(Capture(5));
      row.DataList->Add(Capture(2));
      watch = row.DataList;
      StdList->Add(row);
      UnkList->Add(row);
      StdList->Delete(0);  // frees the record, not the shared captures
      QVERIFY(!watch.expired());
      QCOMPARE(UnkList->GetItems(0)->DataList->Count(), 2);
    }
    // Lists cleared and the local record gone: released exactly once (the
    // suite runs under the address sanitizer, which reports a double free or
    // a leak).
    QVERIFY(watch.expired());
  }

  void clearSampleListsEmptiesCapturesAndLists() {
    SampleListsFixture lists;
    SAMPLE_PARAMS shared;
    shared.DataList->Add(Capture(4));
    StdBlankList->Add(shared);
    UnkList->Add(shared);  // same captures in two lists: cleared once, then found empty
    SAMPLE_PARAMS other;
    other.DataList->Add(Capture(1));
    StdList->Add(other);
    UnkBlankList->Add(SAMPLE_PARAMS());

    ClearSampleLists();
    for (TSampleList* list : {StdBlankList, StdList, UnkBlankList, UnkList}) QCOMPARE(list->Count(), 0);
    QCOMPARE(shared.DataList->Count(), 0);  // the SampleDataList itself stays, empty
    QCOMPARE(other.DataList->Count(), 0);
    ClearSampleLists();  // empty lists: nothing changes
    QCOMPARE(StdList->Count(), 0);
  }

  void clearSampleListsSkipsMissingLists() {
    SampleListsFixture lists;
    SAMPLE_PARAMS row;
    row.DataList->Add(Capture(2));
    UnkList->Add(row);
    delete StdList;
    StdList = nullptr;
    ClearSampleLists();
    QCOMPARE(UnkList->Count(), 0);
    QCOMPARE(row.DataList->Count(), 0);
  }

  void snapshotRestoresSettingsOfBeforeTheFile() {
    SystemParams = SYSTEM_PARAMS();
    SystemParams.Port = QStringLiteral("COM3");
    SystemParams.LastUser = QStringLiteral("Li");
    SystemParams.Color[1] = 0xFF0000;
    SystemParams.Low[2] = -5.0;
    SystemParams.High[0] = 500.0;
    SystemParams.ExportItem[3] = 1;
    LampParams.HV = 280;
    ChannelParams.ChannelConfig = 3;
    SamplingParams.GasAmt = 400;
    AscParams.UnkPos = 12;
    MeasureParams.UnkRepeat = 3;
    StockParams.OrigConc[1] = 5.0;
    SaveMethodSnapshot();

    // A data file brings other settings.
    SystemParams.DataFileOpen = 1;
    SystemParams.Port = QStringLiteral("COM9");
    SystemParams.LastUser = QStringLiteral("Wang");
    SystemParams.Color[1] = 0;
    SystemParams.Low[2] = 0;
    SystemParams.High[0] = 0;
    SystemParams.ExportItem[3] = 0;
    SystemParams.InjectorSensorFlag = 1;  // link state, not a setting
    LampParams = LAMP_PARAMS();
    ChannelParams = CHANNEL_PARAMS();
    SamplingParams = SAMPLING_PARAMS();
    AscParams = ASC_PARAMS();
    MeasureParams = MEASURE_PARAMS();
    StockParams = STOCK_PARAMS();

    RestoreMethodSnapshot();
    QCOMPARE(SystemParams.DataFileOpen, uint8_t{0});
    QCOMPARE(SystemParams.Port, QStringLiteral("COM3"));
    QCOMPARE(SystemParams.LastUser, QStringLiteral("Li"));
    QCOMPARE(SystemParams.Color[1], 0xFF0000);
    QCOMPARE(SystemParams.Low[2], -5.0);
    QCOMPARE(SystemParams.High[0], 500.0);
    QCOMPARE(SystemParams.ExportItem[3], uint8_t{1});
    QCOMPARE(SystemParams.InjectorSensorFlag, uint8_t{1});
    QCOMPARE(LampParams.HV, 280);
    QCOMPARE(ChannelParams.ChannelConfig, uint16_t{3});
    QCOMPARE(SamplingParams.GasAmt, uint16_t{400});
    QCOMPARE(AscParams.UnkPos, uint16_t{12});
    QCOMPARE(MeasureParams.UnkRepeat, uint16_t{3});
    QCOMPARE(StockParams.OrigConc[1], 5.0);
    SystemParams = SYSTEM_PARAMS();
  }

  void livePointIsSharedPerChannel() {
    LivePoint.Store(DOUBLE_CHANNEL_DATA_STRUCT(1.0f, 2.0f, 3.0f));
    QCOMPARE(LivePoint.Load(), DOUBLE_CHANNEL_DATA_STRUCT(1.0f, 2.0f, 3.0f));
    LivePoint.Set(5, 9.0f);
    QCOMPARE(LivePoint.Get(5), 0.0f);
    QCOMPARE(LiveRing[LiveRingLength - 1].Load(), DOUBLE_CHANNEL_DATA_STRUCT());
    LivePoint.Store(DOUBLE_CHANNEL_DATA_STRUCT());
  }
};

QTEST_MAIN(SampleListsTest)
#include "tst_SampleLists.moc"
