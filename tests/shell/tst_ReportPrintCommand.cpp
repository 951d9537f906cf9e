// The report page's Print on the real main window with the instrument
// simulator and the PDF hook: the serial-number request, the checks before
// the dialog, the report written as a PDF; and the report information
// dialog behind the options panel's "Settings".
#include <QChar>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "core/Measurement.h"
#include "core/Session.h"
#include "link/LinkFixture.h"
#include "report/TKVReportForm.h"
#include "report/TKVReportInfoForm.h"
#include "report/TKVReportPrintFrameForm.h"
#include "shell/MainForm.h"
#include "shell/MainFormFixture.h"
#include "shell/PageCommands.h"
#include "core/Method.h"
#include "support/FreshState.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

namespace {

constexpr double kPrintScale = 0.04;
// The tests compare these texts in full, so a change of wording in the program has to be made here
// too.
const char* const kMsg92 = "Read the SN. failed. And the Default SN. will be used!";
const char* const kMsg93 = "The data format of temperature or humidity is wrong. Please try again!";
const char* const kRevise =
    "Temperature and humidity data has been read, there is a deviation with the actual, please correct!";

// Returns the text of a PDF through the external pdftotext tool; the last "-" sends its output to
// stdout. A missing tool or a run of over 30 seconds gives an empty string, so the caller's text
// checks fail rather than being skipped.
QString PdfText(const QString& pdf) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!process.waitForFinished(30000)) {
    process.kill();
    // Waits for the killed process to end, since a QProcess must not be destroyed while it is
    // still running.
    process.waitForFinished();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Types `text` into `edit` one character at a time, as the keyboard would.
void Type(QLineEdit* edit, const QString& text) {
  for (const QChar ch : text) {
    // The key code can be 0 because the edit inserts the text of the event. Unlike setText(),
    // typed characters also emit textEdited, so handlers of that signal take part.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(edit, &press);
  }
}

// Accepts the print dialog (the one with the report's options panel).
int AcceptPrintDialog(QDialog& dialog) {
  // A dialog without the options panel is rejected, so an unexpected one cannot slip through as if
  // it were the print dialog.
  return dialog.findChild<TKVReportPrintFrameForm*>() ? int(QDialog::Accepted) : int(QDialog::Rejected);
}

}  // namespace

// The tests press Print on a full main window or work on the information dialog directly. Modal
// dialogs go to the function installed by SetModalRunner(), which acts on them and returns their
// result, and message boxes are collected by a ScriptedPresenter. The modal runner, the
// application printer and the QELTO_PRINT_PDF variable belong to the process, so init() or the
// test that changes them has to put them back.
class tst_ReportPrintCommand : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString pdf_;

  // The main window on the report page with one measured sample.
  struct ReportWindow {
    // In `rights` a '0' grants and a '1' withholds: "000000001" takes away right 8, the ninth
    // place, and the default grants all nine.
    explicit ReportWindow(const QString& rights = QStringLiteral("000000000"))
        : fixture(false, rights), lists(fixture.GetMethod(), fixture.GetMeasurement()) {
      // Stopped so that the window's own timer cannot act in the middle of a test.
      Parts(fixture.Window()).TestTimer->stop();
      lists.Channels(0, 2);
      lists.Unknown(QStringLiteral("1"), QStringLiteral("Probe1")).Measured({11, 0, 0}, {0.5f, 0, 0});
      Parts(fixture.Window()).PageCommands->SelectPage(PageReport);
    }
    void Print() { Parts(fixture.Window()).PageCommands->Controls().PrintBtn->trigger(); }
    // Must stay declared before `lists`, which is built from this fixture's method and
    // measurement; members are constructed in the order of declaration.
    MainFormFixture fixture;
    SampleListsBuilder lists;
  };

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    pdf_ = dir_.filePath(QStringLiteral("report.pdf"));
    // Sends the print job to this file instead of a printer, so the tests can run on a machine
    // that has none.
    qputenv("QELTO_PRINT_PDF", pdf_.toLocal8Bit());
  }
  void init() {
    ApplicationPrinter().setOutputFileName(pdf_);
    // Removes the report of the previous test, so that a PDF found later was written by the
    // current one.
    QFile::remove(pdf_);
    // Some tests install lambdas that hold references to their local variables; one left in place
    // would be called after those variables are gone.
    SetModalRunner({});
  }
  void cleanupTestCase() { SetModalRunner({}); }

  void printReadsTheSerialNumberAndWritesThePdf() {
    ReportWindow w;
    // Declared after the window, whose instrument it drives, so it is destroyed first and the
    // instrument outlives the link.
    LinkFixture link(kPrintScale, {QStringLiteral("--no-stream")}, &w.fixture.GetInstrument());
    QVERIFY(link.Start());
    ScriptedPresenter presenter;
    SetModalRunner(AcceptPrintDialog);
    w.Print();
    // One Print asks for the serial number exactly once.
    QCOMPARE(link.Frames(39).size(), 1);
    QCOMPARE(SimInstrument::Data(link.Frames(39).front())[7], 5);  // time byte
    QCOMPARE(presenter.Texts(), QStringList());
    const QString text = PdfText(pdf_);
    QVERIFY(text.contains(QLatin1String("Corvane measurement report")));
    QVERIFY(text.contains(QLatin1String("Probe1")));
    QVERIFY(text.contains(QLatin1String("Page 1")));

    // Without a reply: message 92, and the report is printed all the same.
    QFile::remove(pdf_);
    // From here the simulator leaves the serial-number request unanswered, while the link itself
    // stays up.
    QVERIFY(link.Control("silent 39"));
    w.Print();
    QCOMPARE(presenter.Texts(), QStringList{QLatin1String(kMsg92)});
    QVERIFY(PdfText(pdf_).contains(QLatin1String("Probe1")));
  }

  void printNeedsTheRightAndAPrinter() {
    ReportWindow w(QStringLiteral("000000001"));  // no right 8
    ScriptedPresenter presenter;
    int dialogs = 0;
    // Counts the dialogs that get as far as being run; both refusals below must come before any
    // dialog opens.
    SetModalRunner([&dialogs](QDialog&) { return ++dialogs, int(QDialog::Accepted); });
    w.Print();  // offline: message 92 first
    // Two texts in this order show that the serial number is requested before the right is
    // checked: the failed read is reported even to a user who may not print.
    QCOMPARE(presenter.Texts().size(), 2);
    QCOMPARE(presenter.Texts()[0], QLatin1String(kMsg92));
    QVERIFY(presenter.Texts()[1].startsWith(QLatin1String("Warning: You do not have the right")));
    QCOMPARE(dialogs, 0);
    QVERIFY(!QFile::exists(pdf_));

    w.fixture.GetSession().CurrentUserInfo.SetRight(8, true);
    // The refusal for the missing right has been checked by now; only the part that needs a
    // machine without a printer is skipped.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("this machine has a printer installed");
    presenter.Clear();
    // With the variable set, the PDF would stand in for the printer and the check for an installed
    // one could not fail.
    qunsetenv("QELTO_PRINT_PDF");
    w.Print();
    // Restored straight after the call, since a failing comparison below returns from the test and
    // later tests need the variable.
    qputenv("QELTO_PRINT_PDF", pdf_.toLocal8Bit());
    QCOMPARE(presenter.Texts().size(), 2);
    const QString noPrinter = presenter.Texts()[1];
    QVERIFY(noPrinter.startsWith(QLatin1String("Error: The printer is not installed correctly")));
    QVERIFY(!noPrinter.contains(QLatin1String("Windows")));
    QCOMPARE(dialogs, 0);
  }

  void informationDialogTakesTheInstrumentsValues() {
    MainFormFixture fixture;
    Parts(fixture.Window()).TestTimer->stop();
    LinkFixture link(kPrintScale, {QStringLiteral("--no-stream")}, &fixture.GetInstrument());
    QVERIFY(link.Start());
    fixture.GetMethod().ReportInfo.Temperature = 21.5f;
    fixture.GetMethod().ReportInfo.Humidity = 44.0f;
    ScriptedPresenter presenter;
    {
      // The constructor itself requests temperature and humidity, so the frame, the message and
      // the filled edits can be checked without showing the dialog.
      TKVReportInfoForm form(link.Get(), fixture.GetMethod(), fixture.GetSession());
      QCOMPARE(form.size(), QSize(530, 344));
      QCOMPARE(link.Frames(41).size(), 1);
      QCOMPARE(SimInstrument::Data(link.Frames(41).front())[7], 3);
      QCOMPARE(presenter.Texts(), QStringList{QLatin1String(kRevise)});
      const QRegularExpression oneDecimal(QStringLiteral("^-?\\d+\\.\\d$"));
      QVERIFY(oneDecimal.match(form.TemperatureEdit->text()).hasMatch());
      QVERIFY(oneDecimal.match(form.HumidityEdit->text()).hasMatch());
      // The expected text comes from the status the link has just updated, so the test does not
      // depend on the temperature the simulator happens to report.
      QCOMPARE(form.TemperatureEdit->text(),
               QString::number(double(link.Status().InstrumentStatus.AmbientTemperature.load()), 'f', 1));
      // Cancel stores nothing.
      form.CancelButton->click();
      QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    // The value set before the dialog opened: the instrument's reading reached only the edit,
    // because Cancel does not write it back.
    QCOMPARE(fixture.GetMethod().ReportInfo.Temperature, 21.5f);

    // The instrument silent: the stored values, no box.
    presenter.Clear();
    QVERIFY(link.Control("silent 41"));
    TKVReportInfoForm silent(link.Get(), fixture.GetMethod(), fixture.GetSession());
    QCOMPARE(presenter.Texts(), QStringList());
    QCOMPARE(silent.TemperatureEdit->text(), QStringLiteral("21.5"));
    QCOMPARE(silent.HumidityEdit->text(), QStringLiteral("44.0"));

    // Letters for the humidity: message 93, the dialog stays open, the
    // temperature is stored already.
    silent.TemperatureEdit->setText(QStringLiteral("23.4"));
    silent.HumidityEdit->setText(QStringLiteral("abc"));
    silent.ReportNumEdit->setText(QStringLiteral("R-7"));
    silent.OkButtonClick();
    QCOMPARE(presenter.Texts(), QStringList{QLatin1String(kMsg93)});
    QCOMPARE(silent.result(), 0);
    QCOMPARE(fixture.GetMethod().ReportInfo.Temperature, 23.4f);
    QCOMPARE(fixture.GetMethod().ReportInfo.Humidity, 44.0f);
    // OK works through the fields in order and stops at the bad humidity, so "R-7" was not stored
    // although it had been entered.
    QCOMPARE(fixture.GetMethod().ReportInfo.GetReportNum(), QString());
  }

  void informationEditsKeepWhatTheFieldsHold() {
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    TKVReportInfoForm form(instrument, method, session);  // offline: no request, no box
    // `keeps` is the number of single-byte characters the field holds; a double-byte character
    // uses up two of them.
    struct Field {
      QLineEdit* edit;
      int keeps;
    };
    const Field fields[] = {{form.ReportNumEdit, 19},         {form.SampleTypeEdit, 49},
                            {form.SampleSourceEdit, 49},      {form.SamplePretreatmentEdit, 99},
                            {form.ConsignorSectionEdit, 59},  {form.MeasureSectionEdit, 59}};
    for (const Field& f : fields) {
      f.edit->clear();
      // Types five characters too many: of 24 typed into the report number, 19 must remain.
      Type(f.edit, QString(f.keeps + 5, QLatin1Char('x')));
      QCOMPARE(f.edit->text().size(), f.keeps);
      // Double-byte characters: no more than the field's bytes either.
      f.edit->clear();
      // This character takes two bytes, so half as many fit, rounded down: 19 bytes hold 9, since
      // a tenth would need 20, and 99 bytes hold 49.
      Type(f.edit, QString(f.keeps, QChar(0x6C34)));
      QCOMPARE(f.edit->text().size(), f.keeps / 2);
    }
    // OK refuses values that are not numbers, so both edits need valid ones before the texts can
    // be stored.
    form.TemperatureEdit->setText(QStringLiteral("20"));
    form.HumidityEdit->setText(QStringLiteral("50"));
    form.OkButtonClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The loop left the double-byte text in the edits, so OK stores 9 characters here and 49 for
    // the pretreatment; neither is cut further on its way into the method.
    QCOMPARE(method.ReportInfo.GetReportNum(), QString(19, QChar(0x6C34)).left(9));
    QCOMPARE(method.ReportInfo.GetSamplePretreatment(), QString(49, QChar(0x6C34)));
  }

  void operatorLeftOffTheFooter() {
    ReportWindow w;
    ScriptedPresenter presenter;
    int infoShown = 0;
    // Runs nested: Print brings up the print dialog, and pressing its information button opens the
    // second dialog, which comes back into this same lambda and takes the first branch before the
    // outer call returns.
    SetModalRunner([&](QDialog& dialog) {
      if (auto* info = qobject_cast<TKVReportInfoForm*>(&dialog)) {
        ++infoShown;
        info->cbPrintOptInfo->setChecked(false);
        info->OkButtonClick();
        return info->result();
      }
      auto* panel = dialog.findChild<TKVReportPrintFrameForm*>();
      if (!panel) return int(QDialog::Rejected);
      // Ticked before the button is pressed, as click() does nothing on a disabled button.
      panel->InfoCheckBox->setChecked(true);
      panel->InfoButton->click();
      return int(QDialog::Accepted);
    });
    // A real name has to be there first, or its absence from the report would prove nothing.
    w.fixture.GetMethod().SystemParams.LastUser = QStringLiteral("analyst");
    w.Print();
    QCOMPARE(infoShown, 1);
    QCOMPARE(w.fixture.GetMethod().SystemParams.LastUser, QString());
    QCOMPARE(w.fixture.GetMethod().ReportInfo.IsPrintOptInfo, uint8_t(0));
    const QString text = PdfText(pdf_);
    QVERIFY(text.contains(QLatin1String("Measure Info.")));
    // \S* also matches nothing, so the match proves that the label is printed and the empty
    // capture that no name follows it.
    const QRegularExpressionMatch footer = QRegularExpression(QStringLiteral("Operator:(\\S*)")).match(text);
    QVERIFY(footer.hasMatch());
    QCOMPARE(footer.captured(1), QString());
    QVERIFY(!text.contains(QLatin1String("analyst")));
  }
};

QTEST_MAIN(tst_ReportPrintCommand)
#include "tst_ReportPrintCommand.moc"
