// The sample page as the main window binds it: the View menu's layouts, Stop
// and Export through the page slots, New through the page services, the
// axes after a switch to the page, the results table's Delete.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPoint>
#include <QSize>
#include <QStringLiteral>
#include <QTabBar>
#include <QTest>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "core/Measurement.h"
#include "core/ParamRecords.h"
#include "core/RowEdits.h"
#include "core/SampleRecords.h"
#include "core/StdListKeeper.h"
#include "foundation/MessageTable.h"
#include "measure/PageLayout.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleFrameForm.h"
#include "shell/MainForm.h"
#include "shell/FileCommands.h"
#include "shell/MainFormFixture.h"
#include "shell/PageCommands.h"
#include "support/ModalPresenter.h"
#include "support/ScriptedPresenter.h"

class tst_SamplePageCommands : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { PageLayout::SetScreenSize(QSize(1366, 768)); }

  void layoutsThroughTheViewMenu() {
    ScriptedPresenter presenter;
    MainFormFixture f;
    f.GetMethod().ChannelParams.ChannelConfig = 6;
    f.Window().resize(1300, 900);
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    TPageCommands* commands = Parts(f.Window()).PageCommands;
    commands->SelectPage(PageSample);
    const QAction* none = nullptr;
    QVERIFY(commands->Controls().CascadeItem != none);
    commands->Controls().CascadeItem->trigger();
    const int d = 1366 / 16;
    QCOMPARE(Parts(f.Window()).SampleForm->PlotFrame(1)->pos(), QPoint(d, d));
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->pos(), QPoint(3 * d, 3 * d));
    commands->Controls().VertItem->trigger();
    QCOMPARE(Parts(f.Window()).SampleForm->PlotFrame(2)->y(), Parts(f.Window()).SampleForm->PlotFrame(0)->height());
    commands->Controls().TileItem->trigger();
    QCOMPARE(Parts(f.Window()).SampleForm->PlotFrame(0)->pos(), QPoint(0, 0));
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->x(), 0);
  }

  // The results table as the main window shows it: the method's standards
  // in pale green under five tabs, the grid's menu; a change made in the
  // table makes the saved results unsaved.
  void resultsTable() {
    ScriptedPresenter presenter;
    MainFormFixture f;
    Parts(f.Window()).PageCommands->SelectPage(PageSample);
    TSampleFrameForm* frame = Parts(f.Window()).SampleForm->SampleFrame();
    SampleGridModel* model = frame->Grid->Model();
    QVERIFY(f.GetMeasurement().StdList.Count() > 0);
    model->SyncRowCount();
    QCOMPARE(model->rowCount(), 1 + f.GetMeasurement().StdBlankList.Count() + f.GetMeasurement().StdList.Count() +
                                    f.GetMeasurement().UnkBlankList.Count() + f.GetMeasurement().UnkList.Count());
    const int firstStandard = 1 + f.GetMeasurement().StdBlankList.Count();
    QCOMPARE(model->Background(firstStandard, 4), SampleGridModel::kStandardColor);
    QCOMPARE(model->data(model->index(firstStandard, 0)).toString(), f.GetMeasurement().StdList.GetItems(0)->GetNo());
    QCOMPARE(frame->TabSet->count(), 5);
    QCOMPARE(frame->TabSet->tabText(3), QStringLiteral("RSD(%)"));
    QCOMPARE(frame->GridPopupMenu->actions().size(), 7);

    for (int i = 0; i < f.GetMeasurement().StdList.Count(); ++i) f.GetMeasurement().StdList.GetItems(i)->SeqNo = i;
    f.GetMeasurement().StdList.GetItems(0)->Measured = 1;
    f.Window().SampleFileCommands().File().Head.LoadedFlag = 1;
    QVERIFY(f.Window().SampleFileCommands().File().Saved());
    frame->SetCurrentCell(1, 1);
    frame->DoFitItemClick();
    QVERIFY(!f.Window().SampleFileCommands().File().Saved());
  }

  // Stop through slot 9 ends the run's flags; Export needs right 7.
  void stopAndExport() {
    ScriptedPresenter presenter;
    MainFormFixture f(false, QStringLiteral("0000000100"));  // right 7 missing
    TPageCommands* commands = Parts(f.Window()).PageCommands;
    commands->SelectPage(PageSample);
    f.GetMeasurement().Measuring = 1;
    f.GetMeasurement().StopRequested = 0;
    commands->StopItemClick();
    QCOMPARE(f.GetMeasurement().Measuring.load(), uint8_t(0));
    QCOMPARE(f.GetMeasurement().StopRequested.load(), uint8_t(1));
    QCOMPARE(Parts(f.Window()).SampleForm->PageRunState().StopPressed, uint8_t(1));
    QVERIFY(Parts(f.Window()).StopBtn->isEnabled());
    presenter.Clear();
    QVERIFY(commands->CallSlot(SlotExport));
    QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
    f.GetMeasurement().StopRequested = 0;
  }

  // New: confirmed, the page empties its lists; a switch to the page
  // resets the axes to the read time.
  void newAndAxes() {
    ScriptedPresenter presenter;
    MainFormFixture f;
    TPageCommands* commands = Parts(f.Window()).PageCommands;
    SAMPLE_PARAMS sample;
    sample.Measured = 1;
    f.GetMeasurement().UnkList.Add(sample);
    QVERIFY(!Parts(f.Window()).SampleForm->NothingMeasured());
    presenter.QueueAnswer(IDOK);  // "All test results will be cleared"
    presenter.QueueAnswer(IDNO);  // the unsaved results: not saved
    commands->NewItemClick();
    QCOMPARE(f.GetMeasurement().UnkList.Count(), 0);
    QVERIFY(Parts(f.Window()).SampleForm->NothingMeasured());
    f.GetMethod().MeasureParams.ReadTime = 12;
    commands->SelectPage(PageSample);
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(2)->BottomAxis()->Maximum(), 600.0);
  }

  // Unsaved results: Cancel at the save question keeps them.
  void newCancelledAtTheSaveQuestionKeepsResults() {
    ScriptedPresenter presenter;
    MainFormFixture f;
    SAMPLE_PARAMS sample;
    sample.Measured = 1;
    f.GetMeasurement().UnkList.Add(sample);
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDCANCEL);
    Parts(f.Window()).PageCommands->NewItemClick();
    QCOMPARE(f.GetMeasurement().UnkList.Count(), 1);
    QVERIFY(!Parts(f.Window()).SampleForm->NothingMeasured());
  }

  // Delete in the results table's menu, opened on a measured sample by the
  // mouse and chosen by its key: the one question names the sample; No
  // keeps it, Yes takes it and keeps the run at the sample it goes on with.
  void deleteNamesTheMeasuredSample_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(IDNO);
    QTest::newRow("Yes") << int(IDYES);
  }
  void deleteNamesTheMeasuredSample() {
    QFETCH(int, answer);
    ModalPresenter presenter;
    MainFormFixture f;
    f.Window().resize(1300, 900);
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    Measurement& m = f.GetMeasurement();
    for (int k = 0; k < 3; ++k) {
      SAMPLE_PARAMS s;
      s.SetNo(QString::number(k));
      s.SetName(QStringLiteral("Sample%1").arg(k + 1));
      s.Measured = k < 2 ? 1 : 0;
      s.IF[0] = 10.0f * (k + 1);
      m.UnkList.Add(s);
    }
    RenumberAllSamples(m);
    m.CurrentSampleNo = m.UnkList.GetItems(2)->SeqNo;  // the run goes on with the third
    Parts(f.Window()).PageCommands->SelectPage(PageSample);
    TSampleFrameForm* frame = Parts(f.Window()).SampleForm->SampleFrame();
    frame->Grid->Model()->SyncRowCount();
    const QModelIndex first = frame->Grid->Model()->index(m.UnkList.GetItems(0)->SeqNo + 1, 1);
    frame->Grid->scrollTo(first);
    const QPoint at = frame->Grid->visualRect(first).center();
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, frame->Grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(frame->Grid->viewport(), &press);
    QTRY_VERIFY(frame->GridPopupMenu->isVisible());
    presenter.QueueAnswer(answer);
    QTest::keyClick(frame->GridPopupMenu, Qt::Key_D);

    QCOMPARE(presenter.BoxesRun(), 1);
    QCOMPARE(presenter.Texts(), QStringList{MeasuredRowsQuestion(QStringLiteral("samples"), {QStringLiteral("0")})});
    QStringList names;
    for (int i = 0; i < m.UnkList.Count(); ++i) names << m.UnkList.GetItems(i)->GetName();
    QCOMPARE(names, answer == IDYES ? (QStringList{"Sample2", "Sample3"}) : (QStringList{"Sample1", "Sample2", "Sample3"}));
    QCOMPARE(m.UnkList.GetItems(0)->GetNo(), QStringLiteral("0"));
    const SAMPLE_PARAMS* next = FindSampleByKey(m, m.CurrentSampleNo);
    QVERIFY(next);
    QCOMPARE(next->GetName(), QStringLiteral("Sample3"));
  }
};

QTEST_MAIN(tst_SamplePageCommands)
#include "tst_SamplePageCommands.moc"
