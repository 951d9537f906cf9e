// The data file and the curve file in the main window: results changed
// after a save make New ask again, and reading a file shows it on the
// pages.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <csignal>
#include <sys/resource.h>
#include <QLineEdit>
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Calibration.h"
#include "core/EmergencyFileWriter.h"
#include "core/Measurement.h"
#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "foundation/MessageTable.h"
#include "measure/TSampleDiluteForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/FileCommands.h"
#include "shell/PageCommands.h"
#include "shell/MainFormFixture.h"
#include "shell/SharedWindowRoutines.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ModalDialogs.h"

namespace {

const QString kPagesUnsaved = "Warning: The file is not saved. Save it or not?";

SAMPLE_PARAMS* AddMeasured(TSampleList* list, int key) {
  SAMPLE_PARAMS s;
  s.SeqNo = key;
  s.Measured = 1;
  s.DataList = std::make_shared<SampleDataList>();
  for (int r = 0; r < 2; ++r) {
    TDoubleChannelDataList trace;
    trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(1.0f + r, 2.0f, 3.0f));
    s.DataList->Add(std::move(trace));
  }
  return list->GetItems(list->Add(s));
}

// One reading taken again of `sample`, waiting in the re-measure buffer.
// Two measured standards (1 and 2 in concentration, 10 and 30 in signal) on
// the first `channels` channels, in place of the standards there were.
void TwoMeasuredStandards(Measurement& m, int channels) {
  m.StdList.Clear();
  m.StdDeleteList.Clear();
  for (int i = 0; i < 2; ++i) {
    SAMPLE_PARAMS* standard = AddMeasured(&m.StdList, i + 1);
    m.StdDeleteList.Add(SAMPLE_DOFIT(0));
    for (int c = 0; c < channels; ++c) {
      standard->Conc[c] = 1.0f + i;
      standard->IF[c] = 10.0f + 20.0f * i;
    }
  }
}

void BufferRemeasure(TSampleForm& page, SAMPLE_PARAMS* sample) {
  page.PageRunState().CurrentSample = sample;
  page.PageRunState().RemeasureBuffer = SAMPLE_PARAMS();
  TDoubleChannelDataList trace;
  trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(9.0f, 9.0f, 9.0f));
  page.PageRunState().RemeasureBuffer.DataList->Add(std::move(trace));
}

}  // namespace

class tst_DataFilePages : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }
  // The program's file commands outlive each window: no file named.
  void cleanup() { SetModalRunner({}); }

  // Saved results count as unsaved again after each kind of change, so New
  // asks (Cancel keeps them); unchanged results are dropped without a word.
  void resultChangeAfterSaveMakesNewAsk_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "";
    QTest::newRow("re-measured readings taken over") << "remeasure";
    QTest::newRow("dilution") << "dilute";
    QTest::newRow("recalculation") << "recalculate";
    QTest::newRow("curve file opened") << "curve";
  }
  void resultChangeAfterSaveMakesNewAsk() {
    QFETCH(QString, change);
    MainFormFixture f;
    ScriptedPresenter presenter;
    AddMeasured(&f.GetMeasurement().StdList, 1);
    SAMPLE_PARAMS* sample = AddMeasured(&f.GetMeasurement().UnkList, 2);
    const QString curve = dir_.filePath("pages.afdc");
    if (change == "curve") {
      presenter.QueueSaveFile(curve);
      QVERIFY(f.Window().StandardsFileCommands().SaveCurve());
    }
    presenter.QueueSaveFile(dir_.filePath("pages-" + change));
    QVERIFY(f.Window().SampleFileCommands().SaveDataFile());
    QVERIFY(f.Window().SampleFileCommands().File().Saved());

    if (change == "remeasure") {
      BufferRemeasure(*Parts(f.Window()).SampleForm, sample);
      QVERIFY(Parts(f.Window()).SampleForm->TakeRemeasuredResults(true));
    } else if (change == "dilute") {
      SetModalRunner([](QDialog& dialog) {
        auto* form = qobject_cast<TSampleDiluteForm*>(&dialog);
        if (!form) return int(QDialog::Rejected);
        form->ChangeButtonClick();
        form->DiluteMultipleEdit->setText(QStringLiteral("5"));
        form->OkButtonClick();
        return form->result();
      });
      Parts(f.Window()).SampleForm->DiluteRow(2);
      QCOMPARE(sample->DiluteMultiple, uint16_t(5));
    } else if (change == "recalculate") {
      Parts(f.Window()).ReCalBtn->setEnabled(true);
      Parts(f.Window()).ReCalBtn->trigger();
    } else if (change == "curve") {
      presenter.QueueAnswer(IDNO);  // measured standards: not saved again
      presenter.QueueOpenFile(curve);
      f.Window().StandardsFileCommands().OpenCurveClick();
    }
    QCOMPARE(f.Window().SampleFileCommands().File().Saved(), change.isEmpty());

    presenter.Clear();
    presenter.QueueAnswer(IDCANCEL);
    QCOMPARE(Parts(f.Window()).SampleForm->NewMeasurement(), change.isEmpty());
    QCOMPARE(presenter.Texts(), change.isEmpty() ? QStringList{} : QStringList{kPagesUnsaved});
    QCOMPARE(f.GetMeasurement().UnkList.Count(), change.isEmpty() ? 0 : 1);
  }

  // A data file opened in the window: the setup page shows its method, the
  // result columns its channels, the plots are emptied and span its read
  // time, the standards' curves are cleared, and the sample page forgets
  // the records of the lists it replaced.  New then names no file.
  void openedDataFileIsShownOnThePages() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    AddMeasured(&f.GetMeasurement().UnkList, 1);
    f.GetMethod().ChannelParams.ChannelConfig = 6;
    f.GetMethod().MeasureParams.ReadTime = 12;
    f.GetMethod().MeasureParams.DelayTime = 2.5;
    const QString path = dir_.filePath("shown.afd");
    presenter.QueueSaveFile(path);
    QVERIFY(f.Window().SampleFileCommands().SaveDataFile());

    // Another method on the pages, a live point, a curve and a current row.
    f.GetMethod().ChannelParams.ChannelConfig = 0;
    f.GetMethod().MeasureParams.ReadTime = 20;
    f.GetMethod().MeasureParams.DelayTime = 0;
    Parts(f.Window()).SetupForm->LoadMeasureParams(f.GetMethod().MeasureParams);
    RefreshSampleColumns(f.GetMethod(), &Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->Grid->Model()->columnCount(), 5);
    Parts(f.Window()).SampleForm->AddReading(DOUBLE_CHANNEL_DATA_STRUCT(1, 1, 1));
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(0)->GetSeries(0)->Count(), 1);
    Parts(f.Window()).StdForm->Frame(0)->CurveSeries->AddXY(1, 1);
    Parts(f.Window()).SampleForm->PageRunState().CurrentSample = f.GetMeasurement().UnkList.GetItems(0);
    Parts(f.Window()).SampleForm->PageRunState().LastSample = f.GetMeasurement().UnkList.GetItems(0);

    presenter.QueueOpenFile(path);
    f.Window().SampleFileCommands().OpenClick();
    QCOMPARE(f.Window().SampleFileCommands().File().Head.GetFileName(), path);
    QVERIFY(f.Window().windowTitle().endsWith(" - shown.afd"));
    QCOMPARE(Parts(f.Window()).SetupForm->MeasureSettingsTab().ReadTimeEdit->text(), QStringLiteral("12"));
    QCOMPARE(Parts(f.Window()).SetupForm->MeasureSettingsTab().DelayTimeEdit->text(), QStringLiteral("2.5"));
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->Grid->Model()->columnCount(), 7);
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(0)->GetSeries(0)->Count(), 0);
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(0)->BottomAxis()->Maximum(), 12.0 * 50);
    QCOMPARE(Parts(f.Window()).StdForm->Frame(0)->CurveSeries->Count(), 0);
    QVERIFY(Parts(f.Window()).SampleForm->PageRunState().CurrentSample == nullptr);
    QVERIFY(Parts(f.Window()).SampleForm->PageRunState().LastSample == nullptr);
    QVERIFY(f.Window().SampleFileCommands().File().Saved());

    // New measurement: the next Save asks for a name instead of writing
    // over the file that was opened.
    QVERIFY(Parts(f.Window()).SampleForm->NewMeasurement());
    AddMeasured(&f.GetMeasurement().UnkList, 1);
    QVERIFY(!f.Window().SampleFileCommands().File().Saved());
    presenter.Clear();
    QVERIFY(!f.Window().SampleFileCommands().SaveDataFile());  // no name chosen
    QCOMPARE(presenter.FileRequests().size(), 1);
  }

  // Save As of an opened data file that could not write its new name (a
  // full file system): Exit asks before the results go, and the file that
  // was opened is not written over behind the analyst's back.
  void exitAsksAfterAFailedSaveAs() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    for (int i = 1; i <= 30; ++i) AddMeasured(&f.GetMeasurement().UnkList, i);
    const QString opened = dir_.filePath("opened.afd");
    presenter.QueueSaveFile(opened);
    QVERIFY(f.Window().SampleFileCommands().SaveDataFile());
    presenter.QueueOpenFile(opened);
    f.Window().SampleFileCommands().OpenClick();
    QVERIFY(f.Window().SampleFileCommands().File().Saved());
    QFile before(opened);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray openedBytes = before.readAll();
    before.close();

    presenter.QueueSaveFile(dir_.filePath("elsewhere.afd"));
    rlimit saved{};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = f.Window().SampleFileCommands().SaveAsClick();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!written);

    // Exit: OK, then the unsaved results' question, Cancel keeps the window.
    presenter.Clear();
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDCANCEL);
    QVERIFY(!f.Window().close());
    QCOMPARE(presenter.Texts(), (QStringList{MessageText(27), kPagesUnsaved}));
    QFile after(opened);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), openedBytes);
    QCOMPARE(f.GetMeasurement().UnkList.Count(), 30);
  }

  // The emergency copy that cannot be written (a full file system) shows a
  // mark in the window while the run goes on; the next copy written takes
  // it away.
  void failingEmergencyCopyIsMarked() {
    MainFormFixture f;
    f.Window().show();
    QLabel* mark = f.Window().findChild<QLabel*>(QStringLiteral("EmergencyCopyMark"));
    QVERIFY(mark);
    QVERIFY(!mark->isVisible());
    EmergencyFileWriter& copy = f.Window().SampleEmergencyFile();
    copy.Start(dir_.filePath("QeltoTmp.tmp"));
    AddMeasured(&f.GetMeasurement().UnkList, 1);
    QVERIFY(copy.WriteNow());
    for (int i = 2; i <= 200; ++i) AddMeasured(&f.GetMeasurement().UnkList, i);

    rlimit saved{};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = QFileInfo(dir_.filePath("QeltoTmp.tmp")).size() + 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = copy.WriteNow();
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    QVERIFY(!written);
    QVERIFY(mark->isVisible());
    QVERIFY2(mark->toolTip().contains(dir_.filePath("QeltoTmp.tmp")), qPrintable(mark->toolTip()));

    QVERIFY(copy.WriteNow());
    QVERIFY(!mark->isVisible());
    copy.Stop();
  }

  // A curve file opened in the window: the setup page shows its measurement
  // parameters, the standards count as done, the standards' curves are
  // cleared.
  void openedCurveFileIsShownOnThePages() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    f.GetMeasurement().StdList.Clear();
    f.GetMeasurement().StdDeleteList.Clear();
    AddMeasured(&f.GetMeasurement().StdList, 0);
    f.GetMethod().MeasureParams.StdRepeat = 4;
    const QString path = dir_.filePath("shown.afdc");
    presenter.QueueSaveFile(path);
    QVERIFY(f.Window().StandardsFileCommands().SaveCurve());
    f.GetMeasurement().StdList.Clear();
    f.GetMethod().MeasureParams.StdRepeat = 1;
    Parts(f.Window()).SetupForm->LoadMeasureParams(f.GetMethod().MeasureParams);
    Parts(f.Window()).StdForm->Frame(0)->CurveSeries->AddXY(1, 1);
    Parts(f.Window()).SampleForm->PageRunState().StandardsDone = 0;

    presenter.QueueOpenFile(path);
    f.Window().StandardsFileCommands().OpenCurveClick();
    QCOMPARE(f.GetMeasurement().StdList.Count(), 1);
    QCOMPARE(Parts(f.Window()).SetupForm->MeasureSettingsTab().StdRepeatEdit->text(), QStringLiteral("4"));
    QCOMPARE(Parts(f.Window()).SampleForm->PageRunState().StandardsDone, uint8_t(1));
    QCOMPARE(Parts(f.Window()).StdForm->Frame(0)->CurveSeries->Count(), 0);
  }

  // The sample and standards pages are built when first shown: a data file
  // read before then, with its rows and fitted curves, is on them then.
  void dataFileReadBeforeThePagesAreBuilt() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    TMainForm& w = f.Window();
    Measurement& m = f.GetMeasurement();
    TwoMeasuredStandards(m, 3);
    AddMeasured(&m.UnkList, 3);
    f.GetMethod().ChannelParams.ChannelConfig = 6;  // A, B and C
    FitCalibration(f.GetMethod(), m);
    const QString path = dir_.filePath("unshown.afd");
    presenter.QueueSaveFile(path);
    QVERIFY(w.SampleFileCommands().SaveDataFile());
    QVERIFY(w.NewMeasurement());
    QCOMPARE(m.UnkList.Count(), 0);

    presenter.QueueOpenFile(path);
    w.SampleFileCommands().OpenClick();
    QCOMPARE(m.UnkList.Count(), 1);
    QVERIFY(!Parts(w).SampleForm.Built() && !Parts(w).StdForm.Built());

    w.SelectPage(PageSample);
    TSampleForm* samples = Parts(w).SampleForm.Built();
    QVERIFY(samples);
    const QAbstractItemModel* grid = samples->SampleFrame()->Grid->Model();
    QCOMPARE(grid->columnCount(), 4 + 3);
    QCOMPARE(grid->rowCount(), 1 + m.StdBlankList.Count() + 2 + m.UnkBlankList.Count() + 1);

    w.SelectPage(PageStandards);
    TStdForm* standards = Parts(w).StdForm.Built();
    QVERIFY(standards);
    QCOMPARE(standards->Frame(0)->ListView->topLevelItemCount(), 2);
    QVERIFY(standards->Frame(0)->CurveSeries->Count() >= 2);
  }

  // New without the sample page: refused while a run holds the lists, asked
  // before unsaved results go (Cancel keeps them), and the page is still not
  // built when the lists were emptied.
  void newMeasurementWithoutTheSamplePage() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    TMainForm& w = f.Window();
    Measurement& m = f.GetMeasurement();
    AddMeasured(&m.UnkList, 1);
    emit m.ResultsChanged();
    QVERIFY(!w.SampleFileCommands().File().Saved());

    ++m.RunDepth;
    QVERIFY(!w.NewMeasurement());
    --m.RunDepth;
    QCOMPARE(presenter.Texts(), QStringList{TSampleForm::MeasurementActiveText()});
    presenter.Clear();
    presenter.QueueAnswer(IDCANCEL);
    QVERIFY(!w.NewMeasurement());
    QCOMPARE(presenter.Texts(), QStringList{kPagesUnsaved});
    QCOMPARE(m.UnkList.Count(), 1);

    presenter.Clear();
    presenter.QueueAnswer(IDNO);
    m.Run.StandardsDone = 1;
    QVERIFY(w.NewMeasurement());
    QCOMPARE(presenter.Texts(), QStringList{kPagesUnsaved});
    QCOMPARE(m.UnkList.Count(), 0);
    QCOMPARE(m.Run.StandardsDone, uint8_t(0));
    QCOMPARE(w.SampleFileCommands().File().Head.GetFileName(), QString());
    QVERIFY(!Parts(w).SampleForm.Built() && !Parts(w).StdForm.Built());
  }

  // Curves emptied while the standards page is not built stay empty on it
  // when it is.
  void curvesEmptiedBeforeTheStandardsPageIsBuilt() {
    MainFormFixture f;
    ScriptedPresenter presenter;
    Measurement& m = f.GetMeasurement();
    TwoMeasuredStandards(m, 1);
    FitCalibration(f.GetMethod(), m);
    f.Window().RefreshPagesFromMethod();
    QVERIFY(!Parts(f.Window()).StdForm.Built());
    QCOMPARE(Parts(f.Window()).StdForm->Frame(0)->ListView->topLevelItemCount(), 0);
    QCOMPARE(Parts(f.Window()).StdForm->Frame(0)->CurveSeries->Count(), 0);
  }
};

QTEST_MAIN(tst_DataFilePages)
#include "tst_DataFilePages.moc"
