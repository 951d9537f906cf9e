// Print and preview of the repeat readings of the selected sample: the
// options panel, the page routine drawn into a recording device (rows by
// option, each channel's own best run, the statistics block, page breaks
// and the preview's wipe), and the print command writing a PDF read back
// with pdftotext.
#include <QFile>
#include <QGroupBox>
#include <QModelIndex>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <QTreeWidget>

#include "core/FormatFloat.h"
#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/StdListKeeper.h"
#include "foundation/MessageTable.h"
#include "measure/PageLayout.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TSampleSinglePrintForm.h"
#include "stationwidgets/TPreviewBox.h"
#include "support/FreshState.h"
#include "support/PaintItemRecorder.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TVtPrintDlgEx.h"

namespace {

QString RepeatPdfText(const QString& file) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
  if (!process.waitForFinished(30000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The repeat list as the frame shows it for A = As and B = Se: the
// readings of A and B, one row each.
void FillList(TSampleFrameForm& frame, const QList<double>& a, const QList<double>& b) {
  QTreeWidget* list = frame.RepeatList;
  list->clear();
  list->setColumnCount(3);
  list->setHeaderLabels({QStringLiteral("No. "), QStringLiteral("As"), QStringLiteral("Se")});
  for (int i = 0; i < a.size(); ++i) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QString::number(i + 1));
    item->setText(1, FormatFloat("0.00", a[i]));
    item->setText(2, FormatFloat("0.00", i < b.size() ? b[i] : 0));
  }
}

QList<double> Ramp(int n, double from, double step) {
  QList<double> values;
  for (int i = 0; i < n; ++i) values << from + i * step;
  return values;
}

// Lays the pages out on an 800 x 1100 recording sheet: printing (count
// -1), counting, or drawing preview page `page`.
int LayoutPages(TSampleFrameForm& frame, PaintItemRecorder& device, int page, int count) {
  QPainter canvas(&device);
  const int preview = page > 0 || count > 0 ? 1 : 0;
  return frame.PrintResults(canvas, nullptr, 800, 1100, preview, page, count);
}

}  // namespace

class tst_RepeatPrint : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;

  QTemporaryDir dir_;
  std::optional<SampleListsBuilder> lists_;
  std::unique_ptr<TSampleFrameForm> frame_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("QELTO_PRINT_PDF", dir_.filePath(QStringLiteral("first.pdf")).toUtf8());
    QCOMPARE(ApplicationPrinter().outputFormat(), QPrinter::PdfFormat);
    PageLayout::SetScreenSize(QSize(1366, 768));
  }
  void cleanupTestCase() { SetModalRunner({}); }

  void init() {
    NewState();
    lists_.emplace(*method_, *measurement_);
    lists_->Channels(3, 2, 3).StdUnits(1, 1, 1);  // A+B: As, Se in ug/L
    method_->CurveCoef[0][1] = 0.5;
    method_->CurveCoef[1][1] = 2;
    lists_->Unknown("1", "U1").Measured({1, 2, 0}, {0, 0, 0});
    RenumberAllSamples(*measurement_);
    measurement_->CurrentSampleNo = 0;
    session_->CurrentUserInfo.SetRight(8, true);
    frame_ = std::make_unique<TSampleFrameForm>(*method_, *measurement_, *session_, panels_, nullptr);
    SetModalRunner({});
  }
  void cleanup() {
    frame_.reset();
    lists_.reset();
    FreeState();
  }

  // ---- The panel ----

  void panelFollowsAndSetsThePrintOption() {
    TSampleFrameForm& frame = *frame_;
    QCOMPARE(frame.PrintOption, 0);
    const QList<std::pair<int, int>> cases{{0, 1}, {1, 2}, {2, 3}, {7, 1}};
    for (const auto& [option, button] : cases) {
      frame.PrintOption = option;
      TSampleSinglePrintForm panel(&frame);
      QRadioButton* buttons[] = {panel.RadioButton1, panel.RadioButton2, panel.RadioButton3};
      for (int i = 0; i < 3; ++i) QCOMPARE(buttons[i]->isChecked(), i + 1 == button);
    }
    TSampleSinglePrintForm panel(&frame);
    QCOMPARE(panel.size(), QSize(395, 76));
    QCOMPARE(panel.GroupBox->title(), QStringLiteral("Print options"));
    panel.RadioButton3->click();
    QCOMPARE(frame.PrintOption, 2);
    panel.RadioButton2->click();
    QCOMPARE(frame.PrintOption, 1);

    QString title;
    QWidget* shown = nullptr;
    int height = 0;
    frame.PrintDlgShow(title, shown, 30, height, 400);
    QCOMPARE(title, QStringLiteral("Print"));
    QCOMPARE(shown, static_cast<QWidget*>(frame.SinglePrintFrame));
    QCOMPARE(height, 57);
    QCOMPARE(frame.SinglePrintFrame->GroupBox->geometry(), QRect(12, 30, 400 - 24, 57));
    QVERIFY(frame.SinglePrintFrame->RadioButton2->isChecked());
    frame.PrintDlgClose();
    QVERIFY(!frame.SinglePrintFrame);
  }

  // ---- The page routine ----

  // 12 readings with RSD: 7 rows numbered 1..7, each channel from its own
  // most consistent run (A's starts at row 4, B's at row 1).
  void rsdPrintsEachChannelsBestSeven() {
    TSampleFrameForm& frame = *frame_;
    const QList<double> a{50, 10, 90, 20.00, 20.01, 20.02, 20.00, 20.01, 20.02, 20.00, 70, 5};
    const QList<double> b{30.00, 30.01, 30.02, 30.00, 30.01, 30.02, 30.00, 80, 5, 60, 1, 99};
    FillList(frame, a, b);
    PaintItemRecorder device;
    QCOMPARE(LayoutPages(frame, device, 0, 0), 0);
    const QStringList texts = device.Texts();
    QVERIFY(texts.contains(QStringLiteral("Measurement result(RSD)")));
    QCOMPARE(device.LineOf(QStringLiteral("No. ")), (QStringList{"No. ", "As", "Se"}));
    for (int r = 0; r < 7; ++r)
      QCOMPARE(device.LineOf(QString::number(r + 1)),
               (QStringList{QString::number(r + 1), FormatFloat("0.00", a[3 + r]), FormatFloat("0.00", b[r])}));
    QVERIFY(!texts.contains(QStringLiteral("8")));
    QCOMPARE(device.LineOf(QStringLiteral("Inflorescence Average value")),
             (QStringList{"Inflorescence Average value", "20.01", "30.01"}));
    QCOMPARE(device.LineOf(QStringLiteral("RSD(%)")).size(), 3);
    QVERIFY(texts.contains(QStringLiteral("SD")));
    QVERIFY(!texts.contains(QStringLiteral("DL(ug/L)")) && !texts.contains(QStringLiteral("Exc(%)")));
    QVERIFY(texts.contains(QStringLiteral("Page 1")));
    // Columns a quarter of the printable width apart, from a tenth in.
    const int left = 80;
    const int quarter = (720 - 80) / 4;
    QCOMPARE(qRound(device.FindText(QStringLiteral("As"))->pos.x()), left + quarter);
    QCOMPARE(qRound(device.FindText(QStringLiteral("Se"))->pos.x()), left + 2 * quarter);

    // 5 readings: all of them, no window.
    FillList(frame, a.mid(0, 5), b.mid(0, 5));
    device.Clear();
    LayoutPages(frame, device, 0, 0);
    QCOMPARE(device.LineOf(QStringLiteral("5")), (QStringList{"5", "20.01", "30.01"}));
    QCOMPARE(device.LineOf(QStringLiteral("1")), (QStringList{"1", "50.00", "30.00"}));
  }

  // 8 readings with DL: every row, the equations, and the detection limit
  // SD x 3 x k1 labelled with the common unit; mixed units give "DL"
  // alone; with no selected sample k1 is 0.
  void dlPrintsEquationsAndDetectionLimits() {
    TSampleFrameForm& frame = *frame_;
    frame.PrintOption = 1;
    frame.SetCurrentCell(1, 1);  // the sample of key 0
    FillList(frame, Ramp(8, 1, 1), Ramp(8, 2, 2));
    PaintItemRecorder device;
    LayoutPages(frame, device, 0, 0);
    const QStringList texts = device.Texts();
    QVERIFY(texts.contains(QStringLiteral("Measurement result(DL)")));
    QCOMPARE(device.LineOf(QStringLiteral("8")), (QStringList{"8", "8.00", "16.00"}));
    QVERIFY(texts.contains(QStringLiteral("CurveEquation:")));
    QCOMPARE(texts.count(QStringLiteral("As")), 2);  // header and equation line
    // SD of 1..8 is sqrt(6): 2.449490 x 3 x 0.5 and 4.898979 x 3 x 2.
    QCOMPARE(device.LineOf(QStringLiteral("DL(ug/L)")), (QStringList{"DL(ug/L)", "3.6742", "29.3939"}));
    QCOMPARE(device.LineOf(QStringLiteral("SD")), (QStringList{"SD", "2.4495", "4.8990"}));
    QVERIFY(!texts.contains(QStringLiteral("RSD(%)")));

    method_->StockParams.Unit[1] = 0;  // B in mg/L
    device.Clear();
    LayoutPages(frame, device, 0, 0);
    QCOMPARE(device.LineOf(QStringLiteral("DL")), (QStringList{"DL", "3.6742", "29.3939"}));

    frame.Grid->setCurrentIndex(QModelIndex());  // no selected sample
    FillList(frame, Ramp(8, 1, 1), Ramp(8, 2, 2));
    device.Clear();
    LayoutPages(frame, device, 0, 0);
    QCOMPARE(device.LineOf(QStringLiteral("DL")), (QStringList{"DL", "0.0000", "0.0000"}));
  }

  // SCAN: every row, the largest deviation and the spread only; the
  // statistics keep 100 values a column and more rows do not reach them.
  void scanPrintsEveryRowAndKeepsAHundredValues() {
    TSampleFrameForm& frame = *frame_;
    frame.PrintOption = 2;
    FillList(frame, Ramp(20, 10, 1), Ramp(20, 20, -0.5));
    PaintItemRecorder device;
    LayoutPages(frame, device, 0, 0);
    QStringList texts = device.Texts();
    QVERIFY(texts.contains(QStringLiteral("Measurement result(SCAN)")));
    QCOMPARE(device.LineOf(QStringLiteral("20")), (QStringList{"20", "29.00", "10.50"}));
    // A: (29 - 10) / 10; B: (20 - 10.5) / 20.
    QCOMPARE(device.LineOf(QStringLiteral("Exc(%)")), (QStringList{"Exc(%)", "190.00", "47.50"}));
    QCOMPARE(device.LineOf(QStringLiteral("Nos(%)")), (QStringList{"Nos(%)", "190.00", "47.50"}));
    for (const char* absent : {"SD", "RSD(%)", "Inflorescence Average value"}) QVERIFY(!texts.contains(absent));

    QList<double> many;
    for (int i = 0; i < 120; ++i) many << (i >= 100 ? 1000.0 : i % 2 ? 11.0 : 10.0);
    FillList(frame, many, many);
    device.Clear();
    const int pages = LayoutPages(frame, device, 1, 1);
    QVERIFY(pages > 1);
    LayoutPages(frame, device, pages, 0);
    const QStringList last = PaintItemRecorder::TextsOf(device.ItemsAfterLastWipe());
    const qsizetype exc = last.indexOf(QStringLiteral("Exc(%)"));
    QVERIFY(exc > 0);
    QCOMPARE(last.mid(exc, 3), (QStringList{"Exc(%)", "10.00", "10.00"}));
    QVERIFY(last.contains(QStringLiteral("120")));
  }

  // An empty list: title, header, line and statistics, all 0.
  void emptyListPrintsZeroStatistics() {
    TSampleFrameForm& frame = *frame_;
    FillList(frame, {}, {});
    PaintItemRecorder device;
    LayoutPages(frame, device, 0, 0);
    QCOMPARE(device.LineOf(QStringLiteral("Inflorescence Average value")),
             (QStringList{"Inflorescence Average value", "0.00", "0.00"}));
    QCOMPARE(device.LineOf(QStringLiteral("RSD(%)")), (QStringList{"RSD(%)", "0.00", "0.00"}));
    QCOMPARE(device.LineOf(QStringLiteral("SD")), (QStringList{"SD", "0.0000", "0.0000"}));
  }

  // A list longer than a page: "Page 1" below the bottom margin, the next
  // row at the top of page 2 without title; the preview of page 2 of 2
  // lays page 1 out and wipes it.
  void longListBreaksPages() {
    TSampleFrameForm& frame = *frame_;
    frame.PrintOption = 2;
    FillList(frame, Ramp(60, 1, 1), Ramp(60, 2, 1));
    PaintItemRecorder device;
    QCOMPARE(LayoutPages(frame, device, 1, 1), 2);
    device.Clear();
    LayoutPages(frame, device, 0, 0);
    const auto* page1 = device.FindText(QStringLiteral("Page 1"));
    QVERIFY(page1 && page1->pos.y() > 990);
    QVERIFY(device.FindText(QStringLiteral("Page 2")));
    QCOMPARE(device.Texts().count(QStringLiteral("Measurement result(SCAN)")), 1);
    // The first row of page 2 has its top at the page's top (110).
    int firstOfPage2 = 0;
    for (int r = 1; r <= 60 && !firstOfPage2; ++r) {
      const auto* item = device.FindText(QString::number(r));
      if (item && item->pos.y() < page1->pos.y() && item->pos.y() < 110 + 20) firstOfPage2 = r;
    }
    QVERIFY(firstOfPage2 > 1);

    device.Clear();
    QCOMPARE(LayoutPages(frame, device, 2, 0), 0);
    const QStringList second = PaintItemRecorder::TextsOf(device.ItemsAfterLastWipe());
    QCOMPARE(second.first(), QString::number(firstOfPage2));
    QVERIFY(second.contains(QStringLiteral("Page 2")) && !second.contains(QStringLiteral("Page 1")));
    QVERIFY(!second.contains(QStringLiteral("Measurement result(SCAN)")));
    QVERIFY(device.Texts().contains(QStringLiteral("Page 1")));  // drawn, then wiped

    device.Clear();
    QCOMPARE(LayoutPages(frame, device, 1, 0), 0);
    QVERIFY(device.Texts().contains(QStringLiteral("Page 1")));
    QVERIFY(!device.Texts().contains(QStringLiteral("Page 2")));
  }

  // ---- The command ----

  // The dialog with the panel, the preview from its button (whose Print
  // leads back to the open dialog), OK: the PDF holds the page.
  void printCommandWritesThePdf() {
    TSampleFrameForm& frame = *frame_;
    FillList(frame, {1.5, 2.5, 3.5}, {4.25, 5.25, 6.25});
    const QString pdf = dir_.filePath(QStringLiteral("repeat.pdf"));
    ApplicationPrinter().setOutputFileName(pdf);
    ScriptedPresenter presenter;
    QStringList shown;
    SetModalRunner([&](QDialog& dialog) {
      shown << dialog.objectName();
      if (auto* preview = qobject_cast<TPreviewBox*>(&dialog)) {
        preview->Palette->grab();
        if (preview->PageCount() != 1) return 77;
        preview->PrintBtnClick();
        return preview->result();
      }
      auto* panel = dialog.findChild<TSampleSinglePrintForm*>();
      if (!panel || dialog.windowTitle() != QStringLiteral("Print")) return int(QDialog::Rejected);
      panel->PreviewBtn->click();
      frame.PrintItemClick();  // the dialog is open: nothing
      return int(QDialog::Accepted);
    });
    frame.PrintItemClick();
    QCOMPARE(shown, (QStringList{"TVtPrintDlgEx", "TPreviewBox"}));
    QVERIFY(!frame.SinglePrintFrame);
    const QString text = RepeatPdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Measurement result(RSD)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("No.")));
    QVERIFY(QRegularExpression(QStringLiteral("3\\s+3\\.50\\s+6\\.25")).match(text).hasMatch());
    // The row label keeps clear of the first mean in the print face.
    QVERIFY2(QRegularExpression(QStringLiteral("Inflorescence Average value\\s+2\\.50\\s+5\\.25")).match(text).hasMatch(),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Page 1")));
    QVERIFY(presenter.Messages().isEmpty());

    // Cancel prints nothing but keeps a changed option; without right 8
    // nothing opens.
    QFile::remove(pdf);
    SetModalRunner([](QDialog& dialog) {
      if (auto* panel = dialog.findChild<TSampleSinglePrintForm*>()) panel->RadioButton3->click();
      return int(QDialog::Rejected);
    });
    frame.PrintItemClick();
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(frame.PrintOption, 2);
    session_->CurrentUserInfo.SetRight(8, false);
    int opened = 0;
    SetModalRunner([&opened](QDialog&) { return ++opened, int(QDialog::Accepted); });
    frame.PrintItemClick();
    QCOMPARE(opened, 0);
    QCOMPARE(presenter.Texts(), QStringList{MessageText(40)});
  }
};

QTEST_MAIN(tst_RepeatPrint)
#include "tst_RepeatPrint.moc"
