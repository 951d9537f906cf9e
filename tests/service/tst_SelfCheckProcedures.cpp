// The self-diagnosis procedures without the wizard: the status checks and
// the module tests run on the simulator against a view that only records
// what it is asked to show, in a program without widgets.
#include <QStringLiteral>
#include <QTest>

#include "SelfFormFixture.h"
#include "service/ISelfCheckView.h"
#include "service/SelfCheckModuleTests.h"
#include "service/SelfCheckReport.h"
#include "service/SelfCheckStatus.h"

namespace {

// The status checks and module tests run here against a view that keeps texts, lamp cells, point
// counts and page calls in plain members instead of widgets. The test fills ticked to choose the
// module tests, runs the procedures on a shared context and then compares what the view holds with
// the record. Calls that affect nothing but the display do nothing.
class RecordingView : public ISelfCheckView {
 public:
  RecordingView() {
    // Starting from the unknown text lets the test tell a pane that was written from one that was
    // never touched.
    for (QString& text : texts) text = SelfCheckRecord::Unknown();
    for (auto& step : cells)
      for (QString& cell : step) cell = SelfCheckRecord::Unknown();
  }
  // The enum value is the index and Count gives the size, so Count has to stay behind all panes.
  QString texts[int(SelfCheckPane::Count)];
  QString cells[5][3];
  int points[int(SelfCheckSeries::Count)] = {};
  QList<int> ticked;
  QList<int> pagesShown;
  QString suggestions;
  // This is a flag and not a counter: one release ends any number of holds.
  bool pagingHeld = false;

  void SetText(SelfCheckPane pane, const QString& text) override { texts[int(pane)] = text; }
  QString Text(SelfCheckPane pane) const override { return texts[int(pane)]; }
  void ShowPane(SelfCheckPane) override {}
  void Cover(SelfCheckBar, SelfCheckPane, int) override {}
  void Uncover(SelfCheckBar, SelfCheckPane) override {}
  void SetProgress(SelfCheckBar, int) override {}
  void SetProgressRange(SelfCheckBar, int, int) override {}
  void HideProgress(SelfCheckBar) override {}
  void SetLampCell(int step, int channel, const QString& text) override { cells[step][channel] = text; }
  // The coordinates are dropped and just the number of points per series is kept.
  void Append(SelfCheckSeries series, double, double) override { ++points[int(series)]; }
  void ShowFluorescence(int, bool) override {}
  void FitFluorescence() override {}
  void ScrollTo(SelfCheckSpot) override {}
  bool Ticked(int test) const override { return ticked.contains(test); }
  void ShowTestPage(int test) override { pagesShown << test; }
  void HoldPaging() override { pagingHeld = true; }
  void ReleasePaging() override { pagingHeld = false; }
  void ShowSuggestions(const QString& text) override { suggestions = text; }
};

}  // namespace

class tst_SelfCheckProcedures : public QObject {
  Q_OBJECT

 private slots:
  void statusAndModuleTestsWithoutWidgets();
};

void tst_SelfCheckProcedures::statusAndModuleTestsWithoutWidgets() {
  SelfFormFixture f(0.2, SelfFormFixture::Skipping);
  QVERIFY(f.Start({"pressure 90", "valve-pressure 1:4", "valve-pressure 1+5+6:12", "valve-pressure 5+6:1",
                   "stirrer-speed 1200", "lamp 1:3", "lamp 2:0", "lamp 3:0"}));
  SelfCheckRecord record;
  RecordingView view;
  // The procedures write into these locals through the context, so record and view have to outlive
  // it.
  SelfCheckContext context{f.sim.Get(), f.method, f.measurement, record, view};

  SelfCheckStatus status(context);
  status.ReadBasicInformation();
  status.RunStatusChecks();
  QVERIFY(record.StatusDone);
  // A hold that is not followed by a release would leave this flag set and the wizard's page
  // buttons locked.
  QVERIFY(!view.pagingHeld);
  QCOMPARE(view.texts[int(SelfCheckPane::InstName)], record.ModelText);
  QCOMPARE(record.LampText, QStringLiteral("Channel A:As "));
  QCOMPARE(view.texts[int(SelfCheckPane::LampState)], record.LampText);
  QCOMPARE(view.texts[int(SelfCheckPane::Link1)], QStringLiteral("-"));
  // Building the text again from the record has to give what the view was shown, so the
  // suggestions depend on nothing held by the view.
  QCOMPARE(view.suggestions, SelfCheckStatus::SuggestionText(record));

  // Power and gas path ticked: the others read "not tested".
  view.ticked = {0, 5};
  // The same context is used again, so the module results join the status results in one record,
  // which the report below needs.
  SelfCheckModuleTests(context).Run();
  QCOMPARE(view.pagesShown, (QList<int>{0, 5}));
  QCOMPARE(record.Results.Run[0], SelfTestRun::Completed);
  QCOMPARE(record.Results.Run[5], SelfTestRun::Completed);
  QCOMPARE(record.Results.PowerSampleCount, 30);
  QCOMPARE(view.points[int(SelfCheckSeries::D400v)], 30);
  // Just the third valve verdict is a failure, which also shows that one failing test does not
  // spoil the one after it.
  const QString verdicts[4] = {QStringLiteral("Normal"), QStringLiteral("Normal"),
                               QStringLiteral("T3 port, syringe issue "), QStringLiteral("Normal")};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(record.ValveVerdicts[i], verdicts[i]);
    // The four verdict panes lie three apart in the enum, at offsets 0, 3, 6 and 9 from Test111.
    // Reordering the enum would break this index.
    QCOMPARE(view.texts[int(SelfCheckPane::Test111) + 3 * i], verdicts[i]);
  }
  QCOMPARE(view.texts[int(SelfCheckPane::LampChangeState)], QStringLiteral("not tested"));
  // This is the last lamp cell. It held the unknown text at the start, so the skipped test has to
  // fill the table to its end.
  QCOMPARE(view.cells[4][2], QStringLiteral("not tested"));
  QCOMPARE(view.texts[int(SelfCheckPane::HeatState1)], QStringLiteral("not tested"));

  // The report comes from the record alone.
  const QString report = SelfCheckReport::Text(record);
  QVERIFY(report.contains(QStringLiteral("+Lamp information:  Channel A:As \r\n")));
  QVERIFY(report.contains(QStringLiteral("+Test 3 : T3 port, syringe issue \r\n")));
  QVERIFY(report.contains(QStringLiteral("+Exchange lamp function:  not tested\r\n")));
}

// This macro creates an application object without GUI support, and creating a widget under it
// aborts the program. Passing therefore shows that the procedures do not create any.
QTEST_GUILESS_MAIN(tst_SelfCheckProcedures)
#include "tst_SelfCheckProcedures.moc"
