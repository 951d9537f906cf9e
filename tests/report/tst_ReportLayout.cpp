// The side-by-side report drawn on a recording device: page header and
// footer, the information and parameter grids, page breaks in print and
// preview, the curve block with its channel clearing and the table of
// results.
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

#include <QDate>
#include <QTreeWidget>
#include <cmath>
#include <limits>

#include "controls/TMyPlot.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "foundation/Constants.h"
#include "foundation/IniFile.h"
#include "core/Settings.h"
#include "report/ReportLayout.h"
#include "report/ReportPrintRun.h"
#include "report/ResultCellTexts.h"
#include "support/RecordingPaintDevice.h"
#include "support/SampleListsBuilder.h"
#include "ReportCase.h"

namespace {

// At this size the margins of one twelfth come to 66 across and 91 down, so the page body runs
// from 66 to 734 and from 91 to 1009.
constexpr int kWidth = 800;
constexpr int kHeight = 1100;

// Cuts towards zero, so that expected positions are whole numbers: a line height of 17 gives a
// step of 17 * 1.6 = 27.2, cut to 27.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// One run of the layout on a recording device, with what it left behind.
struct Run {
  // Texts, lines and rectangles carry an index on one common scale, which is what lets a page
  // break be compared with any kind of item.
  RecordingPaintDevice device;
  int result = 0;
  // Copied out of the layout because it is gone once Draw returns; the tests work out their
  // expected positions from these.
  int lineH = 0, step = 0, left = 0, top = 0, right = 0, bottom = 0;
  std::vector<int> breaks;  // item index at each new printer page

  Run(int width, int height) : device(width, height) {}

  // Runs one complete layout. The page number matters to the preview, while printing goes through
  // all pages and reports them in breaks. With countOnly the result is the number of pages,
  // otherwise the tests expect 0.
  static std::unique_ptr<Run> Draw(ReportState& state, bool preview, int page = 0, bool countOnly = false,
                                   int height = kHeight, QWidget* control = nullptr,
                                   std::function<void(ReportLayout&)> setUp = {}) {
    // The run lives on the heap because both the painter and the page callback keep its address.
    // Returning the pointer leaves the object where it is, and the painter is destroyed before the
    // caller gets to use the device.
    auto run = std::make_unique<Run>(kWidth, height);
    QPainter painter(&run->device);
    ReportLayout layout(state.method, state.measurement, state.run, painter, control, kWidth, height, preview, page,
                        countOnly);
    // With no offset, recorded coordinates can be compared directly with the margins.
    layout.PhysicalOffset = QPoint(0, 0);
    Run* r = run.get();
    // The number of items recorded so far is the index that the first item of the new page will
    // get.
    layout.NewPrinterPage = [r] { r->breaks.push_back(r->device.ItemCount()); };
    // Runs after the defaults above and before drawing, so a test can still replace any of them or
    // add curve frames and a print range.
    if (setUp) setUp(layout);
    run->result = layout.Draw();
    // Read only after Draw, so these are the measures the layout ended with.
    run->lineH = layout.LineHeight();
    run->step = layout.Step();
    run->left = layout.Left();
    run->top = layout.Top();
    run->right = layout.Right();
    run->bottom = layout.Bottom();
    return run;
  }

  // Printer page (from 1) of a recorded item.
  int PageOf(int index) const {
    // Each break at or before the index adds one page. With breaks at 40 and 90, item 39 is on
    // page 1, item 40 on page 2 and item 95 on page 3.
    int page = 1;
    for (int b : breaks)
      if (index >= b) ++page;
    return page;
  }
  // Goes by the first match, so a text repeated on several pages gives the page of its earliest
  // occurrence.
  int PageOf(const QString& text) const { return PageOf(device.First(text).index); }
  // Measured in the font the text was recorded with, so it holds for titles and for scaled
  // previews too.
  int Width(const RecordingPaintDevice::Text& t) const { return device.TextWidth(t.text, t.font); }
  // Takes the footer's font as the body font, so the run must have drawn page 1.
  int BodyHeight() const { return device.TextHeight(device.First("Page 1").font); }
  // Texts whose top lies on the given line.
  QStringList TextsAt(int top) const {
    // Returned in drawing order and without filtering by page or column. Comparing the whole list
    // therefore also fails on an unexpected extra text in the row.
    QStringList found;
    for (const auto& t : device.Texts())
      if (t.Top() == top) found << t.text;
    return found;
  }
  // Vertical lines starting at y.
  int VerticalLinesFrom(int y) const {
    // Takes the smaller y, so the direction a line was drawn in does not matter. A row of n cells
    // is expected to give n + 1 lines, and a line counts only in the row where it starts, not in
    // those it passes through.
    int n = 0;
    for (const auto& l : device.Lines())
      if (l.line.x1() == l.line.x2() && std::lround(std::min(l.line.y1(), l.line.y2())) == y) ++n;
    return n;
  }
};

}  // namespace

class tst_ReportLayout : public QObject, ReportCase {
  Q_OBJECT

 private slots:
  // Qt Test calls init and cleanup around each test function and again for each data row, so the
  // report state is opened anew for every row.
  void init() { Open(); }
  void cleanup() { Close(); }

  // Header and footer of a one-page report, printed and previewed at both
  // scales.
  void pageFrame_data() {
    QTest::addColumn<bool>("preview");
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("titleSize");
    QTest::addColumn<int>("bodySize");
    // The sizes are 20 and 10 points times the scale: at 0.6 they become 12 and 6.
    QTest::newRow("printed") << false << 1.0f << 20 << 10;
    QTest::newRow("preview zoomed") << true << 1.0f << 20 << 10;
    QTest::newRow("preview fitted") << true << 0.6f << 12 << 6;
  }
  void pageFrame() {
    QFETCH(bool, preview);
    QFETCH(float, scale);
    QFETCH(int, titleSize);
    QFETCH(int, bodySize);
    // Must be set before the run, since the layout takes its font sizes from the state while
    // drawing.
    run_->ReportScale = scale;
    auto run = Run::Draw(*state_, preview, 1, false);
    // Integer division on purpose: 800 / 12 is 66, and the right margin is 800 - 66 = 734, not a
    // separately rounded value.
    QCOMPARE(run->left, kWidth / 12);
    QCOMPARE(run->top, kHeight / 12);
    QCOMPARE(run->right, kWidth - kWidth / 12);
    QCOMPARE(run->bottom, kHeight - kHeight / 12);
    const auto footer = run->device.First("Page 1");
    QCOMPARE(footer.font.pointSize(), bodySize);
    // Which family the font resolves to depends on the machine, so a serif substitute is accepted
    // as well.
    QVERIFY(footer.font.family().contains("Serif") || footer.font.family() == "Times New Roman");
    const int body = run->BodyHeight();
    // The preview's lines are the printed ones.
    QCOMPARE(run->lineH, body);
    // The step is the height of one table row, a line and some air. The other tests count rows in
    // it.
    QCOMPARE(run->step, Trunc(run->lineH * 1.6));

    const auto title = run->device.First("Corvane measurement report");
    QCOMPARE(title.font.pointSize(), titleSize);
    // The title stands above the body, one line height over the top margin.
    QCOMPARE(title.Top(), run->top - run->lineH);
    // Centred between the margins, not on the paper: a title 300 wide starts at 66 + (668 - 300) /
    // 2 = 250.
    QCOMPARE(Trunc(title.X()), run->left + (run->right - run->left - run->Width(title)) / 2);

    const QString date = QDate::currentDate().toString("yyyy.MM.dd");
    const auto dateText = run->device.First(date);
    // Right-aligned, so the start depends on the width of the date in its own font.
    QCOMPARE(Trunc(dateText.X()), run->right - run->Width(dateText));
    QCOMPARE(dateText.Top(), Trunc(run->top + 0.5 * body));

    // Operator, auditor and page number share this line, half a line below the bottom margin. With
    // a line height of 17 that is 1009 + 8.5, cut to 1017.
    const int yF = Trunc(run->bottom + 0.5 * run->lineH);
    const auto oper = run->device.First("Operator:Alice");
    QCOMPARE(oper.Top(), yF);
    QCOMPARE(Trunc(oper.X()), run->left + body);
    const auto auditor = run->device.First("Auditor");
    QCOMPARE(auditor.Top(), yF);
    // Half of the right margin's position, 734 / 2 = 367, which is not the middle of the page at
    // 400.
    QCOMPARE(Trunc(auditor.X()), run->right / 2);
    QCOMPARE(footer.Top(), yF);
    QCOMPARE(Trunc(footer.X()), run->right - run->Width(footer));
    QCOMPARE(run->result, 0);
    QVERIFY(run->breaks.empty());

    // Counting a short report gives one page.
    QCOMPARE(Run::Draw(*state_, true, 1, true)->result, 1);
  }

  // The information grid: label and value cells, centred in their cells.
  void informationGrid() {
    method_->PrintParams.Info_Print = 1;
    method_->ReportInfo.SetReportNum("R-17");
    method_->ReportInfo.SetInstNum("SN-9");
    // Chosen to show the rounding to one decimal: 23.46 is expected as 23.5.
    method_->ReportInfo.Temperature = 23.46f;
    method_->ReportInfo.Humidity = 55.0f;
    method_->ReportInfo.SetSampleType("Water");
    method_->ReportInfo.SetMeasureSection("Lab 3");
    auto run = Run::Draw(*state_, false);
    // A quarter of the body width: 668 / 4 = 167.
    const int q = (run->right - run->left) / 4;
    const int body = run->BodyHeight();
    const auto heading = run->device.First("Measure Info.");
    QCOMPARE(heading.font.pointSize(), 15);
    const int headingY = heading.Top();
    // The first row starts one and a half steps below the top of the heading, and each further row
    // follows one step later.
    const int row0 = Trunc(headingY + 1.5 * run->step);
    // Texts are centred in the row's height: with a step of 27 and a text height of 17 they start
    // 5 below the rule.
    const int textTop = row0 + (run->step - body) / 2;
    QCOMPARE(run->TextsAt(textTop), (QStringList{"Report No.", "R-17", "Instrument SN.", "SN-9"}));
    QCOMPARE(run->TextsAt(textTop + run->step),
             (QStringList{"Temperature", QString::fromUtf8("23.5 \u00B0C"), "Humidity", "55.0 %"}));
    QCOMPARE(run->TextsAt(textTop + 2 * run->step), (QStringList{"Sample category", "Water"}));
    // Offset 6 is the seventh and last row. The rows between hold fields this test leaves unset.
    QCOMPARE(run->TextsAt(textTop + 6 * run->step), (QStringList{"Measure units", "Lab 3"}));
    // Four cells of a quarter; two cells: a quarter and the rest.
    const auto instLabel = run->device.First("Instrument SN.");
    QCOMPARE(Trunc(instLabel.X()), run->left + 2 * q + (q - run->Width(instLabel)) / 2);
    const auto water = run->device.First("Water");
    QCOMPARE(Trunc(water.X()), run->left + q + (run->right - run->left - q - run->Width(water)) / 2);
    // Seven rows: eight rules across the page, the last one step above the
    // next block.
    const int resultHeading = run->device.First("Measure result").index;
    int across = 0;
    // Only rules drawn before the result heading count, otherwise those of the result table would
    // be added to the grid's.
    for (const auto& l : run->device.HorizontalLines())
      if (l.index < resultHeading && l.line.x1() == run->left && l.line.x2() == run->right) ++across;
    QCOMPARE(across, 8);
    // Four cells need five edges and two cells need three. Both counts rely on every row drawing
    // its own vertical lines.
    QCOMPARE(run->VerticalLinesFrom(row0), 4 + 1);
    QCOMPARE(run->VerticalLinesFrom(row0 + 2 * run->step), 2 + 1);
  }

  // The eleven rows of working parameters, each label beside its value.
  void parameterGrid_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<int>("autoStd");
    QTest::addColumn<int>("readType");
    QTest::addColumn<QStringList>("pairs");  // label, value cell beside it
    // The third element puts no channel C into the element and stock texts, yet its lamp currents
    // are still listed. The stock concentrations are expected with four decimals, so 2.5 becomes
    // 2.5000.
    QTest::newRow("three channels, C without element, auto dilution")
        << 6 << QList<int>{2, 3, 11} << 1 << 0
        << QStringList{"Element", "Channel A: As    Channel B: Se",
                       "Lamp current(mA)", "A Main I: 60 Aux I: 30    B Main I: 61 Aux I: 31    C Main I: 62 Aux I: 32",
                       "Measurement mode ", "Auto dilution ",
                       "Stock Solution", "Channel A: 1.0000Channel B: 2.5000",
                       "Std. auto dilution or not", "Yes", "Read mode", "Area"};
    // For element 8 the auxiliary current is expected as 0 although the test stores 31 for channel
    // B. With autoStd at 0 the mode is single-point and no stock solution is named.
    QTest::newRow("mercury on B, single point, peak height")
        << 6 << QList<int>{2, 8, 4} << 0 << 1
        << QStringList{"Element", "Channel A: As    Channel B: Hg    Chennel C: Cd",
                       "Lamp current(mA)", "A Main I: 60 Aux I: 30    B Main I: 61 Aux I: 0    C Main I: 62 Aux I: 32",
                       "Measurement mode ", "Single-point measurement", "Stock Solution", "None",
                       "Std. auto dilution or not", "No", "Read mode", "Height"};
    // autoStd at 2 still gives the auto dilution mode but answers No to the standards question,
    // unlike 1. The channels left out keep their separating spaces, hence the four blanks in front
    // of channel B.
    QTest::newRow("C not selected") << 5 << QList<int>{2, 3, 4} << 2 << 0
        << QStringList{"Element", "    Channel B: Se", "Lamp current(mA)", "    B Main I: 61 Aux I: 31",
                       "Measurement mode ", "Auto dilution ", "Stock Solution", "Channel B: 2.5000",
                       "Std. auto dilution or not", "No"};
  }
  void parameterGrid() {
    QFETCH(int, config);
    QFETCH(QList<int>, elements);
    QFETCH(int, autoStd);
    QFETCH(int, readType);
    QFETCH(QStringList, pairs);
    lists_->Channels(config, elements[0], elements[1], elements[2]);
    method_->PrintParams.Param_Print = 1;
    // This configuration is the case with only channel B printed, so A and C are switched off
    // here.
    if (config == 5) method_->PrintParams.AData_Print = method_->PrintParams.CData_Print = 0;
    method_->LampParams.MainCurrent[0] = 60;
    method_->LampParams.MainCurrent[1] = 61;
    method_->LampParams.MainCurrent[2] = 62;
    method_->LampParams.AuxCurrent[0] = 30;
    method_->LampParams.AuxCurrent[1] = 31;
    method_->LampParams.AuxCurrent[2] = 32;
    method_->LampParams.HV = 280;
    method_->SamplingParams.Temperature = 200;
    method_->SamplingParams.GasAmt = 300;
    method_->SamplingParams.PBGasAmt = 600;
    method_->SamplingParams.HClFirsAmt = 1.0;
    method_->SamplingParams.HClSecondAmt = 1.6;
    method_->SamplingParams.SampleAmt = 1.0;
    method_->MeasureParams.IsASC = 1;
    method_->MeasureParams.ReadType = static_cast<uint16_t>(readType);
    method_->MeasureParams.DelayTime = 4;
    method_->MeasureParams.ReadTime = 15;
    method_->MeasureParams.BlankLimit = 4.0;
    method_->StockParams.IsAutoStd = static_cast<uint8_t>(autoStd);
    method_->StockParams.OrigConc[0] = 1.0;
    method_->StockParams.OrigConc[1] = 2.5;
    method_->StockParams.OrigConc[2] = 0.12345;
    auto run = Run::Draw(*state_, false);
    QCOMPARE(run->device.First("Working parameters").font.pointSize(), 15);
    // The list alternates label and value, so it is walked in twos; the bound skips a label that
    // has no value after it.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
      const auto label = run->device.First(pairs[i]);
      const auto value = run->device.First(pairs[i + 1]);
      // A text that was not found comes back empty. Checking this first gives a clear message
      // instead of a mismatch in positions.
      QVERIFY2(!label.text.isEmpty(), qPrintable(pairs[i]));
      QVERIFY2(!value.text.isEmpty(), qPrintable("missing " + pairs[i + 1]));
      // The same top and a larger x mean that the value stands in the label's row and to its
      // right.
      QCOMPARE(value.Top(), label.Top());
      QVERIFY(value.X() > label.X());
    }
    // The fixed rows, in order, one step apart.
    const QStringList labels{"Atomizer Temp. (\u00B0C)", "Element", "Lamp current(mA)", "Carrier gas(ml/min)",
                             "1st carrier liq. Vol.(ml)", "Samples(ml)", "Sampling mode", "Read mode",
                             "Delay time", "Deviation of blank", "Measurement mode "};
    const int first = run->device.First(QString::fromUtf8("Atomizer Temp. (\u00B0C)")).Top();
    // Row 0 is the temperature row. With a step of 27 the last of the eleven labels is expected
    // 270 below it.
    for (int row = 0; row < labels.size(); ++row)
      QCOMPARE(run->device.First(QString::fromUtf8(labels[row].toUtf8())).Top(), first + row * run->step);
    // Numbers differ in format from cell to cell: the temperature is a whole number, the voltage
    // has two decimals.
    QCOMPARE(run->TextsAt(first),
             (QStringList{QString::fromUtf8("Atomizer Temp. (\u00B0C)"), "200", "Neg. Voltage(V)", "280.00"}));
    QCOMPARE(run->TextsAt(first + 3 * run->step),
             (QStringList{"Carrier gas(ml/min)", "300", "Aux gas(ml/min)", "600"}));
    QCOMPARE(run->TextsAt(first + 4 * run->step),
             (QStringList{"1st carrier liq. Vol.(ml)", "1.0", "2nd carrier liq. Vol.(ml)", "1.6"}));
    QCOMPARE(run->TextsAt(first + 6 * run->step),
             (QStringList{"Sampling mode", "Automatic", "Measuring mode", "Calibration curve"}));
    // Both times are set as whole numbers, but the delay is expected with one decimal and the read
    // time without.
    QCOMPARE(run->TextsAt(first + 8 * run->step), (QStringList{"Delay time", "4.0", "Read time", "15"}));
  }

  // Rows are never split, headings keep two steps below them, and the
  // information grid goes on over a page break without its heading.
  void pageBreaksKeepRowsWhole() {
    // Information, parameters and curves together with 60 samples make the report longer than one
    // page at every height tried below.
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = method_->PrintParams.Curve_Print = 1;
    lists_->Channels(6, 2, 3, 4);
    for (int i = 0; i < 60; ++i) lists_->Unknown(QString::number(i), QString("S%1").arg(i));
    bool splitSeen = false;
    // Moving the bottom margin in small steps lets the page end fall at many different places
    // within the blocks: 133 heights in all.
    for (int height = 240; height <= 900; height += 5) {
      auto run = Run::Draw(*state_, false, 0, false, height);
      QVERIFY(!run->breaks.empty());
      // What does not fit goes to the next page, where it is placed on the
      // first line whether it fits or not.
      const int firstLine = Trunc(run->top + 0.5 * run->BodyHeight()) + run->step;
      // Tops are measured on the heading's own page, so the test holds whichever page it landed
      // on.
      for (const char* heading : {"Measure Info.", "Working parameters", "Measure result"}) {
        const auto h = run->device.First(heading);
        QVERIFY2(h.Top() + 2 * run->step <= run->bottom || h.Top() == firstLine, heading);
      }
      // A curve heading and each band need the band's height below them.
      const int plotH = (run->bottom - run->top - 7 * run->step) / 3;
      int curves = 0;
      // The same words are also the value of the measuring mode in the parameter grid, so the
      // heading is told apart by its 15 points.
      for (const auto& t : run->device.Find("Calibration curve"))
        if (t.font.pointSize() == 15) curves = t.Top();
      QVERIFY(curves + 2 * run->step + plotH <= run->bottom || curves == firstLine);
      for (const char* label : {"As", "Se", "Cd"}) {
        // A band takes its plot height and one more step, for the line of the equation under the
        // plot.
        const int band = run->device.First(label).Top();
        QVERIFY2(band + run->step + plotH <= run->bottom || band == firstLine, label);
      }
      // Every one-step cell rule lies inside the page body.
      for (const auto& l : run->device.Lines()) {
        // Only vertical lines are of interest here, as they show how far down a cell reaches.
        if (l.line.x1() != l.line.x2()) continue;
        QVERIFY(std::max(l.line.y1(), l.line.y2()) <= run->bottom);
      }
      // True when the grid starts on page 1 and its last row is on page 2. Many heights do not
      // give this, so splitSeen records that at least one did.
      if (run->PageOf("Measure Info.") == 1 && run->PageOf("Measure units") == 2) {
        splitSeen = true;
        QCOMPARE(run->device.Find("Measure Info.").size(), size_t(1));
        // The row continues right under the new page's header.
        const int body = run->BodyHeight();
        const int rowTop = Trunc(run->top + 0.5 * body) + run->step;
        const QStringList labels{"Report No.", "Temperature", "Sample category", "Sample sources",
                                 "Pretreatment", "Company", "Measure units"};
        // The search for the first moved row must end, because the last label is already known to
        // be on page 2. A result above 0 means some rows stayed with the heading.
        int firstOnPage2 = 0;
        while (run->PageOf(labels[firstOnPage2]) == 1) ++firstOnPage2;
        QVERIFY(firstOnPage2 > 0);
        // The row sits where a first line does, with its text centred, so nothing was inserted
        // between the header and the continued grid.
        QCOMPARE(run->device.First(labels[firstOnPage2]).Top(), rowTop + (run->step - body) / 2);
      }
    }
    QVERIFY(splitSeen);
  }

  // Preview of page 3 of 5: page 3 alone is drawn, and exactly as it is
  // printed: the same texts at the same places, the same rules with the
  // same pens, nothing of the pages before it (no wipe).  A page past the
  // end shows the last one.
  void previewDrawsTheRequestedPageAsPrinted() {
    method_->PrintParams.Info_Print = method_->PrintParams.Param_Print = 1;
    run_->ReportPrintSD = true;
    int count = 0;
    // Adds samples in fives until the count reaches five pages, so the test does not depend on how
    // many rows the fonts allow on a page. The limit of 400 only ends the loop if that never
    // happens.
    for (int n = 20; n < 400 && count < 5; n += 5) {
      lists_->Clear();
      for (int i = 0; i < n; ++i)
        lists_->Unknown(QString::number(i), QString("S%1").arg(i)).Measured({1.f * i, 0, 0}, {0.5f * i, 0, 0});
      count = Run::Draw(*state_, true, 1, true)->result;
    }
    // Printing must agree with the count: five pages have four breaks between them.
    QCOMPARE(count, 5);
    auto printed = Run::Draw(*state_, false);
    QCOMPARE(int(printed->breaks.size()), 4);
    // The printed run holds all pages one after another, so its items are filtered by page. The
    // preview's items are not, and anything it draws from another page shows up as a difference.
    const auto onPage = [&](int index, int page) { return printed->PageOf(index) == page; };
    for (const int page : {1, 3, 5}) {
      QWidget surface;
      surface.resize(kWidth, kHeight);
      // Page 9 does not exist in a report of five pages and must give the same picture as page 5.
      for (const int requested : page == 5 ? QList<int>{5, 9} : QList<int>{page}) {
        auto shown = Run::Draw(*state_, true, requested, false, kHeight, &surface);
        QCOMPARE(shown->result, 0);
        const QString what = QString("page %1 asked for %2").arg(page).arg(requested);
        // Each text becomes a string of content, x, baseline and point size. Comparing the lists
        // in order also checks the sequence of drawing.
        QStringList printedTexts, shownTexts;
        for (const auto& t : printed->device.Texts())
          if (onPage(t.index, page))
            printedTexts << QString("%1 %2,%3 %4").arg(t.text).arg(t.X()).arg(t.baseline.y()).arg(t.font.pointSizeF());
        for (const auto& t : shown->device.Texts())
          shownTexts << QString("%1 %2,%3 %4").arg(t.text).arg(t.X()).arg(t.baseline.y()).arg(t.font.pointSizeF());
        QVERIFY2(shownTexts == printedTexts, qPrintable(what));
        // Equal lists alone would not show that the page number is there, so the footer is looked
        // up with the number of the page shown and its size of 10 points.
        QVERIFY(shownTexts.contains(QString("Page %1 %2").arg(page).arg(shown->device.First(QString("Page %1").arg(page)).X()) +
                                    QString(",%1 10").arg(shown->device.First(QString("Page %1").arg(page)).baseline.y())));
        QStringList printedLines, shownLines;
        const auto line = [](const RecordingPaintDevice::Line& l) {
          // Pen width and style are part of the string, so a thinner or dashed rule counts as a
          // difference even at the same place.
          return QString("%1,%2-%3,%4 %5 %6").arg(l.line.x1()).arg(l.line.y1()).arg(l.line.x2()).arg(l.line.y2())
              .arg(l.pen.widthF()).arg(int(l.pen.style()));
        };
        for (const auto& l : printed->device.Lines())
          if (onPage(l.index, page)) printedLines << line(l);
        for (const auto& l : shown->device.Lines()) shownLines << line(l);
        QVERIFY2(shownLines == printedLines, qPrintable(what));
        QStringList printedRects, shownRects;
        const auto rect = [](const RecordingPaintDevice::Rect& r) {
          // Includes the brush, so a rectangle filled to wipe earlier pages would appear as an
          // extra entry in the preview's list.
          return QString("%1,%2 %3x%4 %5 %6").arg(r.rect.x()).arg(r.rect.y()).arg(r.rect.width()).arg(r.rect.height())
              .arg(int(r.brush.style())).arg(r.brush.color().name());
        };
        for (const auto& r : printed->device.Rects())
          if (onPage(r.index, page)) printedRects << rect(r);
        for (const auto& r : shown->device.Rects()) shownRects << rect(r);
        QVERIFY2(shownRects == printedRects, qPrintable(what));
      }
    }
  }

  // The curve band of one channel: plot on the left two thirds, the table
  // of standards on the right; an excluded standard shows its number only.
  void curveBand() {
    lists_->Channels(0, 2);
    lists_->Standard("1", "S1").If({10});
    // The excluded standard is in the middle, so the test can see whether the row after it moves
    // up.
    lists_->Standard("2", "S2").If({20}).Excluded();
    lists_->Standard("3", "S3").If({30});
    method_->PrintParams.Curve_Print = 1;
    // Expected below with five decimals, rounded to 0.99877.
    method_->CurveCorrelation[0] = 0.998765;
    TMyPlot plot;
    plot.resize(300, 200);
    // Given a border so that the check after the run can tell whether drawing left the control as
    // it was.
    plot.SetBorderStyle(bsSingle);
    QTreeWidget list;
    list.setHeaderLabels({"No.", "IF", "Conc. "});
    // The texts differ slightly from the standards' own signals, 10.01 against 10, so finding them
    // shows that the table is filled from this list.
    const QStringList rows[3] = {{"1", "10.01", "1.017"}, {"2", "20.01", "2.017"}, {"3", "30.01", "3.017"}};
    for (const QStringList& row : rows) list.addTopLevelItem(new QTreeWidgetItem(row));
    auto run = Run::Draw(*state_, false, 0, false, kHeight, nullptr, [&](ReportLayout& layout) {
      // Called with the channel index. Only channel 0 has controls here, and they must outlive the
      // drawing because the frame holds just their addresses.
      layout.CurveFrames = [&](int channel) {
        return channel == 0 ? ReportCurveFrame{&plot, &list} : ReportCurveFrame{};
      };
    });
    QCOMPARE(plot.BorderStyle(), bsSingle);  // restored
    const int w = run->right - run->left;
    const int plotH = (run->bottom - run->top - 7 * run->step) / 3;
    const auto heading = run->device.First("Calibration curve");
    const int bandTop = Trunc(heading.Top() + 1.5 * run->step);
    // The plot was drawn inside its rectangle.
    int plotItems = 0;
    for (const auto& l : run->device.Lines()) {
      // Picks the lines recorded after the heading that start within the band's height. They may
      // start no further right than two thirds of the body, here 734 - 222 = 512.
      if (l.index > heading.index && l.line.y1() >= bandTop && l.line.y1() < bandTop + plotH) {
        QVERIFY(l.line.x1() <= run->right - w / 3);
        ++plotItems;
      }
    }
    QVERIFY(plotItems > 0);
    const auto label = run->device.First("As");
    QCOMPARE(label.Top(), bandTop);
    const auto r2 = run->device.First("0.99877");
    // The coefficient stands in the label's column, two text lines lower.
    QCOMPARE(Trunc(r2.X()), Trunc(label.X()));
    QCOMPARE(r2.Top(), bandTop + 2 * run->BodyHeight());
    const auto equation = run->device.StartingWith("Equation of calibration curve: ");
    QCOMPARE(equation.size(), size_t(1));
    // The equation begins exactly where the plot's height ends, in the step kept free for it.
    QCOMPARE(equation[0].Top(), bandTop + plotH);
    // The table of standards.
    const int tableLeft = run->left + 2 * (w / 3);
    // The table's three columns share the rest of the width: it starts at 66 + 2 * 222 = 510, and
    // each column is 224 / 3 = 74 wide.
    const int tw = (run->right - tableLeft) / 3;
    const auto caption = run->device.First("Conc. ");
    QCOMPARE(caption.Top(), bandTop);
    QCOMPARE(Trunc(caption.X()), tableLeft + 2 * tw);
    // Standard n is n steps below the captions, so the third stays in row 3 and the excluded one
    // keeps its place.
    QCOMPARE(run->device.First("3.017").Top(), bandTop + 3 * run->step);
    QCOMPARE(Trunc(run->device.First("2").X()), tableLeft);
    // The signal and concentration of the excluded standard must both be missing, while its number
    // was just found.
    QVERIFY(!run->device.Has("20.01"));
    QVERIFY(!run->device.Has("2.017"));
    QVERIFY(run->device.Has("10.01"));
  }

  // A+B with C selected: the curve block clears C for good (saved so) and
  // the table has no C columns; without the curve block C stays.
  void curveBlockClearsMissingChannels_data() {
    QTest::addColumn<bool>("curves");
    QTest::newRow("curve block on") << true;
    QTest::newRow("curve block off") << false;
  }
  void curveBlockClearsMissingChannels() {
    QFETCH(bool, curves);
    // Sets up a configuration with A and B only, although an element for C is passed and C is
    // still selected for printing.
    lists_->Channels(3, 2, 3, 4);
    lists_->Unknown("1", "U1").Measured({1, 2, 3}, {0.1f, 0.2f, 0.3f});
    method_->PrintParams.Curve_Print = curves;
    auto run = Run::Draw(*state_, false);
    // Drawing writes to the method itself, so the cleared selection is still seen after the run. A
    // caller that draws with the curve block must expect this change.
    QCOMPARE(method_->PrintParams.CData_Print, uint8_t(curves ? 0 : 1));
    QCOMPARE(method_->PrintParams.AData_Print, uint8_t(1));
    QCOMPARE(method_->PrintParams.BData_Print, uint8_t(1));
    QCOMPARE(run->device.Has("Cd IF"), !curves);
    QVERIFY(run->device.Has("Se IF"));
    if (!curves) return;
    QTemporaryDir dir;
    // Sends the settings to a temporary folder, so the test does not write over real ones.
    SetProgramFolder(dir.path());
    QVERIFY(SaveSettings(*method_, *measurement_));
    IniFile ini;
    QVERIFY(ini.Load(IniFileName()));
    // The default of a question mark separates a missing key from a stored 0.
    QCOMPARE(ini.ReadString("Print", "CData_Print", "?"), QString("0"));
    // The program folder is set for the whole process, while the temporary one is deleted at the
    // end of this function, so it must not stay in use for later tests.
    SetProgramFolder(QString());
  }

  // Rows of the result table: fitted standards left out, excluded ones not
  // counted against the samples, the range without gaps.
  void resultRows() {
    lists_->Channels(0, 2);
    lists_->Standard("S.1", "Std1");
    lists_->Standard("S.2", "Std2").Excluded();
    lists_->Standard("S.3", "Std3").Excluded();
    lists_->Standard("S.4", "Std4");
    for (int i = 1; i <= 4; ++i) lists_->Unknown(QString::number(i), QString("Unk%1").arg(i));
    auto all = Run::Draw(*state_, false);
    for (int i = 1; i <= 4; ++i) QVERIFY(all->device.Has(QString("Unk%1").arg(i)));
    // No standard appears among the results, whether fitted or excluded. The two kinds are mixed
    // so that a wrong count of either would cost a sample row above.
    for (int i = 1; i <= 4; ++i) QVERIFY(!all->device.Has(QString("Std%1").arg(i)));
    QCOMPARE(all->device.First("Unk2").Top(), all->device.First("Unk1").Top() + all->step);
    // The title box above the column titles.
    const auto box = all->device.First("Simultaneous Atomic Fluorescence Spectrometer -- Veltrane Instruments Ltd");
    // The column titles take the row directly below the box.
    QCOMPARE(all->device.First("No.").Top(), box.Top() + all->step);

    method_->PrintParams.ReportRangeStyle = 1;
    // The range holds sample numbers as texts. It is assigned in the set-up step because it
    // belongs to the layout, not to the stored method.
    auto ranged = Run::Draw(*state_, false, 0, false, kHeight, nullptr,
                            [](ReportLayout& layout) { layout.PrintRange = {"1", "4"}; });
    QVERIFY(!ranged->device.Has("Unk2"));
    QVERIFY(!ranged->device.Has("Unk3"));
    // Samples outside the range take no row: number 4 comes directly under number 1 and still
    // shows its own number.
    QCOMPARE(ranged->device.First("Unk4").Top(), ranged->device.First("Unk1").Top() + ranged->step);
    QCOMPARE(ranged->device.First("4").Top(), ranged->device.First("Unk4").Top());
  }

  // A row that reaches the bottom margin breaks the page before its sample
  // is tested against the range: the last page may hold only the title box.
  void rowAtTheBottomBreaksEvenOutOfRange() {
    for (int i = 1; i <= 80; ++i) lists_->Unknown(QString::number(i), QString("Unk%1").arg(i));
    // A first run without a range finds out where the page ends, so the test does not rely on font
    // sizes.
    auto all = Run::Draw(*state_, false);
    QVERIFY(!all->breaks.empty());
    int firstOnPage2 = 0;
    for (int i = 1; i <= 80 && !firstOnPage2; ++i)
      if (all->PageOf(QString("Unk%1").arg(i)) == 2) firstOnPage2 = i;
    // At least one sample must be on page 1, otherwise the range built below would be empty.
    QVERIFY(firstOnPage2 > 1);
    method_->PrintParams.ReportRangeStyle = 1;
    // Exactly the samples of page 1, so the next one is both at the bottom margin and out of
    // range.
    QStringList range;
    for (int i = 1; i < firstOnPage2; ++i) range << QString::number(i);
    auto ranged = Run::Draw(*state_, false, 0, false, kHeight, nullptr, [&](ReportLayout& layout) { layout.PrintRange = range; });
    // The break still happens although no later sample is printed, and it happens only once, as
    // the samples after it take no space.
    QCOMPARE(ranged->breaks.size(), size_t(1));
    const QString box = "Simultaneous Atomic Fluorescence Spectrometer -- Veltrane Instruments Ltd";
    // The box is repeated at the top of the second page, which here holds no sample row.
    QCOMPARE(ranged->device.Find(box).size(), size_t(2));
    QCOMPARE(ranged->PageOf(ranged->device.Find(box)[1].index), 2);
    QVERIFY(ranged->device.Has("Page 2"));
    for (const auto& t : ranged->device.Texts())
      if (t.text.startsWith("Unk")) QCOMPARE(ranged->PageOf(t.index), 1);
  }

  // A name wider than its column makes its row k steps high, wrapped at
  // its spaces (17 columns leave no room for it whole); the other cells are
  // centred in the higher row.
  void longNameMakesHighRow() {
    lists_->Channels(6, 2, 3, 4);
    // Both extras on three channels make 2 + 3 * 5 = 17 columns, which leaves the name column
    // narrow.
    run_->ReportPrintSD = run_->ReportPrintRSD = true;
    const QString name = "Soil sample from the northern field plot number 12";
    lists_->Unknown("1", name);
    lists_->Unknown("2", "Short");
    auto run = Run::Draw(*state_, false);
    const int body = run->BodyHeight();
    // The row's rules above and below its number.
    const int at = run->device.First("1").Top();
    // Looks for the rules around the number: the lowest one at or above it and the highest one
    // below it. Only rules starting at the left margin separate rows, so the others are skipped.
    int rowTop = 0;
    int nextTop = run->bottom;
    for (const auto& l : run->device.HorizontalLines()) {
      if (l.line.x1() != run->left) continue;
      const int y = Trunc(l.line.y1());
      if (y <= at) rowTop = std::max(rowTop, y);
      else nextTop = std::min(nextTop, y);
    }
    // With rules at 200 and 281 and a step of 27 the row is 3 steps high. The division drops a
    // remainder, so the next check proves that the height is an exact multiple.
    const int k = (nextTop - rowTop) / run->step;
    QCOMPARE(nextTop, rowTop + k * run->step);
    QVERIFY(k > 1);
    // The number is centred in the whole row: for 3 steps of 27 and a text height of 17 it starts
    // (81 - 17) / 2 = 32 below the rule.
    QCOMPARE(run->device.First("1").Top(), rowTop + (k * run->step - body) / 2);
    // The name is wrapped at its spaces over the row's lines.
    QStringList pieces;
    for (const auto& t : run->device.Texts())
      if (t.Top() >= rowTop && t.Top() < nextTop && name.contains(t.text) && t.text != "1") pieces << t.text;
    // One piece per step, so the row is no higher than its wrapped name needs.
    QCOMPARE(pieces.size(), k);
    // Joining the pieces with single spaces must give back the name, which shows that no word was
    // split, lost or moved.
    QCOMPARE(pieces.join(u' '), name);
    bool bottomRule = false;
    for (const auto& l : run->device.HorizontalLines())
      if (l.line.y1() == nextTop && l.line.x1() == run->left) bottomRule = true;
    QVERIFY(bottomRule);
  }

  // A row of a wrapped name moves to the next page when all its lines do
  // not fit: nothing of the table reaches the footer, whatever the page
  // height.
  void highRowsStayAboveTheFooter() {
    lists_->Channels(0, 2);
    method_->PrintParams.BData_Print = method_->PrintParams.CData_Print = 0;
    const QString name = "Soil sample from the northern field plot number %1";
    // Every third sample gets the long name, so high and low rows alternate and a high row meets
    // the page end in different positions.
    for (int i = 1; i <= 30; ++i) lists_->Unknown(QString::number(i), i % 3 ? QString("S%1").arg(i) : name.arg(i));
    // Steps of 7 shift the bottom margin by part of a row at a time, giving 86 page heights.
    for (int height = 500; height <= 1100; height += 7) {
      auto run = Run::Draw(*state_, false, 0, false, height);
      for (const auto& l : run->device.Lines())
        QVERIFY2(std::max(l.line.y1(), l.line.y2()) <= run->bottom, qPrintable(QString::number(height)));
      for (const auto& t : run->device.Texts()) {
        // These texts belong to the footer, which lies below the bottom margin by design.
        if (t.text.startsWith("Operator") || t.text == "Auditor" || t.text.startsWith("Page ")) continue;
        // The lower edge of the text is tested, not just its top, so a last wrapped line may not
        // hang over the margin.
        QVERIFY2(t.Top() + run->BodyHeight() <= run->bottom,
                 qPrintable(QString("%1 at %2, height %3").arg(t.text).arg(t.Top()).arg(height)));
      }
    }
  }

  // Counting pages measures the values only where they may not fit; the
  // count is the printed one whatever the values, the wide ones wrapping
  // their rows (17 columns, a short page).
  void countFollowsWideValues_data() {
    QTest::addColumn<float>("ifValue");
    QTest::addColumn<float>("conc");
    QTest::addColumn<float>("sd");
    // The reference case, followed by rows that each make one kind of value too wide or not a
    // number.
    QTest::newRow("values that fit") << 1234.56f << 12.3456f << 0.0123f;
    QTest::newRow("wide signal") << 123456789.f << 12.3456f << 0.0123f;
    QTest::newRow("very wide signal") << 1e20f << 12.3456f << 0.0123f;
    QTest::newRow("wide concentration") << 1234.56f << 9.87654e15f << 0.0123f;
    QTest::newRow("wide negative SD") << 1234.56f << 12.3456f << -9.87654e15f;
    QTest::newRow("signal not a number") << std::numeric_limits<float>::quiet_NaN() << 12.3456f << 0.0123f;
  }
  void countFollowsWideValues() {
    QFETCH(float, ifValue);
    QFETCH(float, conc);
    QFETCH(float, sd);
    lists_->Channels(6, 2, 3, 4);
    run_->ReportPrintSD = run_->ReportPrintRSD = true;
    for (int i = 1; i <= 60; ++i) {
      auto sample = lists_->Unknown(QString::number(i), QString("AS%1").arg(i, 8, 10, QChar('0')));
      // Only every fourth sample carries the values under test, so wide and ordinary rows share a
      // page and an error in row height moves the page breaks.
      if (i % 4 == 0) sample.Measured({ifValue, 1, 2}, {conc, 0.5f, 0.25f}).Sd({sd, 0.1f, 0.1f});
      else sample.Measured({1, 2, 3}, {0.5f, 0.25f, 0.125f});
    }
    const int height = 600;
    auto printed = Run::Draw(*state_, false, 0, false, height);
    auto counted = Run::Draw(*state_, true, 1, true, height);
    // There is one page more than there are breaks. Counting and printing must agree, or the
    // preview would offer a page that does not exist or hide the last one.
    QCOMPARE(counted->result, int(printed->breaks.size()) + 1);
    // Every value stays inside its row: no text crosses a row's rule.
    for (const auto& t : printed->device.Texts()) {
      const int bottom = t.Top() + printed->device.TextHeight(t.font);
      // A rule is harmless if it starts away from the left margin, is on another page, or lies at
      // or beyond the text's upper or lower edge. Anything else cuts through the text.
      for (const auto& l : printed->device.HorizontalLines())
        QVERIFY2(l.line.x1() != printed->left || printed->PageOf(l.index) != printed->PageOf(t.index) ||
                     l.line.y1() <= t.Top() || l.line.y1() >= bottom,
                 qPrintable(t.text));
    }
    // The last page drawn in the preview is the printed one.
    auto last = Run::Draw(*state_, true, counted->result, false, height);
    int texts = 0;
    // Adds 1 for each text on the last page, as the comparison gives 0 or 1.
    for (const auto& t : printed->device.Texts()) texts += printed->PageOf(t.index) == counted->result;
    QCOMPARE(int(last->device.Texts().size()), texts);
  }

  // Column count: No. and Name, then 3, 4 or 5 per selected channel.
  void resultColumns_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("selected");  // bit 0 A, 1 B, 2 C
    QTest::addColumn<bool>("sd");
    QTest::addColumn<bool>("rsd");
    QTest::addColumn<int>("columns");
    // The expected count is 2 plus, for each selected channel, 3 and one more for each of SD and
    // RSD: A and C with SD give 2 + 2 * 4 = 10.
    QTest::newRow("A") << 0 << 1 << false << false << 5;
    QTest::newRow("A with SD") << 0 << 1 << true << false << 6;
    QTest::newRow("A with RSD") << 0 << 1 << false << true << 6;
    QTest::newRow("A+B+C with both") << 6 << 7 << true << true << 17;
    QTest::newRow("A+C with SD") << 4 << 5 << true << false << 10;
    QTest::newRow("no channel") << 6 << 0 << true << true << 2;
  }
  void resultColumns() {
    QFETCH(int, config);
    QFETCH(int, selected);
    QFETCH(bool, sd);
    QFETCH(bool, rsd);
    QFETCH(int, columns);
    lists_->Channels(config, 2, 3, 4);
    lists_->Unknown("1", "U1").Measured({1, 2, 3}, {0.1f, 0.2f, 0.3f}).Sd({0.01f, 0.02f, 0.03f});
    // Takes the selection apart bit by bit: 5 is binary 101, so A and C are printed and B is not.
    method_->PrintParams.AData_Print = selected & 1;
    method_->PrintParams.BData_Print = (selected >> 1) & 1;
    method_->PrintParams.CData_Print = (selected >> 2) & 1;
    run_->ReportPrintSD = sd;
    run_->ReportPrintRSD = rsd;
    auto run = Run::Draw(*state_, false);
    const int body = run->BodyHeight();
    const auto box = run->device.First("Simultaneous Atomic Fluorescence Spectrometer -- Veltrane Instruments Ltd");
    // Goes from the text back to the top of its cell, then one row down. With the text at 205, a
    // step of 27 and a height of 17 this is 205 - 5 + 27 = 227.
    const int titleRow = box.Top() - (run->step - body) / 2 + run->step;
    QCOMPARE(run->VerticalLinesFrom(titleRow), columns + 1);
    // Collects the column edges of the title row. They are sorted so that the first two bound the
    // first column whatever order they were drawn in.
    QList<int> edges;
    for (const auto& l : run->device.Lines())
      if (l.line.x1() == l.line.x2() && std::lround(std::min(l.line.y1(), l.line.y2())) == titleRow)
        edges << Trunc(l.line.x1());
    std::sort(edges.begin(), edges.end());
    QCOMPARE(edges.first(), run->left);
    const auto no = run->device.First("No.");
    // The title is centred between the first two edges, using its own width.
    QCOMPARE(Trunc(no.X()), edges[0] + (edges[1] - edges[0] - run->Width(no)) / 2);
    // A title too wide for its column wraps at its space, never inside a
    // word, and nothing is printed below the legible minimum.
    const auto hasTitle = [&](const QString& title) {
      // Accepts the title whole or as its first word and the remainder recorded as separate texts.
      return run->device.Has(title) || (run->device.Has(title.section(' ', 0, 0)) && run->device.Has(title.section(' ', 1)));
    };
    // Compared for equality, so the title must also be missing when the option or the channel is
    // off.
    QCOMPARE(hasTitle("As SD"), sd && (selected & 1));
    QCOMPARE(hasTitle("As RSD"), rsd && (selected & 1));
    QVERIFY(run->device.Has("Name"));
    // The minimum shrinks with the report scale; the 0.01 allows for rounding in the font size.
    for (const auto& text : run->device.Texts())
      QVERIFY2(text.font.pointSizeF() >= ReportLayout::kMinCellPoints * run_->ReportScale - 0.01, qPrintable(text.text));
    // Without channels a row consists of the number and the name alone.
    if (selected == 0) QCOMPARE(run->TextsAt(run->device.First("U1").Top()), (QStringList{"1", "U1"}));
  }
};

// Provides the application object the widgets in these tests need. The moc file is included below
// because the class is declared in this source file and not in a header.
QTEST_MAIN(tst_ReportLayout)
#include "tst_ReportLayout.moc"
