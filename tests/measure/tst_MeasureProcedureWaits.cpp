// The measurement procedure's waits that end early, against the instrument
// simulator: the reference-light wait, an acquisition that loses its points,
// a row removed while the procedure waits, and a sample blank without a vial.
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

class tst_MeasureProcedureWaits : public QObject {
  Q_OBJECT
 private slots:
  void referenceWaitEnds_data();
  void referenceWaitEnds();
  void acquisitionEnds_data();
  void acquisitionEnds();
  void referenceWaitRunOutDropsTheReading();
  void rowRemovedWhileWaiting_data();
  void rowRemovedWhileWaiting();
  void sampleBlankWithoutVialRefused();
};

void tst_MeasureProcedureWaits::referenceWaitEnds_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("stop") << QStringLiteral("stop");
  QTest::newRow("link lost") << QStringLiteral("link");
  QTest::newRow("limit") << QStringLiteral("limit");
}

void tst_MeasureProcedureWaits::referenceWaitEnds() {
  QFETCH(QString, how);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.measurement.DoubleBeamMode = 1;
  f.method.MeasureParams.ReadTime = 1;
  f.measurement.StdList.Clear();
  f.AddRow(f.measurement.StdList, 0, {1, 1, 2}, {1, 0, 0});
  SAMPLE_PARAMS* row = f.AddRow(f.measurement.StdList, 1, {1, 1, 3}, {2, 0, 0});
  f.measurement.CurrentSampleNo = 1;
  bool waiting = false;
  bool afterWait = false;
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    const QByteArray s(step);
    if (s == "second carrier") {
      // The intake is over: the live stream stops, the reference points
      // stop coming.
      QVERIFY(f.StreamOff());
      waiting = true;
      if (how == QLatin1String("limit")) f.SkipPointWaits();
    }
    // The reference wait has begun: Stop, or the link goes.
    if (s == "reference wait" && waiting) {
      if (how == QLatin1String("stop"))
        f.page->StopMeasurement();
      else if (how == QLatin1String("link"))
        LinkTestAccess::SetConnected(f.sim.Link(), false);
    }
    if (s == "sample light") {
      afterWait = true;
      // Nothing more is to be measured without the stream.
      f.page->StopMeasurement();
    }
  };
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(waiting);
  QVERIFY(!row->Measured);
  // Every way out of the wait reaches the step after it (Stop returns there).
  QVERIFY(afterWait);
  LinkTestAccess::SetConnected(f.sim.Link(), true);
  QVERIFY(f.page->Procedure().ReferenceWaitLimitMs() >= (1 + 188) * 1000);
}

void tst_MeasureProcedureWaits::acquisitionEnds_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<QString>("told");
  QTest::newRow("link lost") << QStringLiteral("link") << QStringLiteral("the link to the instrument (COM1) was lost");
  QTest::newRow("points stop") << QStringLiteral("silent") << QStringLiteral("no data came from the instrument (COM1)");
  QTest::newRow("stop") << QStringLiteral("stop") << QString();
}

void tst_MeasureProcedureWaits::acquisitionEnds() {
  QFETCH(QString, how);
  QFETCH(QString, told);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.SystemParams.Port = QStringLiteral("COM1");
  SAMPLE_PARAMS* measured = f.OneStandard();
  SAMPLE_PARAMS* row = f.AddRow(f.measurement.StdList, 1, {1, 1, 4}, {4, 0.8f, 2});
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(measured->Measured);
  f.presenter.Clear();

  QList<bool> toolBar;
  bool returned = false;
  f.host.enableToolBar = [&](bool on) { toolBar << on; };
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    // The points stop before the delay ends, so none of the reading's come.
    // (Stopped at the acquisition, the stream at the simulator's scale had
    // sent the whole reading into the ring by then whenever a crowded
    // machine held this thread up for a third of a second, and the reading
    // completed before the silence, the lost link or the Stop.)
    if (QByteArray(step) == "delay") QVERIFY(f.StreamOff());
    if (QByteArray(step) != "acquisition") return;
    if (how == QLatin1String("silent")) {
      f.SkipPointWaits();
    } else {
      QTimer::singleShot(50, f.page.get(), [&] {
        if (how == QLatin1String("link"))
          LinkTestAccess::SetConnected(f.sim.Link(), false);
        else
          f.page->StopMeasurement();
      });
    }
  };
  f.measurement.CurrentSampleNo = 1;
  f.page->Procedure().MeasureSample(ListStandard);
  returned = true;
  LinkTestAccess::SetConnected(f.sim.Link(), true);
  f.host.enableToolBar = {};

  QVERIFY(returned);
  QVERIFY(!row->Measured);
  QVERIFY(measured->Measured);
  QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
  QVERIFY(f.measurement.Run.StopRequest);
  // Off at the start, on once at the very end.
  QCOMPARE(toolBar, (QList<bool>{false, true}));
  const QStringList texts = f.presenter.Texts();
  QVERIFY(!texts.contains(Msg(136)));
  if (told.isEmpty()) {
    QVERIFY2(texts.isEmpty(), qPrintable(texts.join('|')));
  } else {
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].contains(told), qPrintable(texts[0]));
  }
}

// Double beam: reference points that never come in time leave the reading
// out (a message says so); the liquid path still ends as usual.
void tst_MeasureProcedureWaits::referenceWaitRunOutDropsTheReading() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.measurement.DoubleBeamMode = 1;
  f.method.MeasureParams.ReadTime = 1;
  f.measurement.StdList.Clear();
  SAMPLE_PARAMS* first = f.AddRow(f.measurement.StdList, 0, {1, 1, 2}, {1, 0, 0});
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(first->Measured);
  SAMPLE_PARAMS* row = f.AddRow(f.measurement.StdList, 1, {1, 1, 3}, {2, 0, 0});
  f.measurement.CurrentSampleNo = 1;
  f.presenter.Clear();
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    const QByteArray s(step);
    // No live points from before the reference capture starts (it starts
    // before the intake: a stream still on there could fill it on a slow
    // machine) until the wait ran out; back for the acquisition.
    if (s == "row") QVERIFY(f.StreamOff());
    if (s == "bottle pressure") f.SkipPointWaits();
    if (s == "sample light") {
      f.SkipPointWaits(false);
      f.sim.Control("stream on");
    }
  };
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(!row->Measured);
  QCOMPARE(row->DataList ? row->DataList->Count() : 0, 0);
  QCOMPARE(f.page->SampleFrame()->RepeatList->topLevelItemCount(), 0);
  QCOMPARE(f.presenter.Texts().filter(QStringLiteral("reference light was not measured in time")).size(), 1);
  // Pushed, and washed afterwards.
  QCOMPARE(ProcedureFixture::Commands(f.FramesOf({119, 120})), (QList<int>{119, 120}));
}

// Another handler freeing the row being measured (nothing the user can
// reach does that during a run; the procedure checks anyway): the run ends
// with a message and never touches the row again (ASan watches).
void tst_MeasureProcedureWaits::rowRemovedWhileWaiting_data() {
  QTest::addColumn<bool>("doubleBeam");
  QTest::newRow("at a stop check") << false;
  QTest::newRow("during the reference wait") << true;
}

void tst_MeasureProcedureWaits::rowRemovedWhileWaiting() {
  QFETCH(bool, doubleBeam);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.measurement.DoubleBeamMode = doubleBeam ? 1 : 0;
  f.method.MeasureParams.ReadTime = 2;
  f.OneStandard(1, 2, {1, 0.2f, 0.5f});
  f.page->Procedure().MeasureSample(ListStandard);
  f.AddRow(f.measurement.StdList, 1, {1, 1, 3}, {2, 0.4f, 1});
  f.measurement.CurrentSampleNo = 1;
  f.presenter.Clear();
  bool removed = false;
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    const QByteArray s(step);
    auto remove = [&] {
      if (removed) return;
      removed = true;
      f.measurement.StdList.Delete(1);
    };
    if (!doubleBeam && s == "acquisition") remove();
    if (doubleBeam && s == "second carrier") QTimer::singleShot(20, f.page.get(), remove);
  };
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(removed);
  QCOMPARE(f.measurement.StdList.Count(), 1);
  QVERIFY2(f.presenter.Texts().filter(QStringLiteral("was removed from the table")).size() == 1,
           qPrintable(f.presenter.Texts().join('|')));
  QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
  QVERIFY(f.measurement.Run.StopRequest);
}

// With the auto sampler, a sample blank without its vial (as an opened data
// file gives them) is not measured: it would draw the carrier liquid.
void tst_MeasureProcedureWaits::sampleBlankWithoutVialRefused() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.OneStandard();
  SAMPLE_PARAMS* blank = f.AddRow(f.measurement.UnkBlankList, 1, {0, 0, 0});
  f.measurement.CurrentSampleNo = 1;
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListSampleBlank);
  QVERIFY(!blank->Measured);
  QCOMPARE(f.presenter.Texts().filter(QStringLiteral("has no vial position")).size(), 1);
  // Nothing was drawn.
  QVERIFY(f.FramesOf({49, 116, 117, 118, 119}).isEmpty());
  QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
}

QTEST_MAIN(tst_MeasureProcedureWaits)
#include "tst_MeasureProcedureWaits.moc"
#include "support/LinkTestAccess.h"
