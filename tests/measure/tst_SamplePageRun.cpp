// The sample page's run: Start goes through the page's run object to the
// row measurer the page is given, and reaches the main window through the
// page's host.
#include <QStringLiteral>
#include <QTest>
#include <optional>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "measure/SampleRows.h"
#include "link/Instrument.h"
#include "measure/TSampleForm.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"

class tst_SamplePageRun : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  FakeSamplePageHost host_;

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }
  void startThroughHooks() {
    ScriptedPresenter presenter;
    AddSampleRow(measurement_->StdList, -1, false);
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    QStringList calls;
    host_.enableMainMenus = [&](bool on) { calls << QStringLiteral("menus %1").arg(on); };
    host_.runLog = [&](const QString& line) { calls << line; };
    host_.lampChangeActive = [] { return false; };
    QList<int> measured;
    page.MeasureSampleHook = [&](int listType) { measured << listType; };
    method_->MeasureParams.IsAutoRepeat = 1;
    measurement_->Run.CurrentListType = 0;
    // No link in this test: the automatic run ends after one call.
    page.StartMeasure();
    QCOMPARE(measured, QList<int>{0});
    QCOMPARE(calls, (QStringList{"Start Measure...", "menus 0", "menus 1", "Start Measure finished!"}));

    // The page's own procedure without a link: its first instrument step
    // fails and ends the run instead of looping.
    page.MeasureSampleHook = {};
    page.StartMeasure();
    QVERIFY(measurement_->Run.StopRequest);
    QCOMPARE(measurement_->Measuring.load(), uint8_t(0));

    // The lamp change refuses Start.
    host_.lampChangeActive = [] { return true; };
    page.StartMeasure();
    QCOMPARE(presenter.Texts().last(), QStringLiteral("Please stop lamp changing command before measuring!"));
    host_ = FakeSamplePageHost();
  }
};

QTEST_MAIN(tst_SamplePageRun)
#include "tst_SamplePageRun.moc"
