// The report printed through the program's printer with the PDF hook set,
// read back with pdfinfo and pdftotext (text, layout and word boxes).
#include <QChar>
#include <QMap>
#include <QTest>

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/IMainWindowPanels.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "report/ResultCellTexts.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "support/FreshState.h"
#include "support/SampleListsBuilder.h"
#include "support/ToolOutput.h"
#include "widgets/ApplicationPrinter.h"

namespace {

int PdfPages(const QString& file) {
  const QString info = RunTool("pdfinfo", {file});
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// A word of `pdftotext -bbox`, in points from the top left of its page.
struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;
  int page;
};

struct BoxedText {
  QList<Word> words;
  double pageWidth = 0;
  double pageHeight = 0;
};

BoxedText PdfWords(const QString& file) {
  BoxedText result;
  const QString html = RunTool("pdftotext", {"-bbox", file, "-"});
  static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int pageNumber = 0;
  for (const QString& line : html.split('\n')) {
    const auto p = page.match(line);
    if (p.hasMatch()) {
      ++pageNumber;
      result.pageWidth = p.captured(1).toDouble();
      result.pageHeight = p.captured(2).toDouble();
    }
    const auto w = word.match(line);
    if (!w.hasMatch()) continue;
    QString text = w.captured(5);
    text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    result.words << Word{text, w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                         w.captured(4).toDouble(), pageNumber};
  }
  return result;
}

// A report of the standards' and samples' tables alone, every channel.
void PrintSampleTablesOnly(PRINT_PARAMS& print) {
  print = PRINT_PARAMS();
  print.Info_Print = print.Param_Print = print.Curve_Print = 0;
  print.Std_Print = print.Unk_Print = 1;
  print.AData_Print = print.BData_Print = print.CData_Print = 1;
}

// The report of the lists in `method` and `measurement` printed on the
// program's PDF printer into `pdf`, with SD and RSD as `sdAndRsd`, one
// table per channel as `byChannel`: what the drawing returned (0: drawn)
// and, once drawn, the words of the PDF.
struct PrintedReport {
  int drawn = -1;
  BoxedText boxed;
  QStringList words;
};
PrintedReport PrintReport(Method& method, Measurement& measurement, Session& session, const QString& pdf,
                          bool sdAndRsd, bool byChannel = false) {
  Instrument instrument(method, measurement, session);
  IMainWindowPanels panels;
  LabDatabaseClient labDatabase;
  TKVReportForm form(instrument, method, measurement, session, labDatabase, panels);
  form.PrintRun().ReportPrintSD = form.PrintRun().ReportPrintRSD = sdAndRsd;
  QPrinter& printer = ApplicationPrinter();
  QPainter painter;
  PrintedReport report;
  report.drawn = byChannel
                     ? form.DrawReportBySingleChannel(painter, nullptr, printer.width(), printer.height(), false, 0, false)
                     : form.DrawReport(painter, nullptr, printer.width(), printer.height(), false, 0, false);
  if (report.drawn != 0) return report;
  report.boxed = PdfWords(pdf);
  for (const Word& w : report.boxed.words) report.words << w.text;
  return report;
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
    FreshState state;
    auto& [method, measurement, session] = state;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2);  // the curve block drops B and C: names fit their column
    method.PrintParams.Info_Print = method.PrintParams.Param_Print = method.PrintParams.Curve_Print = 1;
    method.PrintParams.Std_Print = method.PrintParams.Unk_Print = 1;
    method.PrintParams.AData_Print = method.PrintParams.BData_Print = method.PrintParams.CData_Print = 1;
    method.PrintParams.ReportRangeStyle = 0;
    method.SystemParams.LastUser = "Alice";
    Instrument instrument(method, measurement, session);
    IMainWindowPanels panels;
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, method, measurement, session, labDatabase, panels);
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
  }

  // The side-by-side report of three channels with SD and RSD (17 columns on
  // a portrait page) read back from the PDF: every number a word of its
  // own, the names whole (Chinese ones as typed, not as look-alike
  // radicals), and nothing of the table below the footer line.
  void threeChannelsWithSdAndRsdReadBack() {
    FreshState state;
    auto& [method, measurement, session] = state;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(6, 2, 3, 8);  // As, Se, Hg
    PrintSampleTablesOnly(method.PrintParams);
    method.PrintParams.ReportRangeStyle = 0;
    method.SystemParams.LastUser = "Alice";
    const QStringList names{"Sample1", QString::fromUtf8("一土"), QString::fromUtf8("乙二"), "S4",
                            QString::fromUtf8("土壤样品一号乙")};
    const int samples = 60;  // two pages
    for (int i = 0; i < samples; ++i) {
      const float f = float(i);
      lists.Unknown(QString::number(i + 1), names[i % names.size()])
          .Measured({1234.5f + f, 987.6f + f, 45.6f + f}, {12.3456f + f, 0.1234f + f, 3.21f + f})
          .Sd({12.34f + f, 5.67f + f, 0.89f + f})
          .Rsd({1.23f + f, 4.56f + f, 7.89f + f});
    }
    const PrintedReport report = PrintReport(method, measurement, session, pdf_, true);
    QCOMPARE(report.drawn, 0);
    QVERIFY(PdfPages(pdf_) >= 2);
    const BoxedText& boxed = report.boxed;
    const QStringList& words = report.words;

    // Every number of every sample is a word of its own.
    for (int i = 0; i < samples; ++i) {
      const int row = 1 + i;
      for (int ch = 0; ch < 3; ++ch)
        for (const QString& number :
             {ResultIfText(method, measurement, ch, row, false, true, false), ResultConcText(method, measurement, ch, row, false, true, false),
              ResultSdText(method, measurement, ch, row, false, true, false), ResultRsdText(method, measurement, ch, row, false, true, false)})
          QVERIFY2(words.contains(number), qPrintable(QString("%1 of sample %2").arg(number).arg(i + 1)));
    }
    // Names: the pieces in the name column (the second of 17, centred under
    // the "Name" title) make every name whole, in order.
    const double left = boxed.pageWidth / 12;
    const double cw = (boxed.pageWidth - 2 * left) / 17;
    double nameCentre = -1;
    QMap<int, double> titleTop;  // of each page that has the titles
    for (const Word& w : boxed.words)
      if (w.text == "Name") {
        if (nameCentre < 0) nameCentre = (w.xMin + w.xMax) / 2;
        if (!titleTop.contains(w.page)) titleTop[w.page] = w.yMin;
      }
    QVERIFY(nameCentre > 0);
    QString column;
    QString joined;
    for (const Word& w : boxed.words) {
      joined += w.text;
      if (qAbs((w.xMin + w.xMax) / 2 - nameCentre) < cw / 2 && w.yMin >= titleTop.value(w.page) - 0.5 &&
          w.yMax <= boxed.pageHeight * 11.0 / 12.0 + 0.5)
        column += w.text;
    }
    QString expected;
    for (int i = 0; i < samples; ++i) expected += names[i % names.size()];
    QCOMPARE(column.remove("Name"), expected);
    for (const QChar radical : {QChar(0x2F00), QChar(0x2F1F), QChar(0x2F04)})
      QVERIFY(!joined.contains(radical));
    // The table ends above the footer line (the bottom margin, a twelfth of
    // the page); only the footer's own texts lie below it.
    const double footerLine = boxed.pageHeight * 11.0 / 12.0;
    for (const Word& w : boxed.words) {
      if (w.yMax <= footerLine + 0.5) continue;
      const bool footer = w.text.startsWith("Operator") || w.text == "Auditor" || w.text == "Page" ||
                          QRegularExpression("^\\d+$").match(w.text).hasMatch();
      QVERIFY2(footer, qPrintable(QString("%1 at %2 on page %3").arg(w.text).arg(w.yMax).arg(w.page)));
    }
  }

  // Sample codes are never broken on paper: with the most columns the
  // table has (three channels with SD and RSD) a search of the PDF finds
  // every 10-character code whole, a long name breaks at its spaces only,
  // and the No. column is no wider than its numbers need.
  void sampleCodesStayWhole_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<bool>("sdAndRsd");
    QTest::newRow("three channels, SD and RSD") << 6 << true;
    QTest::newRow("three channels") << 6 << false;
    QTest::newRow("one channel, SD and RSD") << 0 << true;
  }
  void sampleCodesStayWhole() {
    QFETCH(int, config);
    QFETCH(bool, sdAndRsd);
    FreshState state;
    auto& [method, measurement, session] = state;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(config, 2, 3, 8);
    PrintSampleTablesOnly(method.PrintParams);
    QStringList codes;
    const QString longName = "Sediment of the eastern bank, core 12";
    for (int i = 0; i < 40; ++i) {
      const float f = float(i);
      codes << QString("%1%2").arg(QString("ASZZMW").mid(i % 5, 2)).arg(90000000 + i * 123457, 8, 10, QChar('0'));
      lists.Unknown(QString::number(i + 1), i == 7 ? longName : codes.last())
          .Measured({1234.56f + f, 987.6f + f, 45.6f}, {123.4567f + f, 0.1234f, 3.21f})
          .Sd({12.34f, 5.67f, 0.89f})
          .Rsd({1.23f, 4.56f, 7.89f});
    }
    codes.removeAt(7);
    const PrintedReport report = PrintReport(method, measurement, session, pdf_, sdAndRsd);
    QCOMPARE(report.drawn, 0);
    const BoxedText& boxed = report.boxed;
    const QStringList& words = report.words;
    for (const QString& code : codes) QVERIFY2(words.contains(code), qPrintable(code));
    for (const QString& word : longName.split(' ')) QVERIFY2(words.contains(word), qPrintable(word));
    // The numbers' column is about as wide as its title: its centre lies
    // less than the title's width from the table's left edge.
    const QRectF printable = ApplicationPrinter().pageLayout().paintRect(QPageLayout::Point);
    const double left = printable.left() + printable.width() / 12;
    bool titleSeen = false;
    for (const Word& w : boxed.words) {
      if (w.text != "No." || w.xMin > boxed.pageWidth / 4) continue;
      titleSeen = true;
      QVERIFY2((w.xMin + w.xMax) / 2 - left < w.xMax - w.xMin, qPrintable(QString::number(w.xMin)));
    }
    QVERIFY(titleSeen);
  }

  // A name of 50 characters without a space leaves every value whole: the
  // value columns keep their width and the name wraps within itself.  A
  // sample nobody measured prints no number at all.
  void longNameLeavesValuesWhole_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<bool>("sdAndRsd");
    QTest::addColumn<bool>("byChannel");  // the report of one table per channel
    QTest::newRow("three channels, SD and RSD") << 6 << true << false;
    QTest::newRow("one channel") << 0 << false << false;
    QTest::newRow("by channel, SD and RSD") << 6 << true << true;
  }
  void longNameLeavesValuesWhole() {
    QFETCH(int, config);
    QFETCH(bool, sdAndRsd);
    QFETCH(bool, byChannel);
    FreshState state;
    auto& [method, measurement, session] = state;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(config, 2, 3, 8);
    PrintSampleTablesOnly(method.PrintParams);
    method.PrintParams.ReportRangeStyle = 0;
    const QString longName = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(2).left(50);
    const int samples = 6;
    for (int i = 0; i < samples; ++i) {
      const float f = float(i);
      lists.Unknown(QString::number(i + 1), i == 2 ? longName : QString("Probe%1").arg(i + 1))
          .Measured({1234.56f + f, 987.65f + f, 45.67f + f}, {123.4567f + f, 12.3456f + f, 3.2109f + f})
          .Sd({12.3456f + f, 5.6789f, 0.8912f})
          .Rsd({1.23f + f, 4.56f, 7.89f})
          .Units({1, 1, 1});
    }
    // Not measured: its stored numbers are no result.
    lists.Unknown("7", "Unmeasured").If({777.77f, 777.77f, 777.77f}).Conc({0.5f, 0.5f, 0.5f}).Units({1, 1, 1});
    const PrintedReport report = PrintReport(method, measurement, session, pdf_, sdAndRsd, byChannel);
    QCOMPARE(report.drawn, 0);
    const QStringList& words = report.words;
    const int channels = config == 6 ? 3 : 1;
    for (int i = 0; i < samples; ++i)
      for (int ch = 0; ch < channels; ++ch) {
        QStringList numbers{ResultIfText(method, measurement, ch, i + 1, false, true, false),
                            ResultConcText(method, measurement, ch, i + 1, false, true, false)};
        if (sdAndRsd)
          numbers << ResultSdText(method, measurement, ch, i + 1, false, true, false)
                  << ResultRsdText(method, measurement, ch, i + 1, false, true, false);
        for (const QString& number : numbers)
          QVERIFY2(!number.isEmpty() && words.contains(number),
                   qPrintable(QString("%1 of sample %2 in: %3").arg(number).arg(i + 1).arg(words.join(' '))));
      }
    // The long name is all there, in pieces, in order.
    QString pieces;
    for (const QString& w : words)
      if (QRegularExpression("^[A-Z]+$").match(w).hasMatch() && longName.contains(w)) pieces += w;
    QVERIFY2(pieces.contains(longName), qPrintable(pieces));
    // The unmeasured sample: its name, and no number of its own.
    QVERIFY(words.contains("Unmeasured"));
    QVERIFY2(!words.contains("777.77") && !words.contains("0.0000") && !words.contains("0.00"),
             qPrintable(words.join(' ')));
  }
};

QTEST_MAIN(tst_ReportPdf)
#include "tst_ReportPdf.moc"
