// The measurement of rows without the sample page: the procedure, its step
// objects and the run's logic against the simulator, the page's windows a
// recorder of what the procedure asks of them, in an application without
// widgets.
#include <QStringList>
#include <QTest>

#include "measure/FakeRunPage.h"
#include "measure/IProcedurePage.h"
#include "measure/MeasureProcedure.h"
#include "measure/MeasurementRun.h"
#include "measure/ProcedureFixture.h"

namespace {

// Records every request as a word; the repeat list is a count of lines.
class RecordingProcedurePage : public IProcedurePage {
 public:
  QStringList calls;
  QStringList busyTexts;
  int repeatLines = 0;

  void ShowBusyWindow() override { calls << QStringLiteral("busy window"); }
  void ShowBusyText(const QString& text) override { busyTexts << text; }
  void HideBusyWindow() override { calls << QStringLiteral("busy window off"); }
  void LockTableMenus() override { calls << QStringLiteral("table menus off"); }
  void RestoreTableMenus() override { calls << QStringLiteral("table menus on"); }
  void RepaintTable() override {}
  void SelectRow(int sampleNo) override { calls << QStringLiteral("row %1").arg(sampleNo); }
  void TakeBackLastReading(int) override { calls << QStringLiteral("take back"); }
  void ClearRepeatList() override { repeatLines = 0; }
  void FillRepeatList(const SAMPLE_PARAMS&) override {}
  void ShowReadings(const SAMPLE_PARAMS&, int count, const double[3]) override {
    repeatLines = count;
    calls << QStringLiteral("repeat line");
  }
  void StartLiveDisplay() override { calls << QStringLiteral("live on"); }
  void StopLiveDisplay() override { calls << QStringLiteral("live off"); }
  void PreparePlotsForPush(bool) override { calls << QStringLiteral("plots"); }
  void RestorePlotMenus() override { calls << QStringLiteral("plot menus"); }
  void EndLightMonitor() override {}
  void StopMeasurement() override { calls << QStringLiteral("stop"); }
  void RestoreCursor() override {}
};

}  // namespace

class tst_ProcedureWithoutWidgets : public QObject {
  Q_OBJECT
 private slots:
  // One standard with the auto sampler, single beam: the reading is taken,
  // evaluated and stored, and the page's windows were asked in the
  // procedure's order.
  void readingWithoutThePage() {
    ProcedureFixture f;
    QVERIFY(f.StartInstrument());
    SAMPLE_PARAMS* row = f.OneStandard();
    FakeRunPage runPage(f.measurement, f.presenter);
    MeasurementRun run(f.method, f.measurement, runPage, runPage, runPage);
    runPage.Run = &run;
    RecordingProcedurePage page;
    MeasureProcedure procedure(f.sim.Get(), f.method, f.measurement, f.session, f.panels, f.host, page, run);
    QStringList checks;
    procedure.OnStopCheck = [&](const char* step) { checks << QString::fromLatin1(step); };

    procedure.MeasureSample(ListStandard);

    QVERIFY(row->Measured);
    QCOMPARE(row->DataList->Count(), 1);
    QVERIFY(row->Reading[0][0] > 0);
    // No failure was shown; the run told the end of the standards.
    QCOMPARE(f.presenter.Texts(), QStringList{QStringLiteral("The measurement of standard sample is finished!")});
    QCOMPARE(f.measurement.Measuring.load(), uint8_t(0));
    QCOMPARE(page.calls, (QStringList{"table menus off", "row 0", "live on", "busy window", "busy window off", "plots",
                                      "plot menus", "live off", "repeat line", "table menus on"}));
    QCOMPARE(page.busyTexts.first(), QStringLiteral("First carrier liq...."));
    QVERIFY(f.panels.progressTop >= 1);
    // Every step was checked for a stop, in the order of a reading.
    QVERIFY(checks.indexOf("sample") >= 0);
    QVERIFY(checks.indexOf("sample") < checks.indexOf("push"));
    QVERIFY(checks.indexOf("push") < checks.indexOf("acquisition"));
    QCOMPARE(checks.last(), QStringLiteral("wash"));
  }
};

QTEST_GUILESS_MAIN(tst_ProcedureWithoutWidgets)
#include "tst_ProcedureWithoutWidgets.moc"
