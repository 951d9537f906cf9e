// The result grid of the report page, offscreen: columns by channel
// configuration and their widths, rows that follow the sample lists at every
// paint, cell colours, title colours and the selected cell.
#include <QLatin1Char>
#include <QRect>
#include <QStringLiteral>
#include <QTest>

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>

#include "core/IMainWindowPanels.h"
#include "core/Session.h"
#include "link/Instrument.h"
#include "report/ResultTableModel.h"
#include "report/ResultTableView.h"
#include "platform/LabDatabaseClient.h"
#include "report/TKVReportForm.h"
#include "support/SampleListsBuilder.h"

namespace {

// Checks the report page's result grid in two ways: by asking its model for counts, texts and
// roles, and by sampling pixels of the painted viewport. Each test fills a Method and a
// Measurement through SampleListsBuilder and builds a Page on the same two objects, so later
// changes to them reach the grid by reference. Columns are brought up to date with
// UpdateResultColumns, rows with a paint, so a test paints before it reads rows it has just
// changed. Row 0 of the model holds the titles; samples start at row 1, standards before unknowns.
constexpr int32_t kColorA = 0x0000FF;  // red
// Red sits in the lowest byte and blue in the third, the reverse of Qt's QRgb: this value is
// expected back as QColor(0, 0, 255).
constexpr int32_t kColorB = 0xFF0000;  // blue
constexpr int32_t kColorC = 0x008000;  // green

// Read from the palette at each call, so the expected colour follows the style the test runs
// under. It needs the application object to exist.
QColor ButtonFace() { return QGuiApplication::palette().color(QPalette::Button); }

// The page, shown, with its grid painted once.
struct Page {
  // Declaration order matters: instrument and form are built from the members above them, and the
  // form is destroyed first. The Method and Measurement belong to the test and must outlive the
  // Page.
  Session session;
  Instrument instrument;
  IMainWindowPanels panels;
  LabDatabaseClient labDatabase;
  TKVReportForm form;
  Page(Method& method, Measurement& measurement)
      : instrument(method, measurement, session),
        form(instrument, method, measurement, session, labDatabase, panels) {
    form.show();
    // repaint() does nothing on a widget that is not visible, so the window has to be up before
    // Paint() can update the rows.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
  }
  ResultTableView* Grid() const { return form.ResultListGrid; }
  ResultTableModel* Model() const { return form.ResultListGrid->Model(); }
  // What the grid shows after its next paint.
  QImage Paint() const {
    // repaint() paints at once instead of queueing. This first paint may change the row count, so
    // the grab after it renders rows that already match the lists.
    Grid()->viewport()->repaint();
    return Grid()->viewport()->grab().toImage();
  }
  QColor Background(int row, int column) const {
    return Model()->data(Model()->index(row, column), Qt::BackgroundRole).value<QColor>();
  }
  QColor TextColor(int row, int column) const {
    return Model()->data(Model()->index(row, column), Qt::ForegroundRole).value<QColor>();
  }
  QString Text(int row, int column) const { return Model()->index(row, column).data().toString(); }
  // A pixel of the cell away from its text and its grid lines.
  QColor Pixel(const QImage& image, int row, int column) const {
    // visualRect gives viewport coordinates, which match an image grabbed from the viewport. The
    // cell must lie within the visible part, since a position outside the image has no valid
    // colour.
    const QRect r = Grid()->visualRect(Model()->index(row, column));
    return image.pixelColor(r.right() - 3, r.top() + 3);
  }
  QList<int> Widths() const {
    QList<int> widths;
    for (int c = 0; c < Model()->columnCount(); ++c) widths << Grid()->horizontalHeader()->sectionSize(c);
    return widths;
  }
};

// Standard i gets 10 * i and i as its first channel's values, so a row can be recognised by its
// numbers: S3 shows 30.00. An excludedIndex of -1 excludes none. Unknowns are numbered from 10,
// which keeps them apart from up to ten standards.
void AddStandardsAndUnknowns(SampleListsBuilder& lists, int standards, int excludedIndex, int unknowns) {
  for (int i = 0; i < standards; ++i) {
    auto s = lists.Standard(QString::number(i), QString("S%1").arg(i)).If({10.0f * i, 1}).Conc({1.0f * i, 2});
    if (i == excludedIndex) s.Excluded();
  }
  for (int i = 0; i < unknowns; ++i) lists.Unknown(QString::number(10 + i), QString("U%1").arg(i)).If({1, 2});
}

}  // namespace

class ResultGridTest : public QObject {
  Q_OBJECT
 private slots:
  void emptyListsAllChannels() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(6, 2, 3, 4).Colors(kColorA, kColorB, kColorC);
    Page page(method, measurement);
    page.form.UpdateResultColumns();
    page.Paint();
    // Two fixed columns plus three for each channel: 2 + 3 * 3 = 11. Two channels give 8 and one
    // gives 5.
    QCOMPARE(page.Model()->columnCount(), 11);
    QCOMPARE(page.Model()->rowCount(), 1);
    const QStringList titles{"No.", "Name", "As IF", "As Conc.", "As Unit", "Se IF",
                             "Se Conc.", "Se Unit", "Cd IF", "Cd Conc.", "Cd Unit"};
    for (int c = 0; c < 11; ++c) QCOMPARE(page.Text(0, c), titles[c]);
    // No. and Name in blue, each channel's titles in its colour, all bold.
    QCOMPARE(page.TextColor(0, 0), QColor(0, 0, 255));
    QCOMPARE(page.TextColor(0, 1), QColor(0, 0, 255));
    // From column 2 on, column c belongs to channel (c - 2) / 3, so 3, 6 and 9 are the
    // concentration titles of A, B and C.
    QCOMPARE(page.TextColor(0, 3), QColor(255, 0, 0));
    QCOMPARE(page.TextColor(0, 6), QColor(0, 0, 255));
    QCOMPARE(page.TextColor(0, 9), QColor(0, 128, 0));
    QVERIFY(page.Model()->data(page.Model()->index(0, 4), Qt::FontRole).value<QFont>().bold());
    // The background tile is for locale 2052 only.
    QVERIFY(!page.form.Image1->isVisible());
  }

  void standardsGreenUnknownsYellow() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(3, 2, 11).Colors(kColorA, kColorB, kColorC);
    AddStandardsAndUnknowns(lists, 4, 1, 3);
    Page page(method, measurement);
    page.form.UpdateResultColumns();
    const QImage image = page.Paint();
    QCOMPARE(page.Model()->columnCount(), 8);
    // One title row, three of the four standards and three unknowns.
    QCOMPARE(page.Model()->rowCount(), 7);
    const QColor green(192, 220, 192), yellow(252, 248, 199);
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The title row and the No. column are tested first because they keep the button face
        // whatever kind of sample the row holds.
        const QColor want = (row == 0 || column == 0) ? ButtonFace() : row <= 3 ? green : yellow;
        QCOMPARE(page.Background(row, column), want);
        // The model's answer alone would not show that the view paints it, so the same colour is
        // looked for in the image.
        QCOMPARE(page.Pixel(image, row, column), want);
      }
    }
    // Rows 1..3: the standards of the fit, the excluded second one left out.
    QCOMPARE(page.Text(2, 1), QString("S2"));
    QCOMPARE(page.Text(3, 2), QString("30.00"));
    QCOMPARE(page.Text(4, 1), QString("U0"));
    // Channel B without element: empty titles, still in channel B's colour.
    QCOMPARE(page.Text(0, 5), QString());
    QCOMPARE(page.Text(0, 7), QString());
    QCOMPARE(page.TextColor(0, 5), QColor(0, 0, 255));
    QCOMPARE(page.TextColor(0, 2), QColor(255, 0, 0));
    // The channel colour is for titles only; a sample's value in the same column is black.
    QCOMPARE(page.TextColor(1, 2), QColor(Qt::black));
  }

  void oneDataRowIsAllButtonFace_data() {
    QTest::addColumn<int>("standards");
    QTest::addColumn<int>("unknowns");
    QTest::newRow("one standard") << 1 << 0;
    QTest::newRow("one unknown") << 0 << 1;
    QTest::newRow("one unknown, standard excluded") << 2 << 1;
  }
  // With a single data row the green and yellow are not used, whether that row is a standard or an
  // unknown.
  void oneDataRowIsAllButtonFace() {
    QFETCH(int, standards);
    QFETCH(int, unknowns);
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2);
    AddStandardsAndUnknowns(lists, standards, standards == 2 ? 0 : -1, unknowns);
    // The helper excludes one standard at most, here index 0. Marking index 1 directly leaves the
    // unknown as the only data row.
    if (standards == 2) measurement.StdDeleteList.GetItems(1)->Value = 1;
    Page page(method, measurement);
    const QImage image = page.Paint();
    QCOMPARE(page.Model()->rowCount(), 2);
    for (int column = 0; column < 5; ++column) {
      QCOMPARE(page.Background(1, column), ButtonFace());
      QCOMPARE(page.Pixel(image, 1, column), ButtonFace());
    }
  }

  // The concentration columns say whose concentration they hold (the
  // sample page's grid shows the measured solution's).
  void concentrationColumnsSayWhatTheyHold() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(6, 2, 3, 4);
    Page page(method, measurement);
    page.form.UpdateResultColumns();
    for (int c : {3, 6, 9})
      QVERIFY(page.Model()->index(0, c).data(Qt::ToolTipRole).toString().contains(QStringLiteral("dilution multiple")));
    // The column beside it has no tooltip at all, so the text marks the concentration columns and
    // not the whole channel.
    QVERIFY(!page.Model()->index(0, 2).data(Qt::ToolTipRole).isValid());
  }

  void columnsFollowTheConfiguration() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    Page page(method, measurement);
    // Value columns fit a concentration with four decimals in the page's
    // font (cell margin one "w" either side).
    const int w = page.Grid()->ValueColumnWidth();
    const QFontMetrics metrics(page.Grid()->font());
    QVERIFY(w >= 2 * metrics.horizontalAdvance(QLatin1Char('w')) + metrics.horizontalAdvance(QStringLiteral("154.4459")));
    // The width has a floor of 60, however small the font is.
    QVERIFY(w >= 60);
    QCOMPARE(page.Widths(), (QList<int>{45, w, w, w, w}));
    lists.Channels(6, 2, 3, 4);
    page.form.UpdateResultColumns();
    QCOMPARE(page.Widths(), (QList<int>{45, w, w, w, w, w, w, w, w, w, w}));
    // Going back to one channel drops the six added columns and leaves the first five at their
    // widths.
    lists.Channels(0, 2);
    page.form.UpdateResultColumns();
    QCOMPARE(page.Widths(), (QList<int>{45, w, w, w, w}));
    // Section 4 is present in both configurations, so its width must survive the growth from 5 to
    // 11 columns, while the newly added columns start at w.
    page.Grid()->horizontalHeader()->resizeSection(4, w + 20);  // the user's width stays
    lists.Channels(6, 2, 3, 4);
    page.form.UpdateResultColumns();
    QCOMPARE(page.Widths(), (QList<int>{45, w, w, w, w + 20, w, w, w, w, w, w}));
    // 255 (no channel) keeps the count; only No. and Name carry text.
    lists.Channels(255, 2, 3, 4);
    // The record has values for all three channels, so the blank cells below come from the missing
    // channel and not from missing data.
    lists.Unknown("1", "U").If({7, 8, 9});
    page.form.UpdateResultColumns();
    page.Paint();
    QCOMPARE(page.Model()->columnCount(), 11);
    QCOMPARE(page.Text(1, 1), QString("U"));
    for (int c = 2; c < 11; ++c) {
      QCOMPARE(page.Text(0, c), QString());
      QCOMPARE(page.Text(1, c), QString());
    }
  }

  // Nothing tells the page about new or removed records: the next paint
  // brings the rows in line.
  void rowsFollowTheListsAtTheNextPaint() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2);
    AddStandardsAndUnknowns(lists, 2, -1, 1);
    Page page(method, measurement);
    page.Paint();
    // The title row, two standards and one unknown.
    QCOMPARE(page.Model()->rowCount(), 4);
    lists.Unknown("20", "Fresh").Measured({42.0f}, {0.1f});
    page.Paint();
    QCOMPARE(page.Model()->rowCount(), 5);
    QCOMPARE(page.Text(4, 1), QString("Fresh"));
    QCOMPARE(page.Text(4, 2), QString("42.00"));
    // Any later row moves up: S1 takes row 1 from S0, and the count falls from 5 to 4.
    measurement.StdDeleteList.GetItems(0)->Value = 1;  // left out of the fit
    page.Paint();
    QCOMPARE(page.Model()->rowCount(), 4);
    QCOMPARE(page.Text(1, 1), QString("S1"));
    lists.Clear();
    const QImage image = page.Paint();
    QCOMPARE(page.Model()->rowCount(), 1);
    // The title row stays and keeps its colour after the last sample is gone.
    QCOMPARE(page.Pixel(image, 0, 1), ButtonFace());
  }

  void selectedCellIsSkyBlue() {
    Method method;
    Measurement measurement;
    SampleListsBuilder lists(method, measurement);
    lists.Channels(0, 2);
    // Three data rows, so that the unknowns in rows 2 and 3 have their usual yellow and not the
    // button face of a lone row.
    AddStandardsAndUnknowns(lists, 1, -1, 2);
    Page page(method, measurement);
    // The rows must exist before a cell is selected: an index beyond the row count is invalid and
    // would make no cell current.
    page.Paint();
    const QColor sky(166, 202, 240);
    page.Grid()->setCurrentIndex(page.Model()->index(2, 2));
    QImage image = page.Paint();
    QCOMPARE(page.Pixel(image, 2, 2), sky);
    page.Grid()->setCurrentIndex(page.Model()->index(3, 3));
    image = page.Paint();
    QCOMPARE(page.Pixel(image, 3, 3), sky);
    // Only the current cell is highlighted; the one left behind returns to the colour of an
    // unknown.
    QCOMPARE(page.Pixel(image, 2, 2), QColor(252, 248, 199));
  }
};

// Creates the application object and runs the slots in order of declaration. The include after it
// is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ResultGridTest)
#include "tst_ResultGrid.moc"
