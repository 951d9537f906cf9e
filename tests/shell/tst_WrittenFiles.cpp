// Every kind of file the workstation writes, written by its own commands and
// writers from the test fixtures (the analyst's method, the data file of
// tests/core/data with its readings and traces, the default settings), and
// compared byte for byte with the copies recorded in tests/fixtures/written/
// fixture/: the method, data, curve and emergency files, the settings file
// as the shutdown writes it, the printed report (PDF) and both exports in
// their three formats.  A change of structure must leave every byte as it
// was; a mismatch names the file and the first differing offset.
//
// ctest runs it on the standing wall clock (support/FixedWallClock.c), so
// the dates stamped into the files are the same in every run.  To record
// the copies again: scripts/record-written (QELTO_RECORD_WRITTEN=1).
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "core/IMainWindowPanels.h"
#include "core/EmergencyFileWriter.h"
#include "core/WorkstationLifecycle.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "report/ResultExport.h"
#include "report/SampleTableExport.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "shell/CurveFileCommands.h"
#include "shell/DataFileCommands.h"
#include "shell/MethodFile.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "support/AnalystMethod.h"
#include "support/FileBytes.h"
#include "support/ScriptedPresenter.h"
#include "support/WrittenFiles.h"
#include "widgets/ApplicationPrinter.h"

namespace {

// One written file: its name in the test's folder and the name of its
// recorded copy under tests/fixtures/written/.
struct WrittenFixtureFile {
  QString written;
  QString recorded;
};

}  // namespace

class tst_WrittenFiles : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString previousFolder_;

 private slots:
  void initTestCase() {
    QVERIFY2(WrittenFiles::WallClockPinned(),
             "the wall clock is not pinned: run through ctest (LD_PRELOAD of libQeltoFixedWallClock.so, "
             "QELTO_FIXED_WALL_CLOCK, TZ=UTC)");
    QVERIFY(dir_.isValid());
    // The headers name the files as the save dialog answered: relative
    // names, written to the current folder, so no temporary path gets in.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    SetProgramFolder(dir_.path());
    // Before the program's printer is first asked for.
    qputenv("QELTO_PRINT_PDF", dir_.filePath(QStringLiteral("report.pdf")).toLocal8Bit());
  }
  void cleanupTestCase() {
    SetProgramFolder(QString());
    QDir::setCurrent(previousFolder_);
  }

  void sameBytesAsRecorded() {
    QVERIFY(QFile::copy(QStringLiteral(QELTO_SOURCE_DIR "/tests/core/data/Qelto-default.ini"),
                        dir_.filePath(QStringLiteral("Qelto.ini"))));
    QVERIFY(QFile::copy(QStringLiteral(QELTO_SOURCE_DIR "/tests/core/data/datafile-3.0.0.afd"),
                        dir_.filePath(QStringLiteral("measured.afd"))));
    QVERIFY(WriteMethodFile(dir_.filePath(QStringLiteral("analyst.met")), AnalystMethod()));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ScriptedPresenter presenter;
    Method method;
    Measurement measurement;
    ::Session session;
    QVERIFY(StartWorkstation(method, measurement, session));
    session.CurrentUserInfo.SetName(QStringLiteral("analyst"));
    for (int right = 0; right < 9; ++right) session.CurrentUserInfo.SetRight(right, true);

    // The measurement of the data file, then the analyst's method over it.
    DataFileCommands data(method, measurement, session);
    QVERIFY(data.File().ReadDataFile(dir_.filePath(QStringLiteral("measured.afd"))));
    MethodFile methods(method, measurement, session);
    QVERIFY(methods.LoadMethodFile(QStringLiteral("analyst.met")));
    method.PrintParams.Info_Print = method.PrintParams.Param_Print = method.PrintParams.Curve_Print = 1;
    method.PrintParams.Std_Print = method.PrintParams.Unk_Print = 1;
    method.PrintParams.AData_Print = method.PrintParams.BData_Print = method.PrintParams.CData_Print = 1;
    method.PrintParams.ReportRangeStyle = 0;
    // The rows numbered in list order, as a run numbers them, for the
    // sample table's export (every block).
    int key = 0;
    for (TSampleList* list : {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList,
                              &measurement.UnkList})
      for (int i = 0; i < list->Count(); ++i) list->GetItems(i)->SeqNo = key++;
    measurement.CurrentSampleNo = key - 1;
    for (int kind = 0; kind < 4; ++kind) method.SystemParams.ExportItem[kind] = 1;

    // The commands as the File menu and the pages run them.
    presenter.QueueSaveFile(QStringLiteral("written.met"));
    methods.SaveMethodClick();
    presenter.QueueSaveFile(QStringLiteral("written.afd"));
    QVERIFY(data.SaveAsClick());
    CurveFileCommands curves(method, measurement, session);
    presenter.QueueSaveFile(QStringLiteral("written.afdc"));
    QVERIFY(curves.SaveCurveClick());
    EmergencyFileWriter emergency(measurement, data.File());
    emergency.Start(dir_.filePath(QStringLiteral("QeltoTmp.tmp")));
    QVERIFY(emergency.WriteNow());
    const QByteArray emergencyBytes = ReadAll(dir_.filePath(QStringLiteral("QeltoTmp.tmp")));
    emergency.Stop();

    IMainWindowPanels panels;
    for (ExportFormat format : {ExportFormat::Word, ExportFormat::Excel, ExportFormat::Text}) {
      QVERIFY(ExportResultTable(method, measurement, session, panels, format, QStringLiteral("results")));
      QVERIFY(ExportSampleTable(method, measurement, session, panels, format, QStringLiteral("table")));
    }

    {
      Instrument instrument(method, measurement, session);
      LabDatabaseClient labDatabase;
      TKVReportForm form(instrument, method, measurement, session, labDatabase, panels);
      QPrinter& printer = ApplicationPrinter();
      QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
      QPainter painter;
      QCOMPARE(form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false), 0);
    }
    QVERIFY2(presenter.Messages().isEmpty(), qPrintable(presenter.Texts().join(u'\n')));

    // The shutdown writes the settings.
    EndWorkstation(method, measurement, session);

    const QList<WrittenFixtureFile> files = {
        {QStringLiteral("written.met"), QStringLiteral("fixture/method.met")},
        {QStringLiteral("written.afd"), QStringLiteral("fixture/data.afd")},
        {QStringLiteral("written.afdc"), QStringLiteral("fixture/curve.afdc")},
        {QStringLiteral("QeltoTmp.tmp"), QStringLiteral("fixture/QeltoTmp.tmp")},
        {QStringLiteral("Qelto.ini"), QStringLiteral("fixture/Qelto.ini")},
        {QStringLiteral("report.pdf"), QStringLiteral("fixture/report.pdf")},
        {QStringLiteral("results.odt"), QStringLiteral("fixture/results.odt")},
        {QStringLiteral("results.xlsx"), QStringLiteral("fixture/results.xlsx")},
        {QStringLiteral("results.txt"), QStringLiteral("fixture/results.txt")},
        {QStringLiteral("table.odt"), QStringLiteral("fixture/table.odt")},
        {QStringLiteral("table.xlsx"), QStringLiteral("fixture/table.xlsx")},
        {QStringLiteral("table.txt"), QStringLiteral("fixture/table.txt")},
    };
    QStringList faults;
    for (const WrittenFixtureFile& file : files) {
      const QString path = dir_.filePath(file.written);
      const QByteArray bytes = file.written == QLatin1String("QeltoTmp.tmp") ? emergencyBytes : ReadAll(path);
      if (bytes.isEmpty()) {
        faults << QStringLiteral("%1 was not written").arg(path);
        continue;
      }
      const QString fault = WrittenFiles::Compare(file.recorded, bytes, path);
      if (!fault.isEmpty()) faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    if (WrittenFiles::Recording()) QSKIP("recorded copies written");
  }
};

QTEST_MAIN(tst_WrittenFiles)
#include "tst_WrittenFiles.moc"
