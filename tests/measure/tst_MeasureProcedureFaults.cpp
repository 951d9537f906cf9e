// The measurement procedure's failed steps against the instrument simulator:
// unsent intake steps, a missing push end and an exit during a reading (the
// intake steps whose reply never comes: tst_MeasureProcedureIntakeFaults).
#include <QLatin1String>
#include <QPointer>
#include <QStringLiteral>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/FormatFloat.h"
#include "foundation/MessageTable.h"

#include "measure/MeasurementRun.h"
#include "measure/ProcedureFixture.h"
#include "measure/TSampleFrameForm.h"
#include "support/CategoryLog.h"
#include "support/LinkTestAccess.h"
#include "widgets/TManualWarnForm.h"

class tst_MeasureProcedureFaults : public QObject {
  Q_OBJECT
 private slots:
  void unsentStepsEndTheRow_data();
  void unsentStepsEndTheRow();
  void pushEndMissingTakesOneMore();
  void exitDuringReading();
};

void tst_MeasureProcedureFaults::unsentStepsEndTheRow_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("message");
  QTest::addColumn<QString>("why");  // the reason the qelto.measure log gives
  QTest::newRow("vial position") << 49 << 114 << "the vial position was not taken";
  QTest::newRow("volumes") << 99 << 117 << "the intake volumes were refused or not taken";
  QTest::newRow("first carrier") << 116 << 119 << "an intake command was not taken (first carrier)";
}

void tst_MeasureProcedureFaults::unsentStepsEndTheRow() {
  QFETCH(int, command);
  QFETCH(int, message);
  QFETCH(QString, why);
  ProcedureFixture f;
  QVERIFY(f.Start());
  f.method.StockParams.IsAutoStd = 1;  // volumes are sent for this standard
  SAMPLE_PARAMS* row = f.OneStandard();
  LinkTestAccess::BeforeSend(f.sim.Link(), [command](int sending) { return sending != command; });
  f.sim.ClearFrames();
  {
    CategoryLog log("qelto.measure");
    f.page->Procedure().MeasureSample(ListStandard);
    const QString line = QStringLiteral("run aborted (%1 not stored): %2").arg(MeasurementRun::RowForLog(f.measurement, row), why);
    QVERIFY2(log.Lines().contains(line), qPrintable(line + QLatin1Char('\n') + log.Text()));
  }
  LinkTestAccess::BeforeSend(f.sim.Link(), {});
  QVERIFY(f.presenter.Texts().contains(Msg(message)));
  QVERIFY(f.FramesOf({119}).isEmpty());
  QVERIFY(!row->Measured);
  // The run ends and Start is usable again.
  QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
  QVERIFY(f.measurement.Run.StopRequest);
}

void tst_MeasureProcedureFaults::pushEndMissingTakesOneMore() {
  ProcedureFixture f(ProcedureFixture::kLostReply);
  QVERIFY(f.Start());
  f.method.MeasureParams.IsAutoRepeat = 1;
  f.method.MeasureParams.UnkRepeat = 2;
  SAMPLE_PARAMS* sample = f.AddRow(f.measurement.UnkList, 0, {2, 1, 1});
  QVERIFY(f.sim.Control("silent 119:1"));
  f.sim.ClearFrames();
  f.page->Procedure().MeasureSample(ListSample);
  QVERIFY(f.presenter.Texts().contains(Msg(139)));
  // The reading without a push end was removed: three pushes for two readings.
  QCOMPARE(f.FramesOf({119}).size(), 3);
  QCOMPARE(sample->DataList->Count(), 2);
  QVERIFY(sample->Measured);
  QCOMPARE(f.page->SampleFrame()->RepeatList->topLevelItemCount(), 2);
}

void tst_MeasureProcedureFaults::exitDuringReading() {
  ProcedureFixture f;
  QVERIFY(f.Start());
  SAMPLE_PARAMS* row = f.OneStandard();
  QPointer<TManualWarnForm> busy;
  f.page->Procedure().OnStopCheck = [&](const char* step) {
    // The points stop before the delay ends: a crowded machine that holds
    // this thread up cannot let the whole reading in before the close.
    if (QByteArray(step) == "delay") QVERIFY(f.StreamOff());
    if (QByteArray(step) != "acquisition") return;
    busy = f.page->ManualWarnForm;
    // What the main window's close does while the reading runs.
    QTimer::singleShot(20, [&f] {
      f.session.ExitRequested = true;
      f.sim.Link().Abort();
      f.sim.Link().StopAll();
      f.measurement.Measuring = 0;
      f.measurement.Run.StopRequest = 1;
    });
  };
  f.page->Procedure().MeasureSample(ListStandard);
  QVERIFY(!row->Measured);
  // No box while the program exits.
  QVERIFY(f.presenter.Texts().isEmpty());
  QVERIFY(f.measurement.Run.StopRequest);
  // The page and its busy window go (ASan watches).
  f.page.reset();
  QVERIFY(busy.isNull());
}

QTEST_MAIN(tst_MeasureProcedureFaults)
#include "tst_MeasureProcedureFaults.moc"
