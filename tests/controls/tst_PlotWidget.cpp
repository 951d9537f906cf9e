// The chart control on the offscreen platform: layout, labels, conversions,
// auto-size, live segments, re-entrance and printing.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "controls/TMyPlot.h"
#include "support_PlotProbe.h"

namespace {

// Draws the plot into an image of its own size (unbuffered path) and
// returns the image.
QImage DrawInto(TMyPlot& plot, TRect R = TRect(0, 0, 400, 200), QSize size = QSize(400, 200)) {
  // The image may be larger than R, so a test can place the plot anywhere inside it.
  QImage image(size, QImage::Format_RGB32);
  // Magenta marks pixels the plot left untouched, so they cannot pass for the white body or a red
  // line.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  // A painter on an image starts with the application's font, not the widget's. Margins and label
  // rectangles come from font metrics, so the font has to be set before the layout is done.
  painter.setFont(plot.font());
  plot.PrintTo(painter, R);
  return image;
}

// Waits up to two seconds for a counter that a handler raises while qWaitFor runs the event loop.
// It is taken by reference because the lambda has to see the new value; a count already above zero
// returns at once.
bool WaitForPaint(int& paints) {
  return QTest::qWaitFor([&] { return paints > 0; }, 2000);
}

}  // namespace

// Each test builds its own plot, so no state passes from one to the next. Most draw into an image
// through DrawInto; the live point tests show the widget, because live segments go to its screen
// picture.
class PlotWidgetTest : public QObject {
  Q_OBJECT
 private slots:
  void newPlotDefaults();
  void valueToPointExample();
  void zeroRangeMapsToEdges();
  void leftMarginFromFontMetrics();
  void labelCounts_data();
  void labelCounts();
  void labelTextHandlerReplacesText();
  void tickLabelsCarryTheDecimalsTheyNeed_data();
  void tickLabelsCarryTheDecimalsTheyNeed();
  void autoSize();
  void autoSizeWithoutDataChangesNothing();
  void livePointsDrawWithoutFullRedraw();
  void livePointAfterPrintingRedrawsOnce();
  void livePointsShowAtThePacersRate();
  void nestedDrawReturnsAtOnce();
  void printToPdf();
  void peakMarkNearTopFlipsBelow();
  void resizeRecreatesBuffer();
  void seriesAreClippedToBody();
};

// Checks the state before any draw, then grabs the widget, which forces the first layout, and
// checks sizes and colours from the result.
void PlotWidgetTest::newPlotDefaults() {
  TMyPlot plot;
  QCOMPARE(plot.size(), QSize(400, 200));
  QCOMPARE(plot.BodyColor(), clWhite);
  QCOMPARE(plot.Color(), clBtnFace);
  QCOMPARE(plot.BorderStyle(), bsNone);
  QVERIFY(plot.BufferedDisplay());
  QVERIFY(plot.AllowZoom);
  QCOMPARE(plot.ZoomFillColor, TColor(0xB4F0A0));
  // There is no layout before the first draw, so the body rectangle is still empty.
  QCOMPARE(plot.BodyRect(), TRect());
  // Buffering is on, yet until something is drawn the canvas is still the widget itself.
  QCOMPARE(plot.DCanvas(), static_cast<QPaintDevice*>(&plot));

  const QImage image = plot.grab().toImage();
  const TRect B = plot.BodyRect();
  QVERIFY(B.Width() > 100 && B.Height() > 50);
  QPoint inside;
  plot.ValueToPoint(55.3, 55.3, &inside);  // between grid lines
  QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
  QCOMPARE(image.pixelColor(1, 1), ToQColor(clBtnFace));
  QCOMPARE(plot.DWidth(), 400);
  QCOMPARE(plot.DHeight(), 200);

  CountingPlot counting;
  counting.SetBodyColor(clWhite);  // unchanged: no repaint
  QCOMPARE(counting.invalidations, 0);
  counting.SetBodyColor(clRed);
  QCOMPARE(counting.invalidations, 1);
}

// Fixes the body at round coordinates so that the conversions can be worked out by hand, then
// checks scaling, truncation and the way back from pixel to value.
void PlotWidgetTest::valueToPointExample() {
  TMyPlot plot;
  DrawInto(plot);
  // The margins come from the font and not from the rectangle's position, so they can be measured
  // once and used to shift the plot. Starting at 50 - left puts the body's left edge at 50, and
  // ending at 350 + right puts its right edge at 350.
  const int left = plot.BodyRect().Left;
  const int right = 400 - plot.BodyRect().Right;
  // Lay the plot out so that its body runs from x = 50, 300 pixels wide.
  DrawInto(plot, TRect(50 - left, 0, 350 + right, 200), QSize(500, 200));
  QCOMPARE(plot.BodyRect().Left, 50);
  QCOMPARE(plot.BodyRect().Width(), 300);
  QPoint p;
  plot.ValueToPoint(50, 0, &p);
  // The axis runs from 0 to 100 over 300 pixels, so sx is 3 and 50 lands at 50 + 150 = 200.
  QCOMPARE(p.x(), 200);
  plot.ValueToPoint(100, 0, &p);
  QCOMPARE(p.x(), plot.BodyRect().Right);
  plot.ValueToPoint(150, 0, &p);
  // 50 + 150 * 3 = 500, which is 150 pixels past the body's right edge at 350.
  QCOMPARE(p.x(), 500);  // not clamped
  QCOMPARE(p.y(), plot.BodyRect().Bottom);
  plot.ValueToPoint(0, 100, &p);
  QCOMPARE(p, QPoint(50, plot.BodyRect().Top));
  plot.ValueToPoint(1, 1, nullptr);  // no target: nothing happens

  // Truncation toward zero, computed as X*sx - XMin*sx.
  plot.BottomAxis()->SetMinMax(-10, 20);  // sx = 10
  // -10.05 * 10 + 100 is -0.5. Rounding down instead of toward zero would give 49 here.
  plot.ValueToPoint(-10.05, 0, &p);
  QCOMPARE(p.x(), 50 + 0);  // -0.5 truncates to 0
  plot.ValueToPoint(-9.95, 0, &p);
  QCOMPARE(p.x(), 50);  // 0.5 truncates to 0
  // Where the two products round differently from the difference.
  plot.BottomAxis()->SetMinMax(0.1, 3.1);  // sx = 100
  plot.ValueToPoint(0.11, 0, &p);
  QCOMPARE(p.x(), 50 + 1);  // 11 - 10 = 1, not trunc(0.99999...)
  plot.ValueToPoint(0.57, 0, &p);
  QCOMPARE(p.x(), 50 + 46);  // 57 - 10 = 46.999..., not trunc(47.0)
  plot.BottomAxis()->SetMinMax(-10, 20);

  double x = 0, y = 0;
  // The reverse of the scaling with sx = 10: (200 - 50) / 10 - 10 = 5. The bottom edge gives the
  // left axis's minimum, 0.
  plot.PointToValue(QPoint(200, plot.BodyRect().Bottom), &x, &y);
  QCOMPARE(x, 5.0);
  QCOMPARE(y, 0.0);
}

// An axis whose minimum equals its maximum has no scale to divide by, so conversions fall back to
// fixed results.
void PlotWidgetTest::zeroRangeMapsToEdges() {
  TMyPlot plot;
  DrawInto(plot);
  plot.BottomAxis()->SetMinMax(5, 5);
  QPoint p;
  plot.ValueToPoint(7, 50, &p);
  QCOMPARE(p.x(), plot.BodyRect().Left);
  plot.ValueToPoint(5, 50, &p);
  QCOMPARE(p.x(), plot.BodyRect().Left);  // the lower-edge snap is tested last
  double x = -1;
  // Pixel 300 is far from the left edge, but the range holds one value, so the answer is 5. The y
  // target may be null when it is not wanted.
  plot.PointToValue(QPoint(300, 10), &x, nullptr);
  QCOMPARE(x, 5.0);
}

// Derives the expected body rectangle from the same font metrics that the plot uses, so the test
// holds for whatever font the platform supplies.
void PlotWidgetTest::leftMarginFromFontMetrics() {
  TMyPlot plot;
  // Metrics depend on the paint device, so they are taken from an image of the same format as the
  // one DrawInto uses.
  QImage probe(10, 10, QImage::Format_RGB32);
  QPainter painter(&probe);
  painter.setFont(plot.font());
  // Copied while the painter is active, since metrics cannot be asked of it after end().
  const QFontMetrics fm = painter.fontMetrics();
  painter.end();
  // The side margins follow the width of this format text itself, not the width of the labels that
  // get drawn.
  const int formatWidth = fm.horizontalAdvance(QStringLiteral("##0.00##"));
  const int h = fm.height();

  DrawInto(plot);
  // With a format width of 60 and h of 16, for example, the body runs from x = 57 to 335 and from
  // y = 40 to 152.
  QCOMPARE(plot.BodyRect().Left, formatWidth - 3);
  QCOMPARE(plot.BodyRect().Top, int(2.5 * h));
  QCOMPARE(plot.BodyRect().Right, 400 - (formatWidth + 5));
  QCOMPARE(plot.BodyRect().Bottom, 200 - 3 * h);

  plot.LeftAxis()->SetTitle(QStringLiteral("Intensity"));
  DrawInto(plot);
  // A horizontal title adds its whole width and the width of one "W" as a gap.
  QCOMPARE(plot.BodyRect().Left,
           formatWidth - 3 + fm.horizontalAdvance(QStringLiteral("Intensity")) + fm.horizontalAdvance(u'W'));
  plot.LeftAxis()->SetTitleAngle(90);
  DrawInto(plot);
  // Turned by 90 degrees, the title needs room for its height instead of its length: one and a
  // half lines, however long the text is.
  QCOMPARE(plot.BodyRect().Left, int(formatWidth - 3 + 1.5 * h));

  // Outer ticks push the body in by their length (half a "W" by default).
  plot.LeftAxis()->SetTitle(QString());
  plot.LeftAxis()->SetTickVisible(true);
  plot.LeftAxis()->SetTickStyle(ttsOuter);
  // With an explicit margin of 4 the strip below the body is 2h + 4 + 5 instead of 3h; with h = 16
  // the body's bottom moves from 152 to 159.
  plot.BottomAxis()->SetMargin(4);
  DrawInto(plot);
  QCOMPARE(plot.BodyRect().Left, formatWidth - 3 + fm.horizontalAdvance(u'W') / 2);
  QCOMPARE(plot.BodyRect().Bottom, 200 - (2 * h + 4 + 5));
}

// Rows of axis, split and range with the label texts they must give, in the order in which the
// axis lists them.
void PlotWidgetTest::labelCounts_data() {
  QTest::addColumn<int>("axis");  // 0 left, 1 bottom, 2 right
  // The distance between labels in percent of the range; 0 leaves the choice to the axis.
  QTest::addColumn<int>("split");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("left default") << 0 << 10 << 0.0 << 100.0
                                << QStringList{"0.00",  "10.00", "20.00", "30.00", "40.00", "50.00",
                                               "60.00", "70.00", "80.00", "90.00", "100.00"};
  // Steps of 30 stop at 90, but the maximum still gets its label, so the last gap is just 10.
  QTest::newRow("left split 30") << 0 << 30 << 0.0 << 100.0
                                 << QStringList{"0.00", "30.00", "60.00", "90.00", "100.00"};
  // Left to itself, the left axis divides its range into quarters, and so does the right axis
  // below.
  QTest::newRow("left split 0") << 0 << 0 << 0.0 << 100.0
                                << QStringList{"0.00", "25.00", "50.00", "75.00", "100.00"};
  // One step already passes the end of the range, so the two limits are all that is labelled.
  QTest::newRow("left split 150") << 0 << 150 << 0.0 << 100.0 << QStringList{"0.00", "100.00"};
  QTest::newRow("right split 0") << 2 << 0 << 0.0 << 100.0
                                 << QStringList{"0.00", "25.00", "50.00", "75.00", "100.00"};
  // The automatic bottom axis starts with the maximum and then goes down in round steps, here 6,
  // 4, 2, 0. Handlers see these indexes, so index 0 is the maximum, not the minimum.
  QTest::newRow("bottom auto 7.3") << 1 << 0 << 0.0 << 7.3
                                   << QStringList{"7.30", "6.00", "4.00", "2.00", "0.00"};
  // Below zero the automatic steps are dropped and the two limits remain, maximum first again.
  QTest::newRow("bottom auto below zero") << 1 << 0 << -1.0 << 7.3 << QStringList{"7.30", "-1.00"};
  // A fixed split lists the labels from the minimum upward, the reverse of the automatic bottom
  // order.
  QTest::newRow("bottom split 50") << 1 << 50 << 0.0 << 1.0 << QStringList{"0.00", "0.50", "1.00"};
}

void PlotWidgetTest::labelCounts() {
  QFETCH(int, axis);
  QFETCH(int, split);
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(QStringList, texts);
  TMyPlot plot;
  TMyAxis* a = axis == 0 ? plot.LeftAxis() : axis == 1 ? plot.BottomAxis() : plot.RightAxis();
  a->SetSplitValue(split);
  a->SetMinMax(min, max);
  DrawInto(plot);
  QCOMPARE(a->LabelTexts(), texts);
  // One rectangle for each text, since both lists are indexed by label.
  QCOMPARE(a->LabelRects().size(), texts.size());
  QVERIFY(plot.TopAxis()->LabelRects().isEmpty());
  const TRect B = plot.BodyRect();
  if (axis == 0) {
    QCOMPARE(a->LabelRects().first().Bottom, B.Bottom);  // lowest label sits on the edge
    // Left labels are right-aligned and end 2 pixels before the body.
    QCOMPARE(a->LabelRects().first().Right, B.Left - 2);
    const TRect topLabel = a->LabelRects().last();
    // Unlike the lowest label, the top one is centred on its edge: 16 pixels high at a body top of
    // 40, it starts at 32.
    QCOMPARE(topLabel.Top, B.Top - topLabel.Height() / 2);
  } else if (axis == 1) {
    for (const TRect& r : a->LabelRects()) QCOMPARE(r.Top, B.Bottom + 5);
  } else {
    QCOMPARE(a->LabelRects().first().Left, B.Right + 1);
  }
  // A hidden axis keeps the rectangles of its last visible draw.
  a->SetVisible(false);
  DrawInto(plot);
  QCOMPARE(a->LabelRects().size(), texts.size());
}

// A left axis's ticks a quarter of the range apart: a format with too few
// decimals gets those the step needs, never two equal labels.
void PlotWidgetTest::tickLabelsCarryTheDecimalsTheyNeed_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<QStringList>("texts");
  // A quarter of the range is 0.5. With whole numbers five ticks could not have five different
  // texts, so one decimal is added to all of them.
  QTest::newRow("whole numbers, -1 to 1") << "####0" << -1.0 << 1.0
                                          << QStringList{"-1.0", "-0.5", "0.0", "0.5", "1.0"};
  // A quarter of 0.3 is 0.075, which needs three decimals where the format offers two.
  QTest::newRow("two decimals, 0 to 0.3") << "0.00" << 0.0 << 0.3
                                          << QStringList{"0.000", "0.075", "0.150", "0.225", "0.300"};
  // The step of 250 is whole, so the format is used as it is.
  QTest::newRow("whole steps stay") << "####0" << 0.0 << 1000.0
                                    << QStringList{"0", "250", "500", "750", "1000"};
  // The percent sign is copied as plain text and does not multiply the value: 25 shows as 25.0%,
  // not 2500.0%.
  QTest::newRow("literal text stays") << "0.0%" << 0.0 << 100.0
                                     << QStringList{"0.0%", "25.0%", "50.0%", "75.0%", "100.0%"};
}

void PlotWidgetTest::tickLabelsCarryTheDecimalsTheyNeed() {
  QFETCH(QString, format);
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(QStringList, texts);
  TMyPlot plot;
  plot.LeftAxis()->SetLabelFormat(format);
  // Split 0 gives the quarter steps on which the expected texts rest.
  plot.LeftAxis()->SetSplitValue(0);
  plot.LeftAxis()->SetMinMax(min, max);
  DrawInto(plot);
  QCOMPARE(plot.LeftAxis()->LabelTexts(), texts);
}

// The handler gets each label's index, value and text before drawing; what it writes into the text
// reference is what the axis shows.
void PlotWidgetTest::labelTextHandlerReplacesText() {
  TMyPlot plot;
  QList<int> bottomIndexes;
  plot.BottomAxis()->SetSplitValue(0);
  plot.BottomAxis()->SetMinMax(0, 7.3);
  plot.OnGetAxisLabel = [&](TMyPlot*, TMyAxis* axis, int index, double value, QString& text) {
    if (axis == plot.BottomAxis()) bottomIndexes.append(index);
    // The tick value is computed, so it is compared with a tolerance.
    if (axis == plot.LeftAxis() && std::fabs(value - 50.0) < 1e-3) text = QStringLiteral("half");
  };
  DrawInto(plot);
  // Five labels and five calls in one draw: a layout pass that asked a second time would lengthen
  // this list.
  QCOMPARE(bottomIndexes, (QList<int>{0, 1, 2, 3, 4}));
  // The default labels step by 10 from 0, which puts 50 at index 5.
  QCOMPARE(plot.LeftAxis()->LabelTexts().at(5), QString("half"));
}

// Covers how AutoSize picks limits, which series count, and what GetSeriesAutoSize returns for one
// series.
void PlotWidgetTest::autoSize() {
  TMyPlot plot;
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  const double ys[] = {1.5, 3, 7, 2};
  for (int i = 0; i < 4; ++i) series->AddXY(2.5 + i, ys[i]);
  auto* inactive = new TMySeries(&plot);
  inactive->SetPlot(&plot);
  // This point lies far outside the other data, so the limits below would show it if an inactive
  // series were counted.
  inactive->AddXY(-100, 5000);
  inactive->SetActive(false);
  plot.AutoSize();
  // Only the left axis is widened to tidy limits, 1.5 to 7 becoming 1 to 10. The bottom axis takes
  // the exact x range, 2.5 to 5.5.
  QCOMPARE(plot.LeftAxis()->Minimum(), 1.0);
  QCOMPARE(plot.LeftAxis()->Maximum(), 10.0);
  QCOMPARE(plot.BottomAxis()->Minimum(), 2.5);
  QCOMPARE(plot.BottomAxis()->Maximum(), 5.5);

  TMyRect r(0, 0, 0, 0);
  // Index 1 is the inactive series. The last argument limits the call to active series, so passing
  // true for it makes the call fail below.
  QVERIFY(plot.GetSeriesAutoSize(&r, 1, false));  // inactive counts when asked
  // The order is Left, Top, Right, Bottom. For the single point (-100, 5000) both x limits stay at
  // -100, while the lower y limit drops to 2000, so the y range is not empty.
  QCOMPARE(r, TMyRect(-100, 5000, -100, 2000));
  QVERIFY(!plot.GetSeriesAutoSize(&r, 1, true));
  // With two series attached, index 2 does not exist and the call returns false.
  QVERIFY(!plot.GetSeriesAutoSize(&r, 2, false));

  // A live signal above the table still gets a tidy limit above it.
  series->AddXY(6.5, 12345);
  plot.AutoSize();
  QCOMPARE(plot.LeftAxis()->Maximum(), 20000.0);
}

// Without points there are no limits to derive, so AutoSize must neither raise the axis event nor
// repaint, both with no series at all and with an empty one.
void PlotWidgetTest::autoSizeWithoutDataChangesNothing() {
  CountingPlot plot;
  int events = 0;
  plot.LeftAxis()->OnSetMinMax = [&](TMyAxis*) { ++events; };
  plot.AutoSize();
  auto* empty = new TMySeries(&plot);
  empty->SetPlot(&plot);
  // Attaching a series may repaint by itself, so the count starts after it. The event count is not
  // cleared and covers both calls.
  plot.invalidations = 0;
  plot.AutoSize();
  QCOMPARE(events, 0);
  QCOMPARE(plot.invalidations, 0);
  QCOMPARE(plot.LeftAxis()->Maximum(), 100.0);
}

// OnBeforeDraw counts full redraws. Adding points must leave that count alone, and the picture
// built up segment by segment must then match one drawn in full.
void PlotWidgetTest::livePointsDrawWithoutFullRedraw() {
  CountingPlot plot;
  int paints = 0;
  plot.OnBeforeDraw = [&](TMyPlot*) { ++paints; };
  // The ranges hold all 500 points, so no value asks for new limits or falls outside the body.
  plot.BottomAxis()->SetMinMax(0, 500);
  plot.LeftAxis()->SetMinMax(-10, 110);
  auto* series = new TMySeries(&plot);
  series->SetLineColor(clRed);
  series->SetPlot(&plot);
  plot.show();
  QVERIFY(QTest::qWaitForWindowExposed(&plot));
  QVERIFY(WaitForPaint(paints));
  // Handles events still waiting, so that a late first paint is not charged to the live points.
  QCoreApplication::processEvents();
  const int paintsBefore = paints;
  plot.invalidations = 0;

  auto yOf = [](int i) { return 50.0 + 40.0 * std::sin(i / 20.0); };
  for (int i = 0; i < 500; ++i) {
    series->Add(yOf(i));
    // Lets paint events in between the points; a full redraw asked for on the way would show in
    // the count.
    if (i % 50 == 0) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  QCOMPARE(paints, paintsBefore);
  QCOMPARE(plot.invalidations, 0);

  const QImage live = plot.grab().toImage();
  QCOMPARE(paints, paintsBefore);  // showing the buffer is no redraw
  const QColor red(Qt::red);
  int found = 0;
  // i runs 10, 35 and so on up to 485, which makes the 20 hits expected below.
  for (int i = 10; i < 500; i += 25) {  // away from the clipped left edge
    QPoint p;
    plot.ValueToPoint(i, yOf(i), &p);
    if (live.pixelColor(p) == red) ++found;
  }
  QCOMPARE(found, 20);

  // A full redraw shows the same line.
  plot.Invalidate();
  const QImage full = plot.grab().toImage();
  QCOMPARE(paints, paintsBefore + 1);
  // Compares just red against not red, within the border lines, and allows fewer than ten pixels
  // to differ.
  int differing = 0;
  const TRect B = plot.BodyRect();
  for (int y = B.Top + 1; y < B.Bottom; ++y)
    for (int x = B.Left + 1; x < B.Right; ++x)
      if ((live.pixelColor(x, y) == red) != (full.pixelColor(x, y) == red)) ++differing;
  QVERIFY2(differing < 10, qPrintable(QString::number(differing)));
}

void PlotWidgetTest::livePointAfterPrintingRedrawsOnce() {
  CountingPlot plot;
  int paints = 0;
  plot.OnBeforeDraw = [&](TMyPlot*) { ++paints; };
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  // A first point before the window shows, so that the later ones have a point to be joined to.
  series->Add(10);
  plot.show();
  QVERIFY(QTest::qWaitForWindowExposed(&plot));
  QVERIFY(WaitForPaint(paints));
  QCoreApplication::processEvents();
  const int before = paints;
  // Printing lays the body out for the page; the next live point must not
  // be drawn with the page's coordinates into the screen picture.
  DrawInto(plot, TRect(0, 0, 800, 600), QSize(800, 600));
  series->Add(20);
  series->Add(30);
  // Two points were added, yet one redraw has to cover both. It arrives with a paint event, so the
  // check runs the event loop until the count is reached.
  QTRY_COMPARE(paints, before + 1);
  // The body fits the 400-pixel widget again instead of the 800-pixel page.
  QVERIFY(plot.BodyRect().Right < 400);
}

// One live point per event pass (as a reading delivers them) paints the
// plot at the pacer's rate, not once a point: at most one showing per
// interval of the time the points took, and one at the start.
void PlotWidgetTest::livePointsShowAtThePacersRate() {
  TMyPlot plot;
  plot.BottomAxis()->SetMinMax(0, 300);
  plot.LeftAxis()->SetMinMax(-10, 110);
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  plot.show();
  QVERIFY(QTest::qWaitForWindowExposed(&plot));
  // Live segments are drawn into this canvas, which exists once the plot has been painted.
  QTRY_VERIFY(plot.LiveCanvas());
  QCoreApplication::processEvents();
  // Counts paint events at the widget. OnBeforeDraw would miss them, because showing the finished
  // picture is no redraw.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      // False passes the event on, so the plot still paints.
      return false;
    }
  } counter;
  plot.installEventFilter(&counter);
  QElapsedTimer took;
  took.start();
  for (int i = 0; i < 300; ++i) {
    series->Add(50.0 + 40.0 * std::sin(i / 10.0));
    QCoreApplication::processEvents();
  }
  const qint64 elapsed = took.elapsed();
  // Integer division gives the full intervals that fit: at 50 ms, say, 200 ms of adding would
  // allow 2 + 4 = 6 paints.
  QVERIFY2(counter.paints <= 2 + elapsed / PaintPacer::kDefaultIntervalMs,
           qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(elapsed)));
  // If the loop ends within one interval, the showing may still be due, so this waits for it.
  QTRY_VERIFY(counter.paints > 0);
}

// Calls the plot's own drawing methods from a handler that runs in the middle of a draw. The inner
// calls must leave their target alone and the outer draw must carry on.
void PlotWidgetTest::nestedDrawReturnsAtOnce() {
  TMyPlot plot;
  int nestedCalls = 0;
  bool printRefused = false;
  QImage inner(100, 100, QImage::Format_RGB32);
  inner.fill(Qt::magenta);
  plot.OnGetAxisLabel = [&](TMyPlot* sender, TMyAxis*, int, double, QString&) {
    // Just the first label tries the nested calls; this also stops endless recursion should a
    // nested draw go through.
    if (nestedCalls++ > 0) return;
    // In a lambda a failed QVERIFY leaves the lambda alone, but the test is still marked as
    // failed.
    QVERIFY(sender->Painting());
    QPainter painter(&inner);
    sender->DrawPlot(painter, TRect(0, 0, 100, 100));
    printRefused = !sender->PrintTo(painter, TRect(0, 0, 100, 100));
  };
  DrawInto(plot);
  // More than one call means the outer draw went on to further labels after the nested attempt.
  QVERIFY(nestedCalls > 1);
  QVERIFY(printRefused);
  QVERIFY(!plot.Painting());
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) QCOMPARE(inner.pixelColor(x, y), QColor(Qt::magenta));

  // An exception in a handler is dropped and the flag is cleared.
  plot.OnGetAxisLabel = [](TMyPlot*, TMyAxis*, int, double, QString&) { throw std::runtime_error("x"); };
  // Reaching the next line shows that the exception did not get out of PrintTo.
  DrawInto(plot);
  QVERIFY(!plot.Painting());
}

// Prints to a PDF and reads the text back, which works only if labels and titles are written as
// text and not as shapes.
void PlotWidgetTest::printToPdf() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("plot.pdf"));
  TMyPlot plot;
  plot.LeftAxis()->SetTitle(QStringLiteral("Fluorescence"));
  plot.BottomAxis()->SetTitle(QStringLiteral("Seconds"));
  plot.BottomAxis()->SetMinMax(0, 20);
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  for (int i = 0; i <= 20; ++i) series->AddXY(i, 50 + 30 * std::sin(i / 3.0));
  {
    // Painter and writer live in this block so that the file is complete before pdftotext opens
    // it.
    QPdfWriter writer(path);
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font = plot.font();
    // A size in points follows the writer's resolution: 10 points at 300 dpi are about 42 pixels.
    font.setPointSize(10);
    painter.setFont(font);
    const QRect page = painter.viewport();
    QVERIFY(plot.PrintTo(painter, TRect(100, 100, page.width() - 100, page.height() / 2)));
  }
  QVERIFY(plot.BodyRect().Width() > 1000);  // laid out for the page
  QProcess pdftotext;
  // Needs the pdftotext program on the search path; "-" sends the text to standard output.
  pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
  QVERIFY(pdftotext.waitForFinished(30000));
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  QVERIFY2(text.contains(QStringLiteral("Fluorescence")), qPrintable(text));
  QVERIFY(text.contains(QStringLiteral("Seconds")));
  QVERIFY(text.contains(QStringLiteral("100.00")));
  QVERIFY(text.contains(QStringLiteral("20.00")));
}

// The values turn at index 1 (100, high), 3 (15, low) and 5 (50, high). Each turning point gets a
// mark, and the first and last points get none.
void PlotWidgetTest::peakMarkNearTopFlipsBelow() {
  TMyPlot plot;
  plot.BottomAxis()->SetMinMax(0, 6);
  plot.LeftAxis()->SetMinMax(0, 100);
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  for (double y : {10.0, 100.0, 20.0, 15.0, 18.0, 50.0, 40.0})
    series->Add(y);
  series->Mark()->SetVisible(true);
  series->Mark()->SetCtrl3D(false);
  QStringList texts;
  series->OnGetMarkText = [&](TMySeries*, int index, TPeakValeType type, int typeIndex, int total, QString& t) {
    texts << QString("%1:%2:%3:%4:%5").arg(index).arg(int(type)).arg(typeIndex).arg(total).arg(t);
  };
  const QImage image = DrawInto(plot);
  // The fields are point index, type, number within the type, number over all marks, and text. So
  // 5:1:2:3 is point 5, the second high and the third mark.
  QCOMPARE(texts, (QStringList{"1:1:1:1:100.00", "3:2:1:2:15.00", "5:1:2:3:50.00"}));

  // The first peak sits on the body's top edge: its box is drawn below it.
  const QColor back = ToQColor(0x80FFFF);
  const TRect B = plot.BodyRect();
  QPoint peak;
  plot.ValueToPoint(1, 100, &peak);
  QCOMPARE(peak.y(), B.Top);
  // Counts box-coloured pixels in a strip 7 pixels wide around the peak; the peak's own row counts
  // as above.
  int below = 0, above = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = peak.x() - 3; x <= peak.x() + 3; ++x) {
      if (image.pixelColor(x, y) != back) continue;
      if (y > peak.y()) ++below;
      else ++above;
    }
  QVERIFY(below > 0);
  QCOMPARE(above, 0);
}

// The buffer must follow the widget's size; grab() forces the paint in which it is made anew.
void PlotWidgetTest::resizeRecreatesBuffer() {
  TMyPlot plot;
  plot.resize(300, 150);
  plot.grab();
  QCOMPARE(plot.DWidth(), 300);
  QCOMPARE(plot.DHeight(), 150);
  QCOMPARE(plot.LiveCanvasSize(), QSize(300, 150));
  QVERIFY(plot.BodyRect().Right < 300);

  // Unbuffered, the screen still keeps its picture for live segments; the
  // painted canvas stays the control's own.
  plot.SetBuffered(false);
  plot.resize(320, 160);
  plot.grab();
  QCOMPARE(plot.DCanvas(), static_cast<QPaintDevice*>(&plot));
  QVERIFY(plot.LiveCanvas() != nullptr);
  QCOMPARE(plot.LiveCanvasSize(), QSize(320, 160));
}

void PlotWidgetTest::seriesAreClippedToBody() {
  TMyPlot plot;
  // Grid and axis lines are hidden so that they cannot cover red pixels that spilled onto the
  // body's edges.
  plot.LeftAxis()->Grid()->SetVisible(false);
  plot.BottomAxis()->Grid()->SetVisible(false);
  plot.LeftAxis()->SetLineVisible(false);
  plot.TopAxis()->SetLineVisible(false);
  auto* series = new TMySeries(&plot);
  series->SetPlot(&plot);
  series->SetLineColor(clRed);
  series->AddXY(-50, 20);   // left of the range
  series->AddXY(50, 80);
  series->AddXY(60, 500);   // far above it
  series->AddXY(70, 80);
  series->AddXY(150, 20);   // right of the range
  series->AddXY(160, -300); // below it
  const QImage image = DrawInto(plot);
  const TRect B = plot.BodyRect();
  const QColor red(Qt::red);
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) {
      if (image.pixelColor(x, y) != red) continue;
      if (x > B.Left && x < B.Right && y > B.Top && y < B.Bottom) ++inside;
      else ++outside;
    }
  // Proves that the line was drawn at all; an empty picture would also have nothing outside.
  QVERIFY(inside > 50);
  QCOMPARE(outside, 0);  // nothing on the left and top border lines or beyond
  // Each colour byte is subtracted from 0xFF: 12, 34, 56 become ED, CB, A9. In the next line the
  // top byte is dropped, leaving 00000F, which gives FFFFF0.
  QCOMPARE(TMyPlot::GetReverseColor(0x123456), TColor(0xEDCBA9));
  QCOMPARE(TMyPlot::GetReverseColor(static_cast<TColor>(0x8000000F)), TColor(0xFFFFF0));
}

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PlotWidgetTest)
#include "tst_PlotWidget.moc"
