// Every way the measured rows can be emptied or replaced, each over a
// measured run with its emergency copy: the rows, their channels and the
// copy stay unless the analyst answered a question that drops them on that
// very path.  Every edit that can take single rows or readings away runs
// over measured standards, blanks and samples: every standard saved keeps
// its own readings, and no reading goes before the analyst's Yes.  The
// list of paths is kept in docs/developing.md ("Paths that empty the
// measured rows"); a new path gets a row here.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QStringLiteral>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QPushButton>

#include "core/Calibration.h"
#include "core/CurveFile.h"
#include "core/DataFile.h"
#include "core/EmergencyFileWriter.h"
#include "core/MeasurementActive.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/RepeatReadings.h"
#include "core/SampleRecords.h"
#include "core/StdListKeeper.h"
#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "setup/SetTubeQuestion.h"
#include "setup/StdGridModel.h"
#include "setup/TSetupForm.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSetupStandardsTab.h"
#include "stationwidgets/TSampleBlankForm.h"
#include "shell/DataFileCommands.h"
#include "shell/MainFormFixture.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "support/ReplyFloor.h"
#include "support/ScriptedPresenter.h"
#include "support/SimInstrument.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr double kRowPathScale = 0.05;

// The switch in measuredRowsStayUnlessDropped has one case for each value, so a new path needs an
// enumerator, a case there and at least one row in the _data function.
enum class RowPath {
  Connect,
  Reconnect,
  CommPort,
  New,
  Open,
  OpenUrgency,
  LoadMethod,
  LampChange,
  RealTime,
  Exit,
};

// One measured carrier blank and one measured standard.
void MeasuredRun(Measurement& m) {
  // Reuses the first standard if the list already has one, so the run sits on the method's own
  // standard. RunKept looks at exactly these two entries, so a change to what is set here must be
  // repeated there.
  SAMPLE_PARAMS blank;
  blank.Measured = 1;
  m.StdBlankList.Add(blank);
  if (m.StdList.Count() == 0) m.StdList.Add(SAMPLE_PARAMS());
  m.StdList.GetItems(0)->Measured = 1;
  m.StdList.GetItems(0)->IF[0] = 12.5f;
}

// Exactly one blank is required, so a path that adds a second one fails as well. The exact float
// comparison is sound because 12.5 has an exact binary form.
bool RunKept(const Measurement& m) {
  return m.StdBlankList.Count() == 1 && m.StdBlankList.GetItems(0)->Measured && m.StdList.Count() > 0 &&
         m.StdList.GetItems(0)->Measured && m.StdList.GetItems(0)->IF[0] == 12.5f;
}

// Edits of single standards, sample blanks and readings.
enum class ReadingPath {
  // The four grid values run commands of the setup page's standards grid. The others go through
  // the standards page, the blank dialog, the repeat list and the Open command.
  GridDelete,
  GridInsert,
  GridDefault,
  GridDeleteAll,
  StdPageDeleteThenApply,
  BlankDialog,
  RepeatDelete,
  RepeatDeleteDuringRun,
  OpenCurveSaveCancelled,
};

// With ReadingFor these give 5, 25, 45 and 85, all exact in float. Every standard has a different
// reading, so a reading that moved to a neighbour shows at once.
constexpr float kStdConcs[] = {0, 1, 2, 4};
constexpr int kReadingsPerRow = 2;
// One carrier blank, four standards, two sample blanks and two samples, each read twice: (1 + 4 +
// 2 + 2) * 2 = 18. The expected counts are written as this total less what a path may remove.
constexpr int kRunReadings = (1 + 4 + 2 + 2) * kReadingsPerRow;

// A standard's readings tell its concentration.
float ReadingFor(float conc) { return 20.0f * conc + 5.0f; }

// Sets the mean, the single readings and one trace per repeat to the same value on three channels.
// The trace list is made anew on each call, so one built earlier for the same entry is not
// appended to.
void GiveReadings(SAMPLE_PARAMS& s, float value) {
  s.Measured = 1;
  s.DataList = std::make_shared<SampleDataList>();
  for (int c = 0; c < 3; ++c) s.IF[c] = value;
  for (int r = 0; r < kReadingsPerRow; ++r) {
    for (int c = 0; c < 3; ++c) s.Reading[c][r] = value;
    TDoubleChannelDataList trace;
    trace.Add(DOUBLE_CHANNEL_DATA_STRUCT(value, value, value));
    s.DataList->Add(std::move(trace));
  }
}

// A finished run: one carrier blank, the standards 0, 1, 2, 4 (the same on
// every channel), two sample blanks and two samples, all measured twice.
void MeasuredStandardsRun(Method& method, Measurement& m) {
  // Starts from empty lists, so the totals in kRunReadings hold whatever the fixture put there.
  // The concentration list is cleared too, because the standards are built from it below.
  m.ClearSampleLists();
  m.ConcList.Clear();
  SAMPLE_PARAMS carrier;
  carrier.SetNo(QStringLiteral("Blank1"));
  GiveReadings(carrier, 1.0f);
  m.StdBlankList.Add(carrier);
  for (int i = 0; i < 4; ++i) {
    CONC_PARAMS row;
    // Every channel gets the same concentration, which lets ReadSaved check each channel against
    // its own Conc entry with the same formula.
    for (double& c : row.Conc) c = kStdConcs[i];
    row.Cup = static_cast<uint16_t>(i);
    m.ConcList.Add(row);
  }
  // Builds the standards from the four concentration rows. It must come before the readings are
  // given, because the next loop takes StdList entries 0 to 3 without a null check.
  UpdateStdList(method, m);
  for (int i = 0; i < 4; ++i) GiveReadings(*m.StdList.GetItems(i), ReadingFor(kStdConcs[i]));
  // The two blanks read 3 and 4. The blank dialog path removes the second, and the expected
  // question names it as Unk.B2.
  for (int b = 0; b < 2; ++b) {
    SAMPLE_PARAMS blank;
    blank.SetNo(QStringLiteral("Unk.B%1").arg(b + 1));
    GiveReadings(blank, 3.0f + b);
    m.UnkBlankList.Add(blank);
  }
  // The samples read 60 and 80, which lies between the lowest standard at 5 and the highest at 85,
  // so both fall inside the calibrated range.
  for (int k = 0; k < 2; ++k) {
    SAMPLE_PARAMS sample;
    sample.SetNo(QString::number(k));
    sample.SetName(QStringLiteral("Sample%1").arg(k + 1));
    GiveReadings(sample, 60.0f + 20.0f * k);
    m.UnkList.Add(sample);
  }
  // Numbers the entries of all lists first, because the next line reads the last sample's SeqNo to
  // set the current number one past the end of the run.
  RenumberAllSamples(m);
  m.CurrentSampleNo = m.UnkList.GetLast()->SeqNo + 1;
  m.Run.StandardsDone = 1;
  // The fit comes last, when the standards have their readings and the run is marked as having its
  // standards done.
  FitCalibration(method, m);
}

// What a saved data file holds of the run.
struct SavedRun {
  // Stays false when the file can't be read, so a failed load is reported as such and not as a run
  // without standards.
  bool read = false;
  QList<float> standards;  // channel A concentrations in order
  int sampleBlanks = 0;
  int readings = 0;
  QStringList unpaired;  // standards whose readings tell another concentration
};

// Loads the file into a Method and Measurement of its own. The result therefore comes from what
// was written to disk, and not from lists the window still has in memory.
SavedRun ReadSaved(const QString& path) {
  Method method;
  Measurement m;
  DataFile file(method, m);
  SavedRun saved;
  saved.read = file.ReadDataFile(path);
  for (int i = 0; i < m.StdList.Count(); ++i) {
    const SAMPLE_PARAMS& s = *m.StdList.GetItems(i);
    saved.standards << s.Conc[0];
    // A standard that was not measured, such as one just inserted, has no readings to compare and
    // is passed over. If the standard of concentration 4 came back with 45 in place of 85, it
    // would be listed once for each wrong reading on each channel.
    for (int c = 0; c < 3 && s.Measured; ++c)
      for (int r = 0; r < ShownReadingCount(s); ++r)
        if (s.Reading[c][r] != ReadingFor(s.Conc[c])) saved.unpaired << s.GetNo();
  }
  saved.sampleBlanks = m.UnkBlankList.Count();
  // Counts the repeats over all four lists, so a reading lost from a blank or a sample shows up as
  // well. The untouched run gives 18.
  for (const TSampleList* list : {&m.StdBlankList, &m.StdList, &m.UnkBlankList, &m.UnkList})
    for (int i = 0; i < list->Count(); ++i) saved.readings += ShownReadingCount(*list->GetItems(i));
  return saved;
}

}  // namespace

// Lets the test table carry the enum as a column type, for addColumn and QFETCH.
Q_DECLARE_METATYPE(RowPath)
Q_DECLARE_METATYPE(ReadingPath)

class tst_RowClearingPaths : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after every data row, also when a check failed and left the test early, so
  // a dialog runner set by one row can't answer dialogs in the next.
  void cleanup() { SetModalRunner({}); }

  void measuredRowsStayUnlessDropped_data() {
    QTest::addColumn<RowPath>("path");
    // Queued in this order before the path runs, so each value must stand at the place of the
    // question it answers.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("simControl");  // before the path: what the instrument now reports
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("told");  // the channels' difference was shown

    // A connect asks nothing: the No is for a question that would offer to
    // drop the rows (as the unsaved-results question did after a connect).
    const QList<int> no{IDNO};
    QTest::newRow("connect") << RowPath::Connect << no << QString() << false << false;
    // The instrument reports other channels at the second connect: the analyst is told, but the
    // rows and the method's channels stay as they were.
    QTest::newRow("connect, other channels") << RowPath::Connect << no << QStringLiteral("lamp 3:0") << false << true;
    QTest::newRow("reconnect") << RowPath::Reconnect << no << QString() << false << false;
    QTest::newRow("reconnect, other element") << RowPath::Reconnect << no << QStringLiteral("lamp 2:4") << false
                                              << true;
    // The port dialog is cancelled (below): the rows stay whatever the answer.
    QTest::newRow("Comm., No, port dialog cancelled") << RowPath::CommPort << QList<int>{IDNO} << QString() << false
                                                      << false;
    QTest::newRow("Comm., Cancel") << RowPath::CommPort << QList<int>{IDCANCEL} << QString() << false << false;
    // Yes leads to a save, and this row queues no file name for it.
    QTest::newRow("Comm., Yes, save cancelled") << RowPath::CommPort << QList<int>{IDYES} << QString() << false << false;
    QTest::newRow("New, Cancel") << RowPath::New << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("New, OK, Cancel") << RowPath::New << QList<int>{IDOK, IDCANCEL} << QString() << false << false;
    // The analyst confirms the new measurement and declines to save, which is the answer that
    // permits the rows to go. The two rows above stop at the first and the second question.
    QTest::newRow("New, OK, No") << RowPath::New << QList<int>{IDOK, IDNO} << QString() << true << false;
    QTest::newRow("Open, Cancel") << RowPath::Open << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("open urgency, Cancel") << RowPath::OpenUrgency << QList<int>{IDCANCEL} << QString() << false
                                          << false;
    QTest::newRow("loading method, Cancel") << RowPath::LoadMethod << QList<int>{IDCANCEL} << QString() << false
                                            << false;
    // This row and the next differ only in the last answer: Cancel keeps the rows, No drops them.
    // The channel difference message is expected in neither.
    QTest::newRow("lamp change, Cancel") << RowPath::LampChange << QList<int>{IDOK, IDYES, IDCANCEL}
                                         << QStringLiteral("lamp 3:0") << false << false;
    QTest::newRow("lamp change, No") << RowPath::LampChange << QList<int>{IDOK, IDYES, IDNO}
                                     << QStringLiteral("lamp 3:0") << true << false;
    QTest::newRow("real time, Cancel") << RowPath::RealTime << QList<int>{IDNO, IDCANCEL} << QString() << false
                                       << false;
    QTest::newRow("exit, Cancel") << RowPath::Exit << QList<int>{IDCANCEL} << QString() << false << false;
    QTest::newRow("exit, OK, Cancel") << RowPath::Exit << QList<int>{IDOK, IDCANCEL} << QString() << false << false;
  }
  void measuredRowsStayUnlessDropped() {
    QFETCH(RowPath, path);
    QFETCH(QList<int>, answers);
    QFETCH(QString, simControl);
    QFETCH(bool, dropped);
    QFETCH(bool, told);
    // Every command of these paths is answered: a reply a crowded machine
    // delivers late is still awaited, so a connect never fails on load (and
    // SimInstrument keeps the watchdog quiet on its silent simulator).
    const ReplyFloor patient(10000);

    // Declared before the fixture and so destroyed after it, which keeps the scripted answers in
    // place while the window is torn down.
    ScriptedPresenter presenter;
    MainFormFixture f;
    TMainForm& window = f.Window();
    // Stopped so that the timer does not run in between the steps of the test.
    Parts(window).TestTimer->stop();
    Method& method = f.GetMethod();
    Measurement& measurement = f.GetMeasurement();
    SimInstrument sim(kRowPathScale, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &f.GetInstrument());
    QVERIFY(sim.Start());
    method.SystemParams.Port = QStringLiteral("COM3");
    // The run's channels are the instrument's, found at a connect before
    // anything was measured.
    QVERIFY(ConnectInstrument(f.GetInstrument(), method, measurement, true));
    // A copy by value, since the method's channels may be changed by the path and are compared
    // with this afterwards.
    const CHANNEL_PARAMS runChannels = method.ChannelParams;
    Parts(window).SampleBtn->trigger();
    QVERIFY(Parts(window).SampleForm);

    // The rows are put in only after the first connect, so that connect had no measured rows to
    // protect and its channels became the run's.
    MeasuredRun(measurement);
    EmergencyFileWriter& copy = window.SampleEmergencyFile();
    const QString copyPath = f.Folder() + QStringLiteral("/QeltoTmp.tmp");
    copy.Start(copyPath);
    // Written at once and checked, so that the file's presence or absence after the path says
    // something about the path.
    QVERIFY(copy.WriteNow());
    QVERIFY(QFile::exists(copyPath));
    // Forgets what the setup showed, so the texts checked below come from the path alone.
    presenter.Clear();

    // Changed after the first connect, so what the instrument reports from now on differs from the
    // channels the run was measured with.
    if (!simControl.isEmpty()) QVERIFY(sim.Control(simControl));
    for (int answer : answers) presenter.QueueAnswer(answer);
    // Dialogs the paths open are closed at once (the port dialog).
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });

    // The commands as the analyst finds them on a connected window.
    measurement.LampChannelMask = 7;
    // Enables the action first, because trigger() does nothing on a disabled QAction and the row
    // would then pass without having run its path. A failed check in here leaves only the lambda,
    // not the test.
    const auto press = [](QAction* action) {
      QVERIFY(action);
      action->setEnabled(true);
      action->trigger();
    };
    switch (path) {
      case RowPath::Connect:
        QVERIFY(ConnectInstrument(f.GetInstrument(), method, measurement, true));
        break;
      case RowPath::Reconnect:
        QVERIFY(ReconnectInstrument(f.GetInstrument(), method, measurement, true));
        break;
      case RowPath::CommPort:
        press(Parts(window).CommBtn);
        break;
      case RowPath::New:
        press(Parts(window).NewBtn);
        break;
      case RowPath::Open:
        press(Parts(window).OpenBtn);
        break;
      case RowPath::OpenUrgency:
        press(window.findChild<QAction*>(QStringLiteral("OpenUrgItem")));
        break;
      // Saves the window's own method first, so there is a valid file to load. The row's Cancel is
      // meant for the question the loading asks, so the save must not use up an answer.
      case RowPath::LoadMethod: {
        const QString methodPath = f.Folder() + QStringLiteral("/run.met");
        presenter.QueueSaveFile(methodPath);
        press(window.findChild<QAction*>(QStringLiteral("SaveMethodItem")));
        QVERIFY(QFile::exists(methodPath));
        presenter.QueueOpenFile(methodPath);
        press(window.findChild<QAction*>(QStringLiteral("OpenMethodItem")));
        break;
      }
      case RowPath::LampChange:
        // The button is pressed twice, and the row's three answers serve both presses together.
        press(Parts(window).TurnLampBtn);
        press(Parts(window).TurnLampBtn);
        break;
      case RowPath::RealTime:
        press(window.findChild<QAction*>(QStringLiteral("RealTimeItem")));
        break;
      case RowPath::Exit:
        // close() returns false when the window refuses to close. Both exit rows end with Cancel,
        // so the window must still be open.
        QVERIFY(!window.close());
        break;
    }

    const QStringList shown = presenter.Texts();
    // Checked both ways: rows that expect no message fail if it appears.
    QCOMPARE(!shown.filter(QStringLiteral("now reports the channels")).isEmpty(), told);
    // A connect asks nothing, the port change its one question.
    if (path == RowPath::Connect || path == RowPath::Reconnect || path == RowPath::CommPort)
      QVERIFY2(shown.filter(MessageText(28)).isEmpty(), qPrintable(shown.join(u'\n')));
    if (dropped) {
      QCOMPARE(measurement.StdBlankList.Count(), 0);
      // The file may go a little after the rows, so this waits with the event loop running instead
      // of looking once.
      QTRY_VERIFY(!QFile::exists(copyPath));
    } else {
      QVERIFY2(RunKept(measurement), qPrintable(shown.join(u'\n')));
      // Holds even where the instrument now reports other channels: the kept rows belong to the
      // channels they were measured with.
      QCOMPARE(method.ChannelParams, runChannels);
      // Gives a removal that was only posted the chance to run, so the check below does not pass
      // too early.
      QCoreApplication::processEvents();
      QVERIFY(QFile::exists(copyPath));
      // The copy still holds the rows: rewritten now, it is as large.
      const qint64 before = QFileInfo(copyPath).size();
      QVERIFY(copy.WriteNow());
      QCOMPARE(QFileInfo(copyPath).size(), before);
    }
    copy.Stop();
    sim.Shutdown();
  }

  void standardsKeepTheirReadings_data() {
    QTest::addColumn<ReadingPath>("path");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<float>>("standards");  // saved, in order (channel A)
    QTest::addColumn<int>("sampleBlanks");
    QTest::addColumn<int>("readings");
    QTest::addColumn<QString>("asked");  // the first box shown ("" none)

    // The untouched outcome, shared by the rows answered No: same standards, two sample blanks, 18
    // readings.
    const QList<float> run{0, 1, 2, 4};
    const int all = kRunReadings;
    const int row = kReadingsPerRow;
    QTest::newRow("grid Delete, No") << ReadingPath::GridDelete << QList<int>{IDNO} << run << 2 << all
                                     << QStringLiteral("standards Std.2 ");
    // The standard of concentration 2 goes with its two readings, leaving 18 - 2 = 16. The
    // standard of concentration 4 moves up one place and must bring its own 85 along.
    QTest::newRow("grid Delete, Yes") << ReadingPath::GridDelete << QList<int>{IDYES} << QList<float>{0, 1, 4} << 2
                                      << all - row << QStringLiteral("standards Std.2 ");
    // The new standard enters at index 2 with concentration 0 and no readings. Nothing is lost, so
    // the total stays 18 and no question may appear.
    QTest::newRow("grid Insert") << ReadingPath::GridInsert << QList<int>{} << QList<float>{0, 1, 0, 2, 4} << 2
                                 << all << QString();
    QTest::newRow("grid Default, No") << ReadingPath::GridDefault << QList<int>{IDNO} << run << 2 << all
                                      << QStringLiteral("Std.0, Std.1, Std.2, Std.3");
    // The default standards begin with the same 0, 1, 2, 4, yet all four old ones lose their
    // readings: 18 - 4 * 2 = 10. That is why the question names every one of them.
    QTest::newRow("grid Default, Yes") << ReadingPath::GridDefault << QList<int>{IDYES}
                                       << QList<float>{0, 1, 2, 4, 8, 10} << 2 << all - 4 * row
                                       << QStringLiteral("Std.0, Std.1, Std.2, Std.3");
    QTest::newRow("grid Delete all, No") << ReadingPath::GridDeleteAll << QList<int>{IDNO} << run << 2 << all
                                         << QStringLiteral("Std.1, Std.2, Std.3");
    // The first standard stays with its readings, so the question names only the other three and
    // 18 - 3 * 2 = 12 readings remain.
    QTest::newRow("grid Delete all, Yes") << ReadingPath::GridDeleteAll << QList<int>{IDYES} << QList<float>{0} << 2
                                          << all - 3 * row << QStringLiteral("Std.1, Std.2, Std.3");
    // The Apply question is answered No: the standards follow the method all
    // the same.
    QTest::newRow("standards page Delete, No, Apply") << ReadingPath::StdPageDeleteThenApply
                                                      << QList<int>{IDNO, IDNO} << run << 2 << all
                                                      << QStringLiteral("standards Std.2 ");
    QTest::newRow("standards page Delete, Yes, Apply") << ReadingPath::StdPageDeleteThenApply
                                                       << QList<int>{IDYES, IDNO} << QList<float>{0, 1, 4} << 2
                                                       << all - row << QStringLiteral("standards Std.2 ");
    QTest::newRow("blank dialog, first kept, No") << ReadingPath::BlankDialog << QList<int>{IDNO} << run << 2 << all
                                                  << QStringLiteral("sample blanks Unk.B2 ");
    QTest::newRow("blank dialog, first kept, Yes") << ReadingPath::BlankDialog << QList<int>{IDYES} << run << 1
                                                   << all - row << QStringLiteral("sample blanks Unk.B2 ");
    QTest::newRow("repeat list Delete, No") << ReadingPath::RepeatDelete << QList<int>{IDNO} << run << 2 << all
                                            << QStringLiteral("Reading 1 of Std.2");
    // A single repeat goes, so the count drops by one to 17 while its standard stays in the list.
    QTest::newRow("repeat list Delete, Yes") << ReadingPath::RepeatDelete << QList<int>{IDYES} << run << 2 << all - 1
                                             << QStringLiteral("Reading 1 of Std.2");
    // The queued Yes must have no effect: the first box is the notice that a measurement is
    // active, and all 18 readings stay.
    QTest::newRow("repeat list Delete during a run") << ReadingPath::RepeatDeleteDuringRun << QList<int>{IDYES} << run
                                                     << 2 << all << MeasurementActiveText();
    QTest::newRow("Open curve, Yes, save cancelled") << ReadingPath::OpenCurveSaveCancelled << QList<int>{IDYES} << run
                                                     << 2 << all << MessageText(234);
  }
  void standardsKeepTheirReadings() {
    QFETCH(ReadingPath, path);
    QFETCH(QList<int>, answers);
    QFETCH(QList<float>, standards);
    QFETCH(int, sampleBlanks);
    QFETCH(int, readings);
    QFETCH(QString, asked);

    ScriptedPresenter presenter;
    MainFormFixture f;
    TMainForm& window = f.Window();
    Parts(window).TestTimer->stop();
    Method& method = f.GetMethod();
    Measurement& measurement = f.GetMeasurement();
    MeasuredStandardsRun(method, measurement);
    // A curve file of other standards, for Open curve.
    const QString curvePath = f.Folder() + QStringLiteral("/other.afdc");
    {
      // Two standards reading 999, unlike anything in the run. If this curve replaced the rows,
      // the saved concentrations and readings would no longer match.
      Measurement other;
      SAMPLE_PARAMS s;
      GiveReadings(s, 999.0f);
      other.StdList.Add(s);
      other.StdList.Add(s);
      CurveFile curves(method, other);
      FILE_HEAD head;
      head.SetFileName(curvePath);
      QVERIFY(curves.WriteCurveFile(head));
    }
    // The setup, standards and sample pages are all opened before the path runs, so each edit
    // happens while the other pages already show the run.
    Parts(window).SetupBtn->trigger();
    TSetupForm* setup = Parts(window).SetupForm;
    QVERIFY(setup);
    Parts(window).StdBtn->trigger();
    QVERIFY(Parts(window).StdForm);
    Parts(window).SampleBtn->trigger();
    QVERIFY(Parts(window).SampleForm);
    presenter.Clear();
    for (int answer : answers) presenter.QueueAnswer(answer);
    // Answers the tube question with a confirmed position, whatever it is asked for, so a path
    // that needs a tube can go on without a dialog.
    SetTubeAnswer tube;
    tube.Confirmed = true;
    tube.Position = 9;
    SetSetTubeAsker([tube](int, int) { return tube; });

    TSetupStandardsTab& grid = setup->StandardsTab();
    // Acts as the analyst's right click: shows the setup page, selects the standard's row,
    // prepares the menu and then triggers the command. The visibility check matters because
    // trigger() also works on a hidden action. Index 2 is the standard of concentration 2, named
    // Std.2 in the questions.
    const auto gridCommand = [&](QAction* command, int standard) {
      Parts(window).SetupBtn->trigger();
      grid.StdModel->Repaint();
      grid.StdGrid->setCurrentIndex(grid.StdModel->index(StdGridModel::kFirstStandardRow + standard, 4));
      grid.ChangeStdPopupMenuPopup();
      QVERIFY(command->isVisible());
      command->trigger();
    };
    switch (path) {
      case ReadingPath::GridDelete:
        gridCommand(grid.DeleteStdMenuItem, 2);
        break;
      case ReadingPath::GridInsert:
        gridCommand(grid.InsertStdMenuItem, 2);
        break;
      case ReadingPath::GridDefault:
        gridCommand(grid.DefaultMenuItem, 2);
        break;
      case ReadingPath::GridDeleteAll:
        gridCommand(grid.ClearStdMenuItem, 2);
        break;
      case ReadingPath::StdPageDeleteThenApply: {
        Parts(window).StdBtn->trigger();
        TStdFrameForm* frame = Parts(window).StdForm->Frame(0);
        // Waits for the list to fill, since the item at index 2 is taken from it right after.
        QTRY_COMPARE(frame->ListView->topLevelItemCount(), 4);
        frame->ListView->setCurrentItem(frame->ListView->topLevelItem(2));
        frame->StdSampleDoFitPopupMenuPopup();
        QVERIFY(frame->DeleteItem->isEnabled());
        frame->DeleteItem->trigger();
        Parts(window).SetupBtn->trigger();
        // Applies the setup after the deletion on the other page. A setup page still holding the
        // old standards would bring the deleted one back here, or shift the readings.
        setup->MeasureButton->click();
        break;
      }
      case ReadingPath::BlankDialog:
        Parts(window).SetupBtn->trigger();
        // Replaces the runner for this path: it unticks the second blank and applies, leaving the
        // first as it was. Any other dialog is rejected. cleanup() removes the runner.
        SetModalRunner([](QDialog& dialog) {
          auto* blanks = qobject_cast<TSampleBlankForm*>(&dialog);
          if (!blanks) return int(QDialog::Rejected);
          blanks->SetTicked(1, false);
          blanks->ApplyBtn->click();
          return dialog.result();
        });
        setup->SamplesTab().SetBlankButton->click();
        break;
      case ReadingPath::RepeatDelete:
      case ReadingPath::RepeatDeleteDuringRun: {
        TSampleFrameForm* results = Parts(window).SampleForm->SampleFrame();
        // Selects the result row of the standard at index 2, found through its sequence number.
        // The count below confirms that the repeat list has followed the selection.
        results->SetCurrentCell(1, measurement.StdList.GetItems(2)->SeqNo + 1);
        QCOMPARE(results->RepeatList->topLevelItemCount(), kReadingsPerRow);
        results->RepeatList->setCurrentItem(results->RepeatList->topLevelItem(0));
        // The flag is up only while Delete is triggered and is lowered again before the run is
        // saved.
        if (path == ReadingPath::RepeatDeleteDuringRun) measurement.Measuring = 1;
        results->DelItem->trigger();
        measurement.Measuring = 0;
        break;
      }
      case ReadingPath::OpenCurveSaveCancelled:
        Parts(window).StdBtn->trigger();
        // The curve file is ready to be opened, but no name is queued for the save that the Yes
        // leads to, so the opening must stop there.
        presenter.QueueOpenFile(curvePath);
        Parts(window).OpenBtn->setEnabled(true);
        Parts(window).OpenBtn->trigger();
        break;
    }
    SetSetTubeAsker({});
    // Taken before the save below, whose own messages would otherwise mix with those of the path.
    const QList<ScriptedPresenter::Shown> shown = presenter.Messages();

    Parts(window).SampleBtn->trigger();
    const QString savedPath = f.Folder() + QStringLiteral("/kept.afd");
    // Saves through the window's own command, so the check covers what the analyst would find in
    // the file after the edit.
    presenter.QueueSaveFile(savedPath);
    Parts(window).SaveBtn->setEnabled(true);
    Parts(window).SaveBtn->trigger();
    const SavedRun saved = ReadSaved(savedPath);
    QVERIFY(saved.read);
    QVERIFY2(saved.unpaired.isEmpty(), qPrintable(saved.unpaired.join(u' ')));
    QCOMPARE(saved.standards, standards);
    QCOMPARE(saved.sampleBlanks, sampleBlanks);
    QCOMPARE(saved.readings, readings);
    // The question came first; a reading went only after its Yes.
    if (asked.isEmpty()) {
      QVERIFY(shown.isEmpty());
    } else {
      QVERIFY(!shown.isEmpty());
      QVERIFY2(shown.first().text.contains(asked), qPrintable(shown.first().text));
    }
    // Each row that expects fewer than 18 readings also names a question, so shown is known to
    // hold an entry here.
    if (readings < kRunReadings) QCOMPARE(shown.first().answer, int(IDYES));
  }

  // Channels a connect held back over measured rows: Start and Auto measure
  // nothing into the kept rows, and a new measurement that goes ahead takes
  // them.
  void heldBackChannelsTakenByNew() {
    const ReplyFloor patient(10000);
    ScriptedPresenter presenter;
    MainFormFixture f;
    Parts(f.Window()).TestTimer->stop();
    Method& method = f.GetMethod();
    SimInstrument sim(kRowPathScale, {QStringLiteral("--no-stream")}, SimInstrument::Connected, &f.GetInstrument());
    QVERIFY(sim.Start());
    method.SystemParams.Port = QStringLiteral("COM3");
    QVERIFY(ConnectInstrument(f.GetInstrument(), method, f.GetMeasurement(), true));
    // The first connect finds configuration 6. The simulator is then told to report something
    // else, which would be configuration 3.
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 6);
    MeasuredRun(f.GetMeasurement());
    QVERIFY(sim.Control(QStringLiteral("lamp 3:0")));
    // The reconnect succeeds, yet both the method and the instrument's status still say 6: the new
    // channels wait because measured rows exist.
    QVERIFY(ReconnectInstrument(f.GetInstrument(), method, f.GetMeasurement(), true));
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 6);
    QCOMPARE(f.GetInstrument().Status().DetectedChannelMode.load(), 6);
    // Nothing more is measured into the kept rows meanwhile.
    f.GetMeasurement().LampChannelMask = 7;
    Parts(f.Window()).SampleBtn->trigger();
    presenter.Clear();
    Parts(f.Window()).PageCommands->StartItemClick();
    Parts(f.Window()).PageCommands->AutoStartBtnClick();
    // One message for each of the two commands, so both Start and Auto were refused, and the
    // Measuring flag confirms that neither began.
    QCOMPARE(presenter.Texts().filter(QStringLiteral("reports other channels than the measured rows")).size(), 2);
    QCOMPARE(int(f.GetMeasurement().Measuring.load()), 0);

    presenter.QueueAnswer(IDNO);
    QVERIFY(f.Window().NewMeasurement());
    // With the old rows given up, the waiting configuration 3 reaches the method and the status
    // together, and nothing is held back any more.
    QCOMPARE(int(method.ChannelParams.ChannelConfig), 3);
    QCOMPARE(f.GetInstrument().Status().DetectedChannelMode.load(), 3);
    QVERIFY(!f.GetInstrument().ReportedChannelsHeldBack());
    sim.Shutdown();
  }
};

QTEST_MAIN(tst_RowClearingPaths)
#include "tst_RowClearingPaths.moc"
