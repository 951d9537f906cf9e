// The report's preview against its print: the report page's Print, the
// preview opened from the print dialog's panel and then the print itself
// (through the PDF hook), with every block, three channels, SD and RSD and
// some 800 samples.  The preview must show the printed pages: as many, and
// each with the words the PDF has on that page, at the same places.
#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "controls/TMyPlot.h"
#include "core/IMainWindowPanels.h"
#include "link/Instrument.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "report/TKVReportPrintFrameForm.h"
#include "stationwidgets/TPreviewBox.h"
#include "support/FreshState.h"
#include "support/RecordingPaintDevice.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "support/ToolOutput.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

namespace {

// A word on a page, in points from the page's top left.
struct PlacedWord {
  QString text;
  double x = 0;
  double y = 0;  // the middle of its line
};

struct WordPage {
  QList<PlacedWord> words;
};

// The pages of `pdf` as pdftotext -bbox reads them, and the page's width in
// points.
QList<WordPage> PdfWordPages(const QString& pdf, double* pageWidth) {
  QList<WordPage> pages;
  const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  for (const QString& line : html.split(u'\n')) {
    const auto p = page.match(line);
    if (p.hasMatch()) {
      pages.append(WordPage{});
      *pageWidth = p.captured(1).toDouble();
    }
    const auto w = word.match(line);
    if (!w.hasMatch() || pages.isEmpty()) continue;
    QString text = w.captured(5);
    text.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
    pages.last().words.append(
        PlacedWord{text, w.captured(1).toDouble(), (w.captured(2).toDouble() + w.captured(4).toDouble()) / 2});
  }
  return pages;
}

// The words a preview page drew on `device` (`scale`: points per device
// unit across and down): each text's first word where it starts, the others
// without a place.
WordPage PreviewWordPage(const RecordingPaintDevice& device, QSizeF scale) {
  WordPage page;
  for (const auto& t : device.Texts()) {
    const QStringList words = t.text.split(u' ', Qt::SkipEmptyParts);
    const QFontMetricsF metrics(t.font, &device);
    const double middle = (t.baseline.y() - metrics.ascent() + metrics.height() / 2) * scale.height();
    for (int i = 0; i < words.size(); ++i)
      page.words.append(PlacedWord{words[i], i == 0 ? t.baseline.x() * scale.width() : -1, i == 0 ? middle : -1});
  }
  return page;
}

QStringList SortedWords(const WordPage& page) {
  QStringList texts;
  for (const PlacedWord& w : page.words) texts << w.text;
  texts.sort();
  return texts;
}

// The words of `b` that `a` lacks (as many times as they are missing).
QStringList Missing(QStringList a, const QStringList& b) {
  QStringList missing;
  for (const QString& word : b)
    if (!a.removeOne(word)) missing << word;
  return missing;
}

}  // namespace

class tst_ReportPreview : public QObject, public PerCaseState {
  Q_OBJECT

  QTemporaryDir dir_;
  QString pdf_;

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
    QFile::remove(pdf_);
  }
  void cleanup() {
    SetModalRunner({});
    FreeState();
  }

  void previewShowsThePrintedPages() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);  // As, Se, Hg
    for (int i = 1; i <= 5; ++i)
      lists.Standard(QString::number(i), QStringLiteral("Std %1").arg(i)).If({100.f * i, 80.f * i, 60.f * i});
    const int samples = 800;
    for (int i = 1; i <= samples; ++i) {
      const float f = float(i);
      // Barcodes, and now and then a long name with spaces.
      const QString name = i % 97 == 0 ? QStringLiteral("Soil from the northern field plot %1").arg(i)
                                       : QStringLiteral("AS%1").arg(i, 8, 10, QLatin1Char('0'));
      lists.Unknown(QString::number(i), name)
          .Measured({1234.5f + f, 98.76f + f, 4.5f + f}, {12.3456f + f / 7, 0.1234f + f / 100, 3.21f})
          .Sd({12.34f, 0.567f, 0.089f})
          .Rsd({1.23f, 4.56f, 7.89f});
    }
    PRINT_PARAMS& print = method_->PrintParams;
    print.Info_Print = print.Param_Print = print.Curve_Print = 1;
    print.Std_Print = print.Unk_Print = 1;
    print.AData_Print = print.BData_Print = print.CData_Print = 1;
    print.Sel_Print = 0;
    print.ReportRangeStyle = 0;
    method_->SystemParams.LastUser = QStringLiteral("Alice");
    method_->ReportInfo.SetReportNum(QStringLiteral("R-2026-117"));

    // The standards page's plots and lists.
    std::unique_ptr<TMyPlot> plots[3];
    std::unique_ptr<QTreeWidget> standards[3];
    for (int ch = 0; ch < 3; ++ch) {
      plots[ch] = std::make_unique<TMyPlot>();
      plots[ch]->resize(400, 260);
      standards[ch] = std::make_unique<QTreeWidget>();
      standards[ch]->setHeaderLabels({QStringLiteral("No."), QStringLiteral("IF"), QStringLiteral("Conc.")});
      for (int i = 1; i <= 5; ++i)
        standards[ch]->addTopLevelItem(new QTreeWidgetItem(
            {QString::number(i), QString::number(100 * i + ch), QStringLiteral("%1.000").arg(i)}));
    }

    ScriptedPresenter presenter;
    IMainWindowPanels panels;
    Instrument instrument(*method_, *measurement_, *session_);
    LabDatabaseClient labDatabase;
    TKVReportForm form(instrument, *method_, *measurement_, *session_, labDatabase, panels);
    form.CurveFrames = [&](int channel) {
      return ReportCurveFrame{plots[channel].get(), standards[channel].get()};
    };

    // Print, SD and RSD ticked, Preview from the panel (every page read
    // from the sheet), then OK.
    int previewCount = 0;
    QList<WordPage> preview;
    QSizeF paperPoints;
    QString grabbed;
    SetModalRunner([&](QDialog& dialog) {
      if (auto* box = qobject_cast<TPreviewBox*>(&dialog)) {
        box->resize(900, 1200);
        box->Palette->grab();  // the first paint counts the pages
        previewCount = box->PageCount();
        const QImage sheet = box->SheetImage(box->Palette->size() - QSize(6, 6));
        const QPrinter& printer = ApplicationPrinter();
        paperPoints = printer.pageLayout().fullRect(QPageLayout::Point).size();
        for (int page = 1; page <= previewCount; ++page) {
          if (page > 1) box->NextPageBtnClick();
          RecordingPaintDevice device(sheet.width(), sheet.height(), sheet.logicalDpiX());
          box->DrawPage(device, false);
          preview << PreviewWordPage(device, QSizeF(paperPoints.width() / sheet.width(), paperPoints.height() / sheet.height()));
          if (page <= 2 && !qEnvironmentVariableIsEmpty("QELTO_PREVIEW_GRAB"))
            box->Palette->grab().save(qEnvironmentVariable("QELTO_PREVIEW_GRAB") + QString::number(page) + ".png");
        }
        grabbed = box->StatusText();
        box->CloseBtnClick();
        return box->result();
      }
      auto* panel = dialog.findChild<TKVReportPrintFrameForm*>();
      if (!panel) return int(QDialog::Rejected);
      panel->SDCheckBox->click();
      panel->RSDCheckBox->click();
      panel->PreviewBtn->click();
      return int(QDialog::Accepted);
    });
    form.PrintReport();
    QVERIFY(presenter.Texts().isEmpty());
    if (!qEnvironmentVariableIsEmpty("QELTO_PREVIEW_GRAB"))
      QFile::copy(pdf_, qEnvironmentVariable("QELTO_PREVIEW_GRAB") + QStringLiteral(".pdf"));
    QVERIFY(form.PrintRun().ReportPrintSD && form.PrintRun().ReportPrintRSD);

    double pdfPoints = 0;
    const QList<WordPage> printed = PdfWordPages(pdf_, &pdfPoints);
    QCOMPARE(previewCount, printed.size());
    QCOMPARE(grabbed, QStringLiteral("Page %1 of %1").arg(previewCount));
    QCOMPARE(preview.size(), printed.size());
    QCOMPARE(pdfPoints, paperPoints.width());
    // WordPage 1 has every block.
    const QStringList first = SortedWords(printed[0]);
    for (const char* word : {"Measure", "Info.", "Working", "R-2026-117", "Calibration", "Equation"})
      QVERIFY2(first.contains(QLatin1String(word)), word);
    for (int p = 0; p < printed.size(); ++p) {
      // The same words; where texts touch (axis labels of a plot) the PDF
      // reads them as one word.
      QStringList shown = SortedWords(preview[p]);
      const QStringList onPaper = SortedWords(printed[p]);
      QStringList shownOnly = Missing(onPaper, shown);
      const QStringList printedOnly = Missing(shown, onPaper);
      bool same = true;
      for (QString rest : printedOnly) {
        while (same && !rest.isEmpty()) {
          const auto part = std::find_if(shownOnly.begin(), shownOnly.end(),
                                         [&rest](const QString& w) { return !w.isEmpty() && rest.startsWith(w); });
          same = part != shownOnly.end();
          if (same) {
            rest = rest.mid(part->size());
            shownOnly.erase(part);
          }
        }
      }
      QVERIFY2(same && shownOnly.isEmpty(),
               qPrintable(QStringLiteral("page %1: shown only %2; printed only %3")
                              .arg(p + 1)
                              .arg(Missing(onPaper, shown).join(u' '))
                              .arg(printedOnly.join(u' '))));
      // Each text starts where the printed one does (within a point, its line
      // within three).
      for (const PlacedWord& w : preview[p].words) {
        if (w.x < 0) continue;
        const bool placed = std::any_of(printed[p].words.begin(), printed[p].words.end(), [&w](const PlacedWord& q) {
          return std::abs(q.y - w.y) < 3 && ((q.text.startsWith(w.text) && std::abs(q.x - w.x) < 1.0) ||
                                               (q.text != w.text && q.text.contains(w.text)));
        });
        QVERIFY2(placed, qPrintable(QStringLiteral("page %1: %2 at %3, %4").arg(p + 1).arg(w.text).arg(w.x).arg(w.y)));
      }
    }
  }
};

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
