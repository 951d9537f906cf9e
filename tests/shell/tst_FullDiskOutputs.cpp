// Every print to a file and every export, onto a file system that takes no
// more than a few hundred bytes of a file (a size limit, which holds for root
// too): each says so in an error box that names the file and the system's
// reason, writes a run-log line, claims nothing in the operation log and
// leaves no file behind, not even an empty one.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/SampleRecords.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "measure/FakeSamplePageHost.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TSampleSinglePrintForm.h"
#include "measure/TSamplePrintFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdPrintFrameForm.h"
#include "platform/LabDatabaseClient.h"
#include "report/ResultExport.h"
#include "report/SampleTableExport.h"
#include "report/TKVReportForm.h"
#include "report/TKVReportPrintFrameForm.h"
#include "support/FreshState.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

namespace {

// Bytes a file may grow to while an output runs.
constexpr rlim_t kFullDiskBytes = 600;

// The pages an output runs from, over one measurement with enough measured
// rows that every output is larger than the limit.
struct OutputPages {
  explicit OutputPages(FreshState& state) : s(state) {}
  FreshState& s;
  IMainWindowPanels panels;
  FakeSamplePageHost host;
  LabDatabaseClient labDatabase;
};

using OutputRun = std::function<void(OutputPages&, ScriptedPresenter&, const QString& file)>;

// Accepts the print dialogs (with their options frames), refuses others.
void AcceptPrintDialogs() {
  SetModalRunner([](QDialog& dialog) {
    return dialog.findChild<TSamplePrintFrameForm*>() || dialog.findChild<TStdPrintFrameForm*>() ||
                   dialog.findChild<TKVReportPrintFrameForm*>() || dialog.findChild<TSampleSinglePrintForm*>()
               ? int(QDialog::Accepted)
               : int(QDialog::Rejected);
  });
}

// A file named after `file` with the extension of the filter chosen.
OutputRun ResultExportRun(int filter) {
  return [filter](OutputPages& p, ScriptedPresenter& presenter, const QString& file) {
    presenter.QueueSaveFile(file, filter);
    ExportResultCommand(p.s.method, p.s.measurement, p.s.session, p.panels);
  };
}

OutputRun SampleExportRun(int filter) {
  return [filter](OutputPages& p, ScriptedPresenter& presenter, const QString& file) {
    presenter.QueueSaveFile(file, filter);
    ExportSampleTableCommand(p.s.method, p.s.measurement, p.s.session, p.panels);
  };
}

// Prints go to the program's PDF printer, aimed at `file`.
OutputRun PrintRun(std::function<void(OutputPages&, ScriptedPresenter&)> print) {
  return [print](OutputPages& p, ScriptedPresenter& presenter, const QString& file) {
    ApplicationPrinter().setOutputFileName(file);
    AcceptPrintDialogs();
    print(p, presenter);
    SetModalRunner({});
  };
}

}  // namespace

Q_DECLARE_METATYPE(OutputRun)

class tst_FullDiskOutputs : public QObject {
  Q_OBJECT

  QTemporaryDir base_;

 private slots:
  void initTestCase() {
    QVERIFY(base_.isValid());
    // Before the program's printer is first asked for.
    qputenv("QELTO_PRINT_PDF", base_.filePath(QStringLiteral("unused.pdf")).toLocal8Bit());
  }

  void failedOutputSaysSoAndLeavesNothing_data() {
    QTest::addColumn<OutputRun>("run");
    QTest::addColumn<QString>("name");     // as chosen
    QTest::addColumn<QString>("written");  // the file the output writes

    QTest::newRow("report print") << PrintRun([](OutputPages& p, ScriptedPresenter&) {
      Instrument instrument(p.s.method, p.s.measurement, p.s.session);
      TKVReportForm form(instrument, p.s.method, p.s.measurement, p.s.session, p.labDatabase, p.panels);
      form.PrintReport();
    }) << "report.pdf" << "report.pdf";
    QTest::newRow("sample page print") << PrintRun([](OutputPages& p, ScriptedPresenter&) {
      Instrument instrument(p.s.method, p.s.measurement, p.s.session);
      TSampleForm page(instrument, p.s.method, p.s.measurement, p.s.session, p.panels, p.host);
      page.PrintClick();
    }) << "samples.pdf" << "samples.pdf";
    QTest::newRow("sample frame print") << PrintRun([](OutputPages& p, ScriptedPresenter&) {
      Instrument instrument(p.s.method, p.s.measurement, p.s.session);
      TSampleForm page(instrument, p.s.method, p.s.measurement, p.s.session, p.panels, p.host);
      page.SampleFrame()->PrintItemClick();
    }) << "frame.pdf" << "frame.pdf";
    QTest::newRow("standards page print") << PrintRun([](OutputPages& p, ScriptedPresenter&) {
      TStdForm page(p.s.method, p.s.measurement, p.s.session, p.panels, nullptr);
      page.PrintCurves();
    }) << "curves.pdf" << "curves.pdf";
    QTest::newRow("plot print") << PrintRun([](OutputPages& p, ScriptedPresenter& presenter) {
      Instrument instrument(p.s.method, p.s.measurement, p.s.session);
      TPlotFrameForm frame(instrument, p.s.method, p.s.measurement, p.s.session, 0, nullptr);
      frame.resize(400, 300);
      presenter.QueuePrint(true);
      frame.PrintItemClick();
    }) << "plot.pdf" << "plot.pdf";
    QTest::newRow("plot picture") << OutputRun([](OutputPages& p, ScriptedPresenter& presenter, const QString& file) {
      Instrument instrument(p.s.method, p.s.measurement, p.s.session);
      TPlotFrameForm frame(instrument, p.s.method, p.s.measurement, p.s.session, 0, nullptr);
      frame.resize(400, 300);
      presenter.QueueSaveFile(file);
      frame.SaveItemClick();
    }) << "plot.bmp" << "plot.bmp";
    QTest::newRow("result export, word") << ResultExportRun(1) << "results" << "results.odt";
    QTest::newRow("result export, excel") << ResultExportRun(2) << "results" << "results.xlsx";
    QTest::newRow("result export, text") << ResultExportRun(3) << "results" << "results.txt";
    QTest::newRow("sample table export, word") << SampleExportRun(1) << "table" << "table.odt";
    QTest::newRow("sample table export, excel") << SampleExportRun(2) << "table" << "table.xlsx";
    QTest::newRow("sample table export, text") << SampleExportRun(3) << "table" << "table.txt";
  }
  void failedOutputSaysSoAndLeavesNothing() {
    QFETCH(OutputRun, run);
    QFETCH(QString, name);
    QFETCH(QString, written);

    // The run log goes to the current folder; the output to its own.
    QTemporaryDir folder(base_.filePath(QStringLiteral("case-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QString out = folder.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));

    FreshState state;
    SampleListsBuilder lists(state.method, state.measurement);
    lists.Channels(0, 2);
    for (int i = 0; i < 40; ++i)
      lists.Unknown(QString::number(i), QStringLiteral("Sample %1").arg(i)).Measured({100.0f + i, 0, 0}, {0.5f, 0, 0});
    RenumberAllSamples(state.measurement);
    state.measurement.CurrentSampleNo = 39;
    state.method.PrintParams.Unk_Print = state.method.PrintParams.AData_Print = 1;
    state.method.PrintParams.ReportRangeStyle = 0;
    for (int i = 0; i < 5; ++i) state.method.PrintParams.TableItem[i] = 1;
    for (int i = 0; i < 3; ++i) state.method.PrintParams.StdItem[i] = 1;
    for (int i = 0; i < 4; ++i) state.method.SystemParams.ExportItem[i] = 1;
    for (int right = 0; right < 9; ++right) state.session.CurrentUserInfo.SetRight(right, true);
    OutputPages pages(state);
    ScriptedPresenter presenter;
    QStringList logged;
    SetOperationLogSink([&logged](const QString& text) {
      logged << text;
      return QString();
    });

    const QString file = out + u'/' + written;
    {
      rlimit saved{};
      QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
      const auto previous = std::signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      small.rlim_cur = kFullDiskBytes;
      QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
      run(pages, presenter, out + u'/' + name);
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
    }
    SetOperationLogSink({});
    const QString runLog = QString::fromLocal8Bit([&] {
      QFile log(folder.filePath(QString::fromLatin1(RunLogFileNames[0])));
      return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }());
    QDir::setCurrent(previousFolder);

    // One error box: the file and the system's reason.
    const QString shown = presenter.Texts().join(u'\n');
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY2(shown.contains(QDir::toNativeSeparators(file)), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("File too large")), qPrintable(shown));
    // A run-log line names it; the operation log claims nothing.
    QVERIFY2(runLog.contains(file), qPrintable(runLog));
    QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));
    // Nothing is left: no file, no empty file, no temporary file.
    QVERIFY2(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty(),
             qPrintable(QDir(out).entryList(QDir::Files | QDir::Hidden).join(u' ')));

    // With room again the same output writes its file whole, without a box.
    run(pages, presenter, out + u'/' + name);
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(QFileInfo(file).size() > qint64(kFullDiskBytes));
    if (file.endsWith(QLatin1String(".pdf"))) {
      QFile pdf(file);
      QVERIFY(pdf.open(QIODevice::ReadOnly));
      QVERIFY(pdf.readAll().trimmed().endsWith("%%EOF"));
    }
  }
};

QTEST_MAIN(tst_FullDiskOutputs)
#include "tst_FullDiskOutputs.moc"
