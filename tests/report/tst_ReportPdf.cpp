// The report printed through the program's printer with the PDF hook set,
// read back with pdfinfo and pdftotext.
#include <QtTest>

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/ReportPrintFlags.h"
#include "report/TKVReportForm.h"
#include "support/SampleListsBuilder.h"
#include "widgets/ApplicationPrinter.h"

namespace {

QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& file) {
  const QString info = RunTool("pdfinfo", {file});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

}  // namespace

class tst_ReportPdf : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString pdf_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    pdf_ = dir_.filePath("report.pdf");
    // Before the program's printer is first asked for.
    qputenv("QELTO_PRINT_PDF", pdf_.toLocal8Bit());
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
      QFAIL("pdfinfo and pdftotext are needed (poppler-utils, scripts/setup)");
  }

  void threePageReport() {
    const PRINT_PARAMS saved = PrintParams;
    SampleListsBuilder lists;
    lists.Channels(0, 2);  // the curve block drops B and C: names fit their column
    PrintParams.Info_Print = PrintParams.Param_Print = PrintParams.Curve_Print = 1;
    PrintParams.Std_Print = PrintParams.Unk_Print = 1;
    PrintParams.AData_Print = PrintParams.BData_Print = PrintParams.CData_Print = 1;
    PrintParams.ReportRangeStyle = 0;
    ReportScale = 1.0f;
    SystemParams.LastUser = "Alice";
    TKVReportForm form(nullptr);
    QPrinter& printer = ApplicationPrinter();

    // Add samples until the report fills three pages.
    int samples = 0;
    int pages = 0;
    while (pages < 3 && samples < 2000) {
      for (int i = 0; i < 10; ++i, ++samples)
        lists.Unknown(QString::number(samples + 1), QString("Probe%1").arg(samples + 1, 4, 10, QChar('0')))
            .Measured({1, 2, 0}, {0.5f, 0.25f, 0});
      QPainter painter;
      QCOMPARE(form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false), 0);
      QVERIFY(!painter.isActive());
      pages = PdfPages(pdf_);
      QVERIFY(pages >= 1);
    }
    // Back to the last count that gave three pages.
    while (pages > 3) {
      lists.Clear();
      samples -= 1;
      for (int i = 0; i < samples; ++i)
        lists.Unknown(QString::number(i + 1), QString("Probe%1").arg(i + 1, 4, 10, QChar('0')));
      QPainter painter;
      form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false);
      pages = PdfPages(pdf_);
    }
    QCOMPARE(pages, 3);
    QCOMPARE(printer.docName(), QString("Corvane measurement result"));

    const QString text = RunTool("pdftotext", {"-layout", pdf_, "-"});
    for (const char* heading : {"Measure Info.", "Working parameters", "Calibration curve", "Measure result"})
      QVERIFY2(text.contains(heading), heading);
    int at = 0;
    for (const char* page : {"Page 1", "Page 2", "Page 3"}) {
      const int found = text.indexOf(page, at);
      QVERIFY2(found >= at, page);
      at = found;
    }
    QVERIFY(!text.contains("Page 4"));
    at = 0;
    for (int i = 1; i <= samples; ++i) {
      const QString name = QString("Probe%1").arg(i, 4, 10, QChar('0'));
      const int found = text.indexOf(name, at);
      QVERIFY2(found >= at, qPrintable(name));
      at = found;
    }
    PrintParams = saved;
  }
};

QTEST_MAIN(tst_ReportPdf)
#include "tst_ReportPdf.moc"
