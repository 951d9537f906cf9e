// The sample lists, the captures shared by copies of a record,
// ClearSampleLists and the method snapshot.
#include <QStringLiteral>
#include <QTest>

#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/MethodSnapshot.h"
#include "core/Status.h"
#include "support/LiveTestAccess.h"

namespace {

// Point i holds i, 2i and 3i, so Capture(3) gives (0, 0, 0), (1, 2, 3) and (2, 4, 6). The distinct
// values per field would show up a mix-up of channels.
TDoubleChannelDataList Capture(int points) {
  TDoubleChannelDataList capture;
  for (int i = 0; i < points; ++i) capture.Add(DOUBLE_CHANNEL_DATA_STRUCT(i, 2.0f * i, 3.0f * i));
  return capture;
}

}  // namespace

// Qt Test runs each private slot as a case of its own. Every slot builds its own Measurement or
// Method on the stack, so no case relies on what an earlier one left behind.
class SampleListsTest : public QObject {
  Q_OBJECT
 private slots:
  void storedCopySharesCaptures() {
    Measurement measurement;
    SAMPLE_PARAMS row;
    measurement.StdList.Add(row);
    SAMPLE_PARAMS* stored = measurement.StdList.GetItems(0);
    // Compares the pointers, not the contents: adding the row copies the record, but both records
    // must hold the same SampleDataList.
    QCOMPARE(stored->DataList, row.DataList);
    row.DataList->Add(Capture(3));
    // Counts captures, not points: one capture of three points gives 1.
    QCOMPARE(stored->DataList->Count(), 1);
    stored->DataList->Clear();  // through either copy
    QCOMPARE(row.DataList->Count(), 0);
  }

  void capturesReleasedOnceByTheLastHolder() {
    // A weak_ptr watches the list without holding it, so the test itself doesn't prolong its life.
    std::weak_ptr<SampleDataList> watch;
    {
      Measurement measurement;
      SAMPLE_PARAMS row;
      row.DataList->Add(Capture(5));
      row.DataList->Add(Capture(2));
      watch = row.DataList;
      measurement.StdList.Add(row);
      measurement.UnkList.Add(row);
      // Of three holders, the local row and the UnkList record remain after this, so the captures
      // must still be alive.
      measurement.StdList.Delete(0);  // frees the record, not the shared captures
      QVERIFY(!watch.expired());
      QCOMPARE(measurement.UnkList.GetItems(0)->DataList->Count(), 2);
    }
    // Lists cleared and the local record gone: released exactly once (the
    // suite runs under the address sanitizer, which reports a double free or
    // a leak).
    QVERIFY(watch.expired());
  }

  void clearSampleListsEmptiesCapturesAndLists() {
    Measurement measurement;
    SAMPLE_PARAMS shared;
    shared.DataList->Add(Capture(4));
    measurement.StdBlankList.Add(shared);
    measurement.UnkList.Add(shared);  // same captures in two lists: cleared once, then found empty
    SAMPLE_PARAMS other;
    other.DataList->Add(Capture(1));
    measurement.StdList.Add(other);
    measurement.UnkBlankList.Add(SAMPLE_PARAMS());

    // The local records still hold both capture lists afterwards, which is what lets the checks
    // below look into them once the sample lists are empty.
    measurement.ClearSampleLists();
    for (TSampleList* list :
         {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList})
      QCOMPARE(list->Count(), 0);
    QCOMPARE(shared.DataList->Count(), 0);  // the SampleDataList itself stays, empty
    QCOMPARE(other.DataList->Count(), 0);
    measurement.ClearSampleLists();  // empty lists: nothing changes
    QCOMPARE(measurement.StdList.Count(), 0);
  }

  void snapshotRestoresSettingsOfBeforeTheFile() {
    Method method;
    method.SystemParams.Port = QStringLiteral("COM3");
    method.SystemParams.LastUser = QStringLiteral("Li");
    method.SystemParams.Color[1] = 0xFF0000;
    method.SystemParams.Low[2] = -5.0;
    method.SystemParams.High[0] = 500.0;
    method.SystemParams.ExportItem[3] = 1;
    method.LampParams.HV = 280;
    method.ChannelParams.ChannelConfig = 3;
    method.SamplingParams.GasAmt = 400;
    method.AscParams.UnkPos = 12;
    method.MeasureParams.UnkRepeat = 3;
    method.StockParams.OrigConc[1] = 5.0;
    // Must run before the assignments below, since the restore can only bring back what was held
    // at this moment.
    SaveMethodSnapshot(method);

    // A data file brings other settings.
    method.SystemParams.DataFileOpen = 1;
    method.SystemParams.Port = QStringLiteral("COM9");
    method.SystemParams.LastUser = QStringLiteral("Wang");
    method.SystemParams.Color[1] = 0;
    method.SystemParams.Low[2] = 0;
    method.SystemParams.High[0] = 0;
    method.SystemParams.ExportItem[3] = 0;
    method.SystemParams.InjectorSensorFlag = 1;  // link state, not a setting
    // Whole structs are replaced by fresh ones, so the values checked after the restore can't
    // simply be left over from the setup above.
    method.LampParams = LAMP_PARAMS();
    method.ChannelParams = CHANNEL_PARAMS();
    method.SamplingParams = SAMPLING_PARAMS();
    method.AscParams = ASC_PARAMS();
    method.MeasureParams = MEASURE_PARAMS();
    method.StockParams = STOCK_PARAMS();

    RestoreMethodSnapshot(method);
    QCOMPARE(method.SystemParams.DataFileOpen, uint8_t{0});
    QCOMPARE(method.SystemParams.Port, QStringLiteral("COM3"));
    QCOMPARE(method.SystemParams.LastUser, QStringLiteral("Li"));
    QCOMPARE(method.SystemParams.Color[1], 0xFF0000);
    QCOMPARE(method.SystemParams.Low[2], -5.0);
    QCOMPARE(method.SystemParams.High[0], 500.0);
    QCOMPARE(method.SystemParams.ExportItem[3], uint8_t{1});
    // Set after the save and expected to survive: copying all of SystemParams back would return
    // this flag to its earlier value.
    QCOMPARE(method.SystemParams.InjectorSensorFlag, uint8_t{1});
    QCOMPARE(method.LampParams.HV, 280);
    QCOMPARE(method.ChannelParams.ChannelConfig, uint16_t{3});
    QCOMPARE(method.SamplingParams.GasAmt, uint16_t{400});
    QCOMPARE(method.AscParams.UnkPos, uint16_t{12});
    QCOMPARE(method.MeasureParams.UnkRepeat, uint16_t{3});
    QCOMPARE(method.StockParams.OrigConc[1], 5.0);
  }

  void livePointIsSharedPerChannel() {
    Measurement measurement;
    LiveTestAccess::Writer(measurement.Live()).SetLivePoint(DOUBLE_CHANNEL_DATA_STRUCT(1.0f, 2.0f, 3.0f));
    QCOMPARE(measurement.Live().LivePoint(), DOUBLE_CHANNEL_DATA_STRUCT(1.0f, 2.0f, 3.0f));
    // Channel indexes run from 0 to 2; one outside that range reads as 0 instead of failing.
    QCOMPARE(measurement.Live().LivePoint(5), 0.0f);
    // Setting the live point must not write to the ring: its last slot still equals a default
    // point.
    QCOMPARE(measurement.Live().RingPoint(LiveRingLength - 1), DOUBLE_CHANNEL_DATA_STRUCT());
  }
};

// The moc include that follows has to stay, because the Q_OBJECT class is defined in this .cpp and
// not in a header.
QTEST_MAIN(SampleListsTest)
#include "tst_SampleLists.moc"
