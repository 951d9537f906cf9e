// The report's print options panel, the print dialog loop and the preview
// of the report page, and the layout by single channel printed through the
// PDF hook and read back with pdftotext.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSize>
#include <QStandardPaths>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <QTest>

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "report/ReportPrintRun.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "report/TKVReportPrintFrameForm.h"
#include "stationwidgets/TPreviewBox.h"
#include "support/FreshState.h"
#include "support/PrintFailureProbe.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "support/ToolOutput.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TVtPrintDlgEx.h"

namespace {

// The text of each page of `pdf`.
QStringList PdfPageTexts(const QString& pdf) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  QStringList pages;
  const int count = m.hasMatch() ? m.captured(1).toInt() : 0;
  for (int p = 1; p <= count; ++p)
    pages << RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(p),
                                                   QStringLiteral("-l"), QString::number(p), pdf, QStringLiteral("-")});
  return pages;
}

const char* const kMsg36 = "Error: The printing range does not meet the requirements, please re-enter. ";

}  // namespace

class tst_ReportPrint : public QObject, public PerCaseState {
  Q_OBJECT

  QTemporaryDir dir_;
  QString pdf_;
  // Fresh per case.
  IMainWindowPanels panels_;

  // Prints the single-channel layout with the print run's flags `run` to a
  // fresh PDF; the texts of its pages.
  QStringList PrintBySingleChannel(const ReportPrintRun& run = {}) {
    QFile::remove(pdf_);
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, panels_);
    QPrinter& printer = ApplicationPrinter();
    form.PrintRun() = run;
    form.PrintRun().ReportScale = 1.0f;
    QPainter painter;
    if (form.DrawReportBySingleChannel(painter, nullptr, printer.width(), printer.height(), false, 0, false) != 0)
      return {};
    return PdfPageTexts(pdf_);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    pdf_ = dir_.filePath(QStringLiteral("report.pdf"));
    qputenv("QELTO_PRINT_PDF", pdf_.toLocal8Bit());
    QCOMPARE(ApplicationPrinter().outputFormat(), QPrinter::PdfFormat);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QFAIL("pdftotext is needed (poppler-utils, scripts/setup)");
  }
  void cleanupTestCase() { SetModalRunner({}); }
  void init() {
    NewState();
    session_->CurrentUserInfo.SetRight(8, true);
    ApplicationPrinter().setOutputFileName(pdf_);
    QFile::remove(pdf_);
    SetModalRunner({});
  }
  void cleanup() {
    FreeState();
  }

  // ---- Options panel ----

  void channelBoxesByConfiguration_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("tops");  // per box A, B, C; -1 hidden
    QTest::addColumn<int>("selfTop");
    QTest::newRow("A") << 0 << QList<int>{32, -1, -1} << 70;
    QTest::newRow("B") << 1 << QList<int>{-1, 32, -1} << 70;
    QTest::newRow("C") << 2 << QList<int>{-1, -1, 32} << 70;
    QTest::newRow("A+B") << 3 << QList<int>{28, 51, -1} << 74;
    QTest::newRow("A+C") << 4 << QList<int>{28, -1, 51} << 74;
    QTest::newRow("B+C") << 5 << QList<int>{-1, 28, 51} << 74;
    QTest::newRow("A+B+C") << 6 << QList<int>{20, 41, 62} << 84;
  }
  void channelBoxesByConfiguration() {
    QFETCH(int, config);
    QFETCH(QList<int>, tops);
    QFETCH(int, selfTop);
    method_->ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    // The stored selections: on for the configured channels of a pair or
    // three, off for a single one (its box is ticked anyway).
    const int shown = static_cast<int>(tops.size()) - static_cast<int>(tops.count(-1));
    uint8_t* flags[3] = {&method_->PrintParams.AData_Print, &method_->PrintParams.BData_Print, &method_->PrintParams.CData_Print};
    for (int ch = 0; ch < 3; ++ch) *flags[ch] = shown > 1 && tops[ch] >= 0 ? 1 : 0;
    Instrument instrument(*method_, *measurement_, *session_);
    ReportPrintRun run;
    TKVReportPrintFrameForm panel(instrument, *method_, *session_, run);
    QCOMPARE(panel.size(), QSize(435, 246));
    QCheckBox* boxes[3] = {panel.ACheckBox, panel.BCheckBox, panel.CCheckBox};
    for (int ch = 0; ch < 3; ++ch) {
      QCOMPARE(!boxes[ch]->isHidden(), tops[ch] >= 0);
      if (tops[ch] >= 0) {
        QCOMPARE(boxes[ch]->y(), tops[ch]);
        QVERIFY(boxes[ch]->isChecked());
        QCOMPARE(*flags[ch], uint8_t(1));
      } else {
        QCOMPARE(*flags[ch], uint8_t(0));
      }
    }
    QCOMPARE(panel.SelfCheckBox->y(), selfTop);
    // Untick the shown boxes in turn: the last ticked one cannot be cleared.
    QList<QCheckBox*> ticked;
    for (int ch = 0; ch < 3; ++ch)
      if (tops[ch] >= 0) ticked << boxes[ch];
    while (ticked.size() > 1) {
      QVERIFY(ticked.front()->isEnabled());
      ticked.takeFirst()->click();
    }
    QVERIFY(ticked.front()->isChecked());
    QVERIFY(!ticked.front()->isEnabled());
  }

  void optionsAreStoredAtOnce() {
    method_->ChannelParams.ChannelConfig = 3;  // A+B
    method_->PrintParams.AData_Print = method_->PrintParams.BData_Print = 1;
    method_->PrintParams.CData_Print = 1;
    method_->PrintParams.Info_Print = 1;
    method_->PrintParams.Std_Print = 0;
    method_->PrintParams.StdBlank_Print = method_->PrintParams.UnkBlank_Print = 1;
    ReportPrintRun run;
    run.ReportPrintSD = run.ReportPrintRSD = true;
    {
      Instrument instrument(*method_, *measurement_, *session_);
      TKVReportPrintFrameForm panel(instrument, *method_, *session_, run);
      // The report covers standards and samples, never blanks.
      QCOMPARE(method_->PrintParams.Std_Print, uint8_t(1));
      QCOMPARE(method_->PrintParams.Unk_Print, uint8_t(1));
      QCOMPARE(method_->PrintParams.StdBlank_Print, uint8_t(0));
      QCOMPARE(method_->PrintParams.UnkBlank_Print, uint8_t(0));
      // The hidden channel C is ticked but its selection ends off, and as
      // it counts as ticked both shown channels can be cleared.
      QVERIFY(panel.CCheckBox->isChecked() && panel.CCheckBox->isHidden());
      QCOMPARE(method_->PrintParams.CData_Print, uint8_t(0));
      panel.ACheckBox->click();
      QVERIFY(panel.BCheckBox->isEnabled());
      panel.BCheckBox->click();
      QCOMPARE(method_->PrintParams.AData_Print, uint8_t(0));
      QCOMPARE(method_->PrintParams.BData_Print, uint8_t(0));
      // SD and RSD start unticked; every box stores its option as it changes.
      QVERIFY(!panel.SDCheckBox->isChecked() && !panel.RSDCheckBox->isChecked());
      QVERIFY(!run.ReportPrintSD && !run.ReportPrintRSD);
      panel.SDCheckBox->click();
      panel.RSDCheckBox->click();
      panel.InfoCheckBox->click();
      panel.CurveCheckBox->click();
      panel.SelfCheckBox->click();
      QVERIFY(run.ReportPrintSD && run.ReportPrintRSD);
      QCOMPARE(method_->PrintParams.Info_Print, uint8_t(0));
      QCOMPARE(method_->PrintParams.Curve_Print, uint8_t(1));
      QCOMPARE(method_->PrintParams.Sel_Print, uint8_t(1));
      // The range edit follows the range mode.
      panel.RangeBtn->click();
      QVERIFY(panel.IsRangeMode() && panel.RangeEdit->isEnabled() && panel.RangeLabel->isEnabled());
      panel.SetRangeMode(false);
      QVERIFY(panel.AllBtn->isChecked() && !panel.IsRangeMode() && !panel.RangeEdit->isEnabled());
    }
    // The next opening starts SD and RSD unticked again.
    Instrument instrument(*method_, *measurement_, *session_);
    TKVReportPrintFrameForm again(instrument, *method_, *session_, run);
    QVERIFY(!again.SDCheckBox->isChecked() && !run.ReportPrintSD && !run.ReportPrintRSD);
    QVERIFY(again.SelfCheckBox->isChecked());
  }

  // Every caption of the options panel shows whole in the dialog face:
  // each check box and radio button is at least as wide as its text asks
  // and stays inside its group box.
  void panelCaptionsFit() {
    Instrument instrument(*method_, *measurement_, *session_);
    ReportPrintRun run;
    TKVReportPrintFrameForm panel(instrument, *method_, *session_, run);
    int checked = 0;
    for (QAbstractButton* b : panel.findChildren<QAbstractButton*>()) {
      if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) continue;
      ++checked;
      QVERIFY2(b->sizeHint().width() <= b->width(),
               qPrintable(QStringLiteral("%1: %2 > %3").arg(b->text()).arg(b->sizeHint().width()).arg(b->width())));
      QVERIFY2(b->geometry().right() < b->parentWidget()->width(), qPrintable(b->text()));
    }
    QVERIFY(checked >= 8);
    QCOMPARE(panel.font().family(), QStringLiteral("Liberation Sans"));
  }

  // ---- The print dialog ----

  void invalidRangeReopensTheDialogAndCancelKeepsTheOptions() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    lists.Unknown(QStringLiteral("1"), QStringLiteral("S1")).Measured({1, 0, 0}, {0.5f, 0, 0});
    method_->PrintParams.Info_Print = 1;
    ScriptedPresenter presenter;
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, panels_);
    QStringList seen;
    int runs = 0;
    bool placed = true;
    SetModalRunner([&](QDialog& dialog) {
      auto* panel = dialog.findChild<TKVReportPrintFrameForm*>();
      if (!panel) return int(QDialog::Rejected);
      ++runs;
      placed = placed && dialog.windowTitle() == QStringLiteral("Print") &&
               panel->ParamInfoGroupBox->y() == panel->ChannelItemGroupBox->y() &&
               panel->SampleRangeBox->y() == panel->ParamInfoGroupBox->y() + 113;
      seen << (panel->IsRangeMode() ? panel->GetRangeText() : QStringLiteral("all"));
      if (runs == 1) {
        panel->InfoCheckBox->click();
        panel->RangeBtn->click();
        panel->RangeEdit->setText(QStringLiteral("1-x"));
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    });
    form.PrintReport();
    QCOMPARE(runs, 2);
    QVERIFY(placed);
    QCOMPARE(seen, (QStringList{QStringLiteral("all"), QStringLiteral("1-x")}));
    QCOMPARE(presenter.Texts(), QStringList{QLatin1String(kMsg36)});
    QVERIFY(!QFile::exists(pdf_));
    QVERIFY(!form.PrintFrame);
    // Cancel keeps the range and what was ticked.
    QCOMPARE(method_->PrintParams.ReportRangeString, QStringLiteral("1-x"));
    QCOMPARE(method_->PrintParams.ReportRangeStyle, int8_t(1));
    QCOMPARE(method_->PrintParams.Info_Print, uint8_t(0));
  }

  // A printer that cannot start: an error box naming it, no operation-log
  // line, the busy text gone, nothing written.
  void failedPrintIsReported() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    lists.Unknown(QStringLiteral("1"), QStringLiteral("S1")).Measured({1, 0, 0}, {0.5f, 0, 0});
    ScriptedPresenter presenter;
    PrintFailureProbe probe;
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, probe);
    SetModalRunner([](QDialog& dialog) {
      return dialog.findChild<TKVReportPrintFrameForm*>() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form.PrintReport();
    QCOMPARE(presenter.Texts(),
             QStringList{probe.FailureText()});
    QCOMPARE(presenter.Messages().first().caption, QStringLiteral("Error"));
    QVERIFY(!probe.busy.isEmpty());
    QCOMPARE(probe.busy.last(), QString());
    QCOMPARE(probe.logged, QStringList());
    QVERIFY(probe.NothingWritten());
    // The layout opening the job itself says so as well.
    QPainter painter;
    QPrinter& printer = ApplicationPrinter();
    QCOMPARE(form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false), -1);
    QCOMPARE(presenter.Texts().size(), 2);
    QCOMPARE(presenter.Texts().last(), presenter.Texts().first());
  }

  // The preview lays the report out on the printed page: a window left at
  // its smallest size (no window manager), the enlarged view and a large
  // window all count the pages the print has; Close prints nothing.
  void previewPagesFollowThePrintedPage() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    for (int i = 1; i <= 200; ++i)
      lists.Unknown(QString::number(i), QStringLiteral("S%1").arg(i)).Measured({1, 0, 0}, {0.5f, 0, 0});
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = method_->PrintParams.Curve_Print = 0;
    method_->PrintParams.Unk_Print = method_->PrintParams.AData_Print = 1;
    ScriptedPresenter presenter;
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, panels_);
    QFile::remove(pdf_);
    {
      QPrinter& printer = ApplicationPrinter();
      form.PrintRun().ReportScale = 1.0f;
      QPainter painter;
      QCOMPARE(form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false), 0);
    }
    const int printed = PdfPageTexts(pdf_).size();
    QVERIFY2(printed > 2, qPrintable(QString::number(printed)));
    QFile::remove(pdf_);
    QList<int> counts;
    QStringList shown;
    for (const QSize size : {QSize(310, 230), QSize(1200, 1000)}) {
      SetModalRunner([&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        auto* preview = qobject_cast<TPreviewBox*>(&dialog);
        if (!preview) return int(QDialog::Rejected);
        preview->resize(size);
        preview->Palette->grab();
        counts << preview->PageCount();
        preview->Palette1MouseDown();  // enlarged: the same pages, larger
        preview->Palette->grab();
        counts << preview->PageCount();
        preview->CloseBtnClick();
        return preview->result();
      });
      form.PreviewReport();
    }
    QCOMPARE(counts, QList<int>(4, printed));
    QCOMPARE(shown, QStringList(2, QStringLiteral("TPreviewBox")));
    QVERIFY(!form.PrintRun().PreviewPrintRequested);
    QVERIFY(!QFile::exists(pdf_));
  }

  void previewFromThePanelReturnsToTheDialog() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    lists.Unknown(QStringLiteral("1"), QStringLiteral("S1")).Measured({1, 0, 0}, {0.5f, 0, 0});
    ScriptedPresenter presenter;
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, panels_);
    QStringList shown;
    int pages = 0;
    bool fromDialog = false;
    bool fromPanel = true;
    SetModalRunner([&](QDialog& dialog) {
      shown << dialog.metaObject()->className();
      if (auto* preview = qobject_cast<TPreviewBox*>(&dialog)) {
        preview->Palette->grab();
        pages = preview->PageCount();
        fromDialog = form.PrintRun().PreviewFromPrintDialog;
        preview->PrintBtnClick();
        return preview->result();
      }
      if (auto* panel = dialog.findChild<TKVReportPrintFrameForm*>()) {
        if (fromPanel && shown.count(QStringLiteral("TVtPrintDlgEx")) == 1) {
          // A range typed in the panel is taken for the preview.
          panel->RangeBtn->click();
          panel->RangeEdit->setText(QStringLiteral("1"));
          panel->PreviewBtn->click();
          return int(QDialog::Rejected);
        }
      }
      return int(QDialog::Rejected);
    });
    form.PrintReport();
    // The preview's Print closed the preview only: no second dialog, no print.
    QCOMPARE(shown, (QStringList{QStringLiteral("TVtPrintDlgEx"), QStringLiteral("TPreviewBox")}));
    QVERIFY(pages >= 1);  // the report was laid out in the preview
    QVERIFY(fromDialog);
    QVERIFY(!QFile::exists(pdf_));
    QVERIFY(!form.PrintRun().PreviewFromPrintDialog);
    QCOMPARE(form.PrintRangeList, QStringList{QStringLiteral("1")});

    // Started by the page command, the preview's Print opens the dialog.
    shown.clear();
    fromPanel = false;
    form.PreviewReport();
    QCOMPARE(shown, (QStringList{QStringLiteral("TPreviewBox"), QStringLiteral("TVtPrintDlgEx")}));
    QCOMPARE(form.PrintRun().ReportScale, 1.0f);

    // A range no sample carries: message 36 and no preview.
    shown.clear();
    method_->PrintParams.ReportRangeStyle = 1;
    method_->PrintParams.ReportRangeString = QStringLiteral("7");
    form.PreviewReport();
    QVERIFY(shown.isEmpty());
    QCOMPARE(presenter.Texts().last(), QLatin1String(kMsg36));
  }

  // ---- The layout by single channel ----

  // A PDF printed outside the station gets the mode the account's umask
  // gives a new file.
  void printedPdfTakesTheAccountsUmask() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);
    lists.Unknown(QStringLiteral("1"), QStringLiteral("Probe1")).Measured({11, 22, 33}, {0.5f, 0.25f, 0.125f});
    for (const int mask : {022, 077}) {
      const mode_t saved = ::umask(mode_t(mask));
      const QStringList pages = PrintBySingleChannel();
      ::umask(saved);
      QVERIFY(!pages.isEmpty());
      struct stat st {};
      QCOMPARE(::stat(QFile::encodeName(pdf_).constData(), &st), 0);
      QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
    }
  }

  void singleChannelPrintsEachChannelOnItsOwnPages() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);  // As, Se, Hg
    lists.Unknown(QStringLiteral("1"), QStringLiteral("Probe1")).Measured({11, 22, 33}, {0.5f, 0.25f, 0.125f});
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = 1;
    method_->PrintParams.Curve_Print = 0;
    method_->PrintParams.Std_Print = method_->PrintParams.Unk_Print = 1;
    method_->PrintParams.AData_Print = method_->PrintParams.CData_Print = 1;
    method_->PrintParams.BData_Print = 0;
    method_->LampParams.MainCurrent[0] = 60;
    method_->LampParams.AuxCurrent[0] = 30;
    method_->LampParams.MainCurrent[2] = 40;
    method_->LampParams.AuxCurrent[2] = 35;  // mercury: printed as stored
    method_->SamplingParams.IsClena = 0;
    method_->MeasureParams.PushTime = 12;
    ReportPrintRun run;
    run.ReportPrintSD = true;
    run.ReportPrintRSD = false;
    const QStringList pages = PrintBySingleChannel(run);
    QCOMPARE(pages.size(), 2);
    const QString& a = pages[0];
    const QString& c = pages[1];
    for (const QString& page : pages) {
      QVERIFY(page.contains(QLatin1String("Measure Info.")));  // repeated per channel
      QVERIFY(page.contains(QLatin1String("Measure result")));
      QVERIFY(page.contains(QLatin1String("Probe1")));
      QVERIFY(!page.contains(QLatin1String("Channel B")));
      QVERIFY(page.contains(QLatin1String("Sampling time")));
    }
    QVERIFY(a.contains(QLatin1String("Channel A: As")));
    QVERIFY(a.contains(QLatin1String("A Main: 60 Minor: 30")));
    QVERIFY(!a.contains(QLatin1String("Channel C")));
    QVERIFY(a.contains(QLatin1String("Page 1")));
    QVERIFY(c.contains(QLatin1String("Channel C: Hg")));
    QVERIFY(c.contains(QLatin1String("C Main: 40 Minor: 35")));
    QVERIFY(!c.contains(QLatin1String("Channel A")));
    QVERIFY(c.contains(QLatin1String("Page 2")));
    // The washing cell without washing, and the sampling time.
    QVERIFY(QRegularExpression(QStringLiteral("Washing carrier liq\\.\\(ml\\)\\s+None")).match(a).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("Sampling time\\s+12")).match(a).hasMatch());
    // The SD column of each channel's own results.
    QVERIFY(a.contains(QLatin1String("As SD")) && c.contains(QLatin1String("Hg SD")));
    QVERIFY(!a.contains(QLatin1String("RSD")));

    method_->SamplingParams.IsClena = 1;
    method_->SamplingParams.HClCleanAmt = 0;
    const QStringList washed = PrintBySingleChannel(run);
    QVERIFY(!washed.isEmpty());
    QVERIFY(QRegularExpression(QStringLiteral("Washing carrier liq\\.\\(ml\\)\\s+0\\.0")).match(washed[0]).hasMatch());
  }

  void singleChannelClearsTheChannelsTheConfigurationLacks() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2, 3);  // A only
    lists.Unknown(QStringLiteral("1"), QStringLiteral("Probe1")).Measured({11, 22, 0}, {0.5f, 0.25f, 0});
    method_->PrintParams.Param_Print = 1;
    method_->PrintParams.Curve_Print = 0;
    method_->PrintParams.Unk_Print = 1;
    method_->PrintParams.AData_Print = method_->PrintParams.BData_Print = 1;
    const QStringList pages = PrintBySingleChannel();
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QLatin1String("Channel A: As")));
    QVERIFY(!pages[0].contains(QLatin1String("Channel B")));
    QCOMPARE(method_->PrintParams.BData_Print, uint8_t(0));

    // No channel selected: the page header and footer only.
    method_->PrintParams.AData_Print = 0;
    const QStringList empty = PrintBySingleChannel();
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty[0].contains(QLatin1String("Corvane measurement report")));
    QVERIFY(empty[0].contains(QLatin1String("Page 1")));
    QVERIFY(!empty[0].contains(QLatin1String("Working parameters")));
    QVERIFY(!empty[0].contains(QLatin1String("Measure result")));
  }
};

QTEST_MAIN(tst_ReportPrint)
#include "tst_ReportPrint.moc"
