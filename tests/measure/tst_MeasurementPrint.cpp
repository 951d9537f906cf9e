// Printing and preview of the measurement table and of the curve page: the
// options frames, the page routines drawn into a recording device, and the
// print commands writing a PDF that is read back with pdftotext.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLatin1String>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <QTreeWidget>

#include "core/IMainWindowPanels.h"
#include "measure/FakeSamplePageHost.h"
#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/StdListKeeper.h"
#include "link/Instrument.h"
#include "measure/PageLayout.h"
#include "measure/TSampleForm.h"
#include "measure/TSamplePrintFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "measure/TStdPrintFrameForm.h"
#include "support/FreshState.h"
#include "support/PrintFailureProbe.h"
#include "support/PaintItemRecorder.h"
#include "support/SampleListsBuilder.h"
#include "support/ScriptedPresenter.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "stationwidgets/TPreviewBox.h"

namespace {

// Gives the tool's standard output, or an empty string when it cannot be started or has not
// finished within 30 s. The exit code and the error output are not looked at, so callers notice a
// failure only by the text they miss.
QString RunTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(30000)) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// "-layout" makes pdftotext keep the columns apart with spaces, which
// printedTableReadsBackFromThePdf needs to compare character positions. The final "-" sends the
// text to standard output, where RunTool reads it.
QString PdfText(const QString& file) { return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}); }

// A missing tool, an unreadable file and output without a "Pages:" line all give -1, which no
// expected page count equals, so the comparison fails instead of passing by chance.
int PdfPages(const QString& file) {
  const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Writes the listed flags from item 0 on and leaves items past the end of the list as they were.
// The callers here pass five values to set the whole choice; a longer list than TableItem holds
// would write past it.
void SetTableItems(Method& method, std::initializer_list<int> items) {
  int n = 0;
  for (int v : items) method.PrintParams.TableItem[n++] = static_cast<uint8_t>(v);
}

// `count` measured samples after no other rows, keys 0 .. count - 1;
// channel A's IF is 100 + key, channel B's 500 + key.
void AddSamples(Measurement& measurement, SampleListsBuilder& lists, int count) {
  // Example: key 4 becomes sample U4 with 104 for channel A and 504 for channel B, so a drawn
  // number tells both its row and its channel.
  for (int i = 0; i < count; ++i)
    lists.Unknown(QString::number(i), QStringLiteral("U%1").arg(i)).Measured(
        {100.0f + i, 500.0f + i, 0}, {0, 0, 0});
  RenumberAllSamples(measurement);
  // The table draws the rows up to this key, so it has to name the last sample added; a smaller
  // value would leave rows out of the page.
  measurement.CurrentSampleNo = count - 1;
}

// The texts drawn at the baseline of the first text equal to `text`.
QStringList LineOf(const PaintItemRecorder& device, const QString& text) {
  // Only the first item with this text sets the baseline, so pass a text that is unique on the
  // page or whose first occurrence is the one meant.
  const auto* item = device.FindText(text);
  QStringList line;
  if (!item) return line;
  // Baselines within half a pixel count as one line. The texts come in the order they were drawn,
  // not sorted by x, so the comparisons also fix the drawing order of the columns.
  for (const auto& other : device.Items())
    if (other.kind == PaintItemRecorder::Item::Text && qAbs(other.pos.y() - item->pos.y()) < 0.5) line << other.text;
  return line;
}

}  // namespace

// The print cases share one printer and one temporary directory, while the method, measurement and
// session are made anew around each case and each data row. A case that reads a PDF back gives the
// printer its own file name first, because the name set by an earlier case would otherwise still
// hold.
class tst_MeasurementPrint : public QObject, public PerCaseState {
  Q_OBJECT
  IMainWindowPanels panels_;
  // Stands in for the main window's side of the sample page. Like panels_ it is a member, so it
  // outlives the pages, which are locals of the cases.
  FakeSamplePageHost host_;
  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Setting QELTO_KEEP_TEST_FILES to any non-empty value keeps the PDFs for a look after the
    // run; the path is then written to the log.
    dir_.setAutoRemove(qEnvironmentVariableIsEmpty("QELTO_KEEP_TEST_FILES"));
    if (!dir_.autoRemove()) qInfo("files kept in %s", qPrintable(dir_.path()));
    // Set before the first use of ApplicationPrinter(), so that the next line finds a printer that
    // writes PDF and no case depends on a printer being installed.
    qputenv("QELTO_PRINT_PDF", dir_.filePath(QStringLiteral("first.pdf")).toUtf8());
    QCOMPARE(ApplicationPrinter().outputFormat(), QPrinter::PdfFormat);
    // A fixed size in place of the running machine's screen, so the pixel positions and page
    // breaks expected below do not vary with the display.
    PageLayout::SetScreenSize(QSize(1366, 768));
  }
  void cleanupTestCase() { SetModalRunner({}); }
  void init() {
    NewState();
    // PrintClick opens its dialog only for a user with right 8;
    // cancelledOptionsPrintNothingButKeepTheChoice takes the right away to show the refusal.
    session_->CurrentUserInfo.SetRight(8, true);
    // Runners capture locals of their case by reference. Dropping the old one here keeps a dialog
    // in the next case from calling into variables that are gone.
    SetModalRunner({});
  }
  void cleanup() {
    FreeState();
  }

  // ---- Options frames ----

  void sampleOptionsKeepOneKindTicked() {
    // Only the fifth kind is stored, and its box is hidden. The frame clears it and ticks the
    // first kind instead, so that at least one visible kind is chosen; being the only one, that
    // box is locked.
    SetTableItems(*method_, {0, 0, 0, 0, 1});
    TSamplePrintFrameForm frame(*method_);
    QVERIFY(frame.CheckBox1->isChecked());
    QVERIFY(!frame.CheckBox1->isEnabled());
    QVERIFY(!frame.CheckBox5->isChecked());
    QVERIFY(frame.CheckBox5->isHidden());
    frame.CheckBox3->click();  // a second kind enables all
    QVERIFY(frame.CheckBox1->isEnabled());
    frame.CheckBox1->click();  // SD is the last one now
    QVERIFY(!frame.IsItemChecked(0));
    QVERIFY(frame.IsItemChecked(2));
    QVERIFY(!frame.CheckBox3->isEnabled());
    // An index beyond the five kinds stored here answers "not ticked".
    QVERIFY(!frame.IsItemChecked(7));

    // Two stored kinds are taken over as they are, and neither box is locked because either may be
    // cleared while the other stays.
    SetTableItems(*method_, {0, 1, 0, 1, 0});
    TSamplePrintFrameForm stored(*method_);
    QVERIFY(!stored.IsItemChecked(0));
    QVERIFY(stored.IsItemChecked(1) && stored.IsItemChecked(3));
    QVERIFY(stored.CheckBox2->isEnabled() && stored.CheckBox4->isEnabled());
  }

  void stdOptionsFollowTheConfiguration() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(4, 2, 3, 8);  // A+C: As, -, Hg
    method_->PrintParams.StdItem[0] = 1;
    method_->PrintParams.StdItem[1] = 1;
    method_->PrintParams.StdItem[2] = 0;
    TStdPrintFrameForm frame(*method_);
    QVERIFY(!frame.CheckBox1->isHidden() && frame.CheckBox2->isHidden() && !frame.CheckBox3->isHidden());
    // With two channels in use the shown boxes stand at 16 and 108 whichever channels they are, as
    // B+C confirms at the end. With all three the second box is at 100.
    QCOMPARE(frame.CheckBox1->x(), 16);
    QCOMPARE(frame.CheckBox3->x(), 108);
    QCOMPARE(frame.CheckBox1->text(), QStringLiteral("As"));
    QCOMPARE(frame.CheckBox3->text(), QStringLiteral("Hg"));
    QCOMPARE(frame.CheckBox2->text(), QStringLiteral("Channel B"));
    // B was stored as ticked, but its channel is not in use and its box is hidden, so it counts as
    // unticked. From the stored 1, 1, 0 only A remains.
    QVERIFY(frame.IsItemChecked(0) && !frame.IsItemChecked(1) && !frame.IsItemChecked(2));
    // The only ticked curve cannot be cleared.
    QVERIFY(!frame.CheckBox1->isEnabled());
    frame.CheckBox3->click();
    QVERIFY(frame.CheckBox1->isEnabled());
    frame.CheckBox1->click();
    QVERIFY(!frame.CheckBox3->isEnabled() && frame.IsItemChecked(2));

    method_->ChannelParams.ChannelConfig = 6;
    // With nothing stored the frame ticks every channel in use, rather than offering a choice that
    // would print no curve.
    for (auto& item : method_->PrintParams.StdItem) item = 0;
    TStdPrintFrameForm all(*method_);
    QVERIFY(all.IsItemChecked(0) && all.IsItemChecked(1) && all.IsItemChecked(2));
    QCOMPARE(all.CheckBox2->x(), 100);
    method_->ChannelParams.ChannelConfig = 5;
    TStdPrintFrameForm bc(*method_);
    QCOMPARE(bc.CheckBox2->x(), 16);
    QCOMPARE(bc.CheckBox3->x(), 108);
  }

  // ---- The measurement table ----

  void tablePageLayout() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(3, 2, 3);  // A+B: As, Se
    AddSamples(*measurement_, lists, 5);
    SetTableItems(*method_, {1, 0, 0, 0, 0});
    // Declared before the page, which takes it by reference, so that it is destroyed after the
    // page.
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    PaintItemRecorder device(QSize(800, 1100));
    int pages = 0;
    {
      // The painter lives in its own block: it must have ended before the recorder is read,
      // cleared or destroyed.
      QPainter canvas(&device);
      pages = page.DrawDataPage(canvas, QRect(0, 0, 800, 1100), 0, false);
    }
    QCOMPARE(pages, 1);
    const QStringList texts = device.Texts();
    QCOMPARE(texts.count(QStringLiteral("- IF -")), 1);
    // Only the IF kind is ticked and only A and B are in use, so the header has one column per
    // channel and nothing for C.
    QCOMPARE(LineOf(device, QStringLiteral("Sample")), (QStringList{"Sample", "As", "Se"}));
    // Rows of keys 0 .. CurrentSampleNo (4), then an empty row for the
    // next key.
    QCOMPARE(LineOf(device, QStringLiteral("104.00")), (QStringList{"U4", "104.00", "504.00"}));
    QVERIFY(texts.contains(QStringLiteral("Page 1")));
    // The header's x positions: the channels a quarter of the width apart.
    const auto* as = device.FindText(QStringLiteral("As"));
    const auto* se = device.FindText(QStringLiteral("Se"));
    const int left = 800 / 12;
    // In whole pixels: the margins are 800 / 12 = 66, the width between them is 668 and a quarter
    // of it is 167. As therefore starts at 233 and Se at 400, and the line under the header runs
    // from 66 to 734.
    const int q = (800 - 800 / 12 - left) / 4;
    QCOMPARE(qRound(as->pos.x()), left + q);
    QCOMPARE(qRound(se->pos.x()), left + 2 * q);
    // A line under the header, from left to right, above the first row.
    const auto* header = device.FindText(QStringLiteral("Sample"));
    const auto* first = device.FindText(QStringLiteral("100.00"));
    bool lined = false;
    for (const auto& item : device.Items())
      if (item.kind == PaintItemRecorder::Item::Line && item.line.y1() == item.line.y2() &&
          item.line.y1() > header->pos.y() && item.line.y1() < first->pos.y() && qRound(item.line.x1()) == left &&
          qRound(item.line.x2()) == 800 - 800 / 12)
        lined = true;
    QVERIFY(lined);
  }

  // A name wider than its column wraps inside it (at spaces where it has
  // any), its row's values stay on its first line, and the next row goes
  // below the name's last line.
  void longNamesWrapInsideTheirColumn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("words");  // every line holds whole words
    QTest::newRow("one long word") << "O'Brien-Laboratory-Sample-Number-0012-North-Well" << false;
    QTest::newRow("words") << "Sample of the north well site twelve, second draw" << true;
  }
  void longNamesWrapInsideTheirColumn() {
    QFETCH(QString, name);
    QFETCH(bool, words);
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(3, 2, 3);
    AddSamples(*measurement_, lists, 2);
    // Only the first sample gets the long name. U1 keeps its short one and shows where the
    // following row lands.
    measurement_->UnkList.GetItems(0)->SetName(name);
    SetTableItems(*method_, {1, 0, 0, 0, 0});
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    PaintItemRecorder device(QSize(800, 1100));
    {
      QPainter canvas(&device);
      QCOMPARE(page.DrawDataPage(canvas, QRect(0, 0, 800, 1100), 0, false), 1);
    }
    const int left = 800 / 12;
    const int q = (800 - 800 / 12 - left) / 4;
    const QString stored = measurement_->UnkList.GetItems(0)->GetName();  // as the record keeps it
    QStringList lines;
    double firstY = -1;
    double lastY = -1;
    const double header = device.FindText(QStringLiteral("Sample"))->pos.y();
    for (const auto& item : device.Items()) {
      // Picks the texts that start at the left margin below the header, which is the name column;
      // values stand further right.
      if (item.kind != PaintItemRecorder::Item::Text || qRound(item.pos.x()) != left || item.pos.y() <= header) continue;
      // Leaves out the other row's name. The empty text needs its own test because every string
      // contains it.
      if (!stored.contains(item.text) || item.text.isEmpty()) continue;
      lines << item.text;
      if (firstY < 0) firstY = item.pos.y();
      lastY = item.pos.y();
      // Measured with the font the text was drawn in and at the recorder's resolution; with other
      // metrics the width could differ from what was laid out. The limit is the 167 pixels to the
      // first value column.
      QVERIFY2(QFontMetrics(item.font, &device).horizontalAdvance(item.text) < q, qPrintable(item.text));
    }
    QVERIFY2(lines.size() > 1, qPrintable(lines.join('|')));
    // A break at a space swallows that space, so the lines are joined with one again; a break
    // inside a word drops nothing. Either way the whole stored name must come back, with no
    // character lost or doubled.
    QCOMPARE(lines.join(words ? " " : ""), stored);
    if (words)
      for (const QString& line : lines) QVERIFY2(stored.split(' ').contains(line.split(' ').first()), qPrintable(line));
    // The value shares its baseline with the name's first line. The name is drawn before the
    // values, so it comes first in the list.
    QCOMPARE(LineOf(device, QStringLiteral("100.00")).first(), lines.first());
    QVERIFY(device.FindText(QStringLiteral("U1"))->pos.y() > lastY);
    QVERIFY(device.FindText(QStringLiteral("100.00"))->pos.y() == firstY);
  }

  void tableBreaksPagesWithoutRepeatingTheHeader() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(3, 2, 3);
    // 15-pixel preview rows on a 1100-pixel sheet: 63 rows a page.
    AddSamples(*measurement_, lists, 150);
    SetTableItems(*method_, {0, 0, 0, 1, 0});
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    PaintItemRecorder device(QSize(800, 1100));
    const QRect sheet(0, 0, 800, 1100);
    {
      QPainter canvas(&device);
      // The count covers the whole table although page 1 is asked for: 59 rows fit under the title
      // and header of page 1, and the 91 left over need two more pages of 63.
      QCOMPARE(page.DrawDataPage(canvas, sheet, 1, true), 3);
    }
    // Without this, page 1's texts from the counting call would still be there and the check below
    // that page 1 is drawn and wiped would prove nothing.
    device.Clear();
    {
      QPainter canvas(&device);
      // Asked for one page without counting, the routine gives 0, so callers must not take this
      // result for the number of pages.
      QCOMPARE(page.DrawDataPage(canvas, sheet, 2, false), 0);
    }
    // To reach page 2 the routine draws page 1 and wipes it. Only what follows the last wipe is
    // left on the sheet, so the checks look at that part alone.
    const QStringList second = PaintItemRecorder::TextsOf(device.ItemsAfterLastWipe());
    QVERIFY(second.contains(QStringLiteral("Page 2")));
    QVERIFY(!second.contains(QStringLiteral("Page 1")) && !second.contains(QStringLiteral("Page 3")));
    QVERIFY(!second.contains(QStringLiteral("Sample")));
    QVERIFY(!second.contains(QStringLiteral("- RSD(%) -")));
    // Page 1 had the title, the header and the rows of keys 0..58; page 2
    // goes on with key 59.
    QCOMPARE(second.first(), QStringLiteral("U59"));
    QVERIFY(device.Texts().contains(QStringLiteral("Page 1")));  // drawn, then wiped

    // The preview window counts once and pages through.
    QStringList shown;
    SetModalRunner([&shown](QDialog& dialog) {
      shown << dialog.objectName();
      auto* preview = qobject_cast<TPreviewBox*>(&dialog);
      if (!preview) return int(QDialog::Rejected);
      // grab() renders the widget at once, so the page drawing runs without waiting for a paint
      // event.
      preview->Palette->grab();
      if (preview->PageCount() != 3 || preview->StatusText() != QStringLiteral("Page 1 of 3")) return 77;
      preview->NextPageBtnClick();
      preview->NextPageBtnClick();
      // One click more than there are pages: from page 1 the first two reach page 3, and the third
      // has to stay there.
      preview->NextPageBtnClick();
      if (preview->CurrentPage() != 3) return 78;
      return int(QDialog::Rejected);
    });
    page.PreviewClick();
    // Closed without Print: nothing goes to the printer.
    QCOMPARE(shown, QStringList{"TPreviewBox"});
  }

  void printedTableReadsBackFromThePdf() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);  // As, Se, Hg
    for (int i = 0; i < 3; ++i)
      lists.Unknown(QString::number(i), QStringLiteral("U%1").arg(i)).Measured({11.5f + i, 22.25f, 33.0f}, {0, 0, 0});
    RenumberAllSamples(*measurement_);
    measurement_->CurrentSampleNo = 2;
    SetTableItems(*method_, {1, 0, 0, 0, 0});
    const QString pdf = dir_.filePath(QStringLiteral("table.pdf"));
    ApplicationPrinter().setOutputFileName(pdf);
    ScriptedPresenter presenter;
    int shown = 0;
    // Plays the user in place of the real dialog loop: ticks RSD beside the stored IF and
    // confirms. A dialog without the options frame, or with another title, is rejected, and then
    // no table is printed.
    SetModalRunner([&shown](QDialog& dialog) {
      ++shown;
      auto* frame = dialog.findChild<TSamplePrintFrameForm*>();
      if (!frame || dialog.windowTitle() != QStringLiteral("Print")) return int(QDialog::Rejected);
      frame->CheckBox4->click();  // RSD too
      return int(QDialog::Accepted);
    });
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.PrintClick();
    QCOMPARE(shown, 1);
    // The options frame belongs to the dialog's lifetime; the page must not keep a pointer to it
    // once the dialog has closed.
    QVERIFY(!page.PrintFrame);
    // The tick made in the dialog is written back to the method, so the next print starts from it.
    QCOMPARE(method_->PrintParams.TableItem[3], uint8_t(1));
    QCOMPARE(PdfPages(pdf), 1);
    const QStringList lines = PdfText(pdf).split(u'\n');
    int header = -1;
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].contains(QStringLiteral("Sample")) && header < 0) header = i;
    QVERIFY(header >= 0);
    QVERIFY(lines.join(u'\n').contains(QStringLiteral("- IF -")));
    QVERIFY(lines.join(u'\n').contains(QStringLiteral("- RSD(%) -")));
    QVERIFY(lines.join(u'\n').contains(QStringLiteral("Page 1")));
    // Each channel's value under its element symbol.
    const QString head = lines[header];
    QString row;
    for (int i = header + 1; i < lines.size() && row.isEmpty(); ++i)
      if (lines[i].contains(QStringLiteral("U0"))) row = lines[i];
    QVERIFY2(row.contains(QStringLiteral("11.50")), qPrintable(row));
    // Compares character columns in the laid-out text. Two characters of play are allowed because
    // pdftotext turns page positions into whole spaces and the symbol and the number differ in
    // width.
    const auto under = [&](const QString& symbol, const QString& value) {
      return qAbs(head.indexOf(symbol) - row.indexOf(value)) <= 2;
    };
    QVERIFY2(under(QStringLiteral("As"), QStringLiteral("11.50")), qPrintable(head + "\n" + row));
    QVERIFY2(under(QStringLiteral("Se"), QStringLiteral("22.25")), qPrintable(head + "\n" + row));
    QVERIFY2(under(QStringLiteral("Hg"), QStringLiteral("33.00")), qPrintable(head + "\n" + row));
  }

  void cancelledOptionsPrintNothingButKeepTheChoice() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    const QString pdf = dir_.filePath(QStringLiteral("cancelled.pdf"));
    ApplicationPrinter().setOutputFileName(pdf);
    ScriptedPresenter presenter;
    SetModalRunner([](QDialog& dialog) {
      // Ticks a second kind and then cancels, so the case can tell the stored choice from the act
      // of printing.
      if (auto* frame = dialog.findChild<TSamplePrintFrameForm*>()) frame->CheckBox2->click();
      return int(QDialog::Rejected);
    });
    SetTableItems(*method_, {1, 0, 0, 0, 0});
    Instrument instrument(*method_, *measurement_, *session_);
    TSampleForm page(instrument, *method_, *measurement_, *session_, panels_, host_);
    page.PrintClick();
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(method_->PrintParams.TableItem[1], uint8_t(1));
    // Without the print right nothing opens.
    session_->CurrentUserInfo.SetRight(8, false);
    int shown = 0;
    SetModalRunner([&shown](QDialog&) { return ++shown, int(QDialog::Accepted); });
    page.PrintClick();
    session_->CurrentUserInfo.SetRight(8, true);
    QCOMPARE(shown, 0);
    // The presenter has been there for both clicks, so this single message also means that the
    // cancelled print showed none.
    QCOMPARE(presenter.Messages().size(), 1);
  }

  // A printer that cannot start, on the sample page and the standards page:
  // an error box naming it, no operation-log line, the busy text gone.
  void failedPrintIsReported_data() {
    QTest::addColumn<bool>("standards");
    QTest::newRow("sample page") << false;
    QTest::newRow("standards page") << true;
  }
  void failedPrintIsReported() {
    QFETCH(bool, standards);
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    AddSamples(*measurement_, lists, 3);
    SetTableItems(*method_, {1, 1, 0, 0, 0});
    method_->PrintParams.StdItem[0] = method_->PrintParams.StdItem[1] = method_->PrintParams.StdItem[2] = 1;
    ScriptedPresenter presenter;
    // Takes the place of panels_ below, so the busy texts and operation-log lines the pages send
    // to the main window are recorded. Its FailureText is the one box expected.
    PrintFailureProbe probe;
    // Confirms the options dialog of either page, so that the print really gets as far as the
    // printer and fails there.
    SetModalRunner([](QDialog& dialog) {
      return dialog.findChild<TSamplePrintFrameForm*>() || dialog.findChild<TStdPrintFrameForm*>()
                 ? int(QDialog::Accepted)
                 : int(QDialog::Rejected);
    });
    if (standards) {
      TStdForm page(*method_, *measurement_, *session_, probe, nullptr);
      page.PrintCurves();
    } else {
      Instrument instrument(*method_, *measurement_, *session_);
      TSampleForm page(instrument, *method_, *measurement_, *session_, probe, host_);
      page.PrintClick();
    }
    QCOMPARE(presenter.Texts(),
             QStringList{probe.FailureText()});
    // Some busy text must have been shown before the last one can be checked; last() on an empty
    // list is not allowed.
    QVERIFY(!probe.busy.isEmpty());
    QCOMPARE(probe.busy.last(), QString());
    QCOMPARE(probe.logged, QStringList());
    QVERIFY(probe.NothingWritten());
  }

  // ---- The curve page ----

  void curvePageSlots() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(6, 2, 3, 8);
    // In each channel the two sets of values are proportional (11 to 1, 20 to 2, 5 to 3), so a
    // straight line fits them exactly. That is why 1.00000 is expected once for each curve further
    // down.
    for (int i = 0; i < 3; ++i)
      lists.Standard(QString::number(i), QString()).Measured({11.0f * (i + 1), 20.0f * (i + 1), 5.0f * (i + 1)},
                                                            {1.0f * (i + 1), 2.0f * (i + 1), 3.0f * (i + 1)});
    // Marks the second standard, key 1, as excluded. On the page it is number 2, and A's reading
    // of it would have been 22.00.
    measurement_->StdDeleteList.GetItems(1)->Value = 1;
    RenumberAllSamples(*measurement_);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    // The fit has to run before drawing, and after the exclusion above so that the second standard
    // is left out of it.
    FitCalibration(*method_, *measurement_);
    QString title;
    QWidget* frame = nullptr;
    int height = 0;
    page.PrintDialogShow(title, frame, 8, height, 400);
    QCOMPARE(title, QStringLiteral("Print"));
    QCOMPARE(height, page.PrintFrame->GroupBox->height());
    // The group box keeps a margin of 12 on both sides of the 400 it is given, which leaves 376.
    QCOMPARE(page.PrintFrame->GroupBox->width(), 400 - 2 * 12);
    page.PrintDialogClose();
    QVERIFY(!page.PrintFrame);
    QCOMPARE(page.ChannelCaptions[2], QStringLiteral("Hg"));

    // Stores the choice of curves, draws the page into a fresh recorder and returns the height of
    // each channel's caption with all the texts. The number of curves comes back through the
    // pointer. A channel that was not drawn has the height -1.
    auto captionTops = [&](std::initializer_list<int> items, int* curves) {
      int n = 0;
      for (int v : items) method_->PrintParams.StdItem[n++] = static_cast<uint8_t>(v);
      PaintItemRecorder device(QSize(800, 1100));
      {
        QPainter canvas(&device);
        *curves = page.DrawCurvePage(canvas, QRect(0, 0, 800, 1100), 0, true);
      }
      QList<double> tops;
      for (const QString& caption : {QStringLiteral("As"), QStringLiteral("Se"), QStringLiteral("Hg")}) {
        const auto* item = device.FindText(caption);
        tops << (item ? item->pos.y() : -1);
      }
      return std::make_pair(tops, device.Texts());
    };
    int curves = 0;
    const auto [all, texts] = captionTops({1, 1, 1}, &curves);
    QCOMPARE(curves, 3);
    QVERIFY(all[0] < all[1] && all[1] < all[2]);
    QVERIFY(texts.contains(QStringLiteral("Corvane standard curve")));
    QVERIFY(texts.contains(QStringLiteral("Page 1")));
    QCOMPARE(texts.count(QStringLiteral("1.00000")), 3);
    // Each curve has its own table of standards with its own heading.
    QCOMPARE(texts.count(QStringLiteral("No.")), 3);
    // The excluded standard: its number and nothing else on its line.
    QVERIFY(texts.contains(QStringLiteral("2")));
    QVERIFY(!texts.contains(QStringLiteral("22.00")));  // A's IF of standard 2
    // The third standard is still listed, so excluding the second removes its values only and does
    // not end the table there.
    QVERIFY(texts.contains(QStringLiteral("33.00")));

    const auto [gapless, ignored] = captionTops({1, 0, 1}, &curves);
    // The result counts the curves drawn, not the pages: three curves gave 3 above while filling a
    // single page.
    QCOMPARE(curves, 2);
    QCOMPARE(gapless[1], -1.0);
    QCOMPARE(gapless[2], all[1]);  // C takes the second slot
  }

  void curvePagePrintsToThePdf() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(4, 2, 3, 8);  // A+C
    for (int i = 0; i < 3; ++i)
      lists.Standard(QString::number(i), QString()).Measured({10.0f * (i + 1), 0, 5.0f * (i + 1)},
                                                            {1.0f * (i + 1), 0, 3.0f * (i + 1)});
    RenumberAllSamples(*measurement_);
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    FitCalibration(*method_, *measurement_);
    const QString pdf = dir_.filePath(QStringLiteral("curves.pdf"));
    ApplicationPrinter().setOutputFileName(pdf);
    ScriptedPresenter presenter;
    // B is ticked on purpose although the configuration does not use it; the print has to switch
    // it off.
    method_->PrintParams.StdItem[0] = method_->PrintParams.StdItem[1] = method_->PrintParams.StdItem[2] = 1;
    SetModalRunner([](QDialog& dialog) {
      return dialog.findChild<TStdPrintFrameForm*>() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    page.PrintCurves();
    // The unused channel B was not ticked (hidden), so it is off now.
    QCOMPARE(method_->PrintParams.StdItem[1], uint8_t(0));
    QCOMPARE(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    for (const char* expected : {"Corvane standard curve", "As", "Hg", "Equation of calibration curve:", "Page 1",
                                 "1.00000", "No.", "30.00"})
      QVERIFY2(text.contains(QLatin1String(expected)), expected);
  }

  void curvePreviewAndItsPrintButton() {
    SampleListsBuilder lists(*method_, *measurement_);
    lists.Channels(0, 2);
    method_->PrintParams.StdItem[0] = method_->PrintParams.StdItem[1] = method_->PrintParams.StdItem[2] = 1;
    TStdForm page(*method_, *measurement_, *session_, panels_, nullptr);
    const QString pdf = dir_.filePath(QStringLiteral("fromPreview.pdf"));
    ApplicationPrinter().setOutputFileName(pdf);
    ScriptedPresenter presenter;
    QStringList shown;
    // Called twice, the second time from inside the first: the preview's Print button opens the
    // print dialog, which goes through this same runner and is confirmed by the last line.
    SetModalRunner([&shown](QDialog& dialog) {
      shown << dialog.objectName();
      if (auto* preview = qobject_cast<TPreviewBox*>(&dialog)) {
        preview->Palette->grab();
        if (preview->PageCount() != 1) return int(QDialog::Rejected);
        preview->PrintBtnClick();
        // The runner stands in for the dialog's own loop, so it has to hand on the result that the
        // Print button left in the preview.
        return preview->result();
      }
      return int(QDialog::Accepted);
    });
    page.PreviewCurves();
    // The order shows the nesting: the preview first, then the print dialog opened from it.
    QCOMPARE(shown, (QStringList{"TPreviewBox", "TVtPrintDlgEx"}));
    // Only channel A is used: B and C are no longer printed.
    QCOMPARE(method_->PrintParams.StdItem[1], uint8_t(0));
    QCOMPARE(method_->PrintParams.StdItem[2], uint8_t(0));
    // No standard was added, and the page is still printed from the preview as one sheet.
    QCOMPARE(PdfPages(pdf), 1);
  }
};

QTEST_MAIN(tst_MeasurementPrint)
#include "tst_MeasurementPrint.moc"
