// Mouse interaction of the chart: rubber-band zoom, its colours, history and
// undo, zoom events, the popup menu and the axis label events.
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPoint>
#include <QStringLiteral>
#include <QTest>

#include "controls/TMyPlot.h"
#include "support_PlotProbe.h"

// Lets rectangles and lists of them travel through the test table's columns, which hold their
// values as QVariant.
Q_DECLARE_METATYPE(TMyRect)
Q_DECLARE_METATYPE(QList<TMyRect>)

namespace {

// Writes the fields in the order Left, Top, Right, Bottom. The string is allocated by
// QTest::toString, and whoever receives it has to free it, as QTest does after a comparison.
char* Describe(const TMyRect& r) {
  return QTest::toString(QString("{%1, %2, %3, %4}").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom));
}

}  // namespace

namespace QTest {
// Makes a failed QCOMPARE print both rectangles. The specialization must come before the first
// comparison of a TMyRect, or the general template would already be in use.
template <>
char* toString(const TMyRect& r) {
  return Describe(r);
}
}  // namespace QTest

// QTest runs init() and cleanup() around each test and each data row, so every run has a fresh,
// visible plot with default axes and an empty history. Most tests send Qt mouse events; a few call
// the plot's mouse methods directly.
class PlotZoomTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void dragInEitherDirectionGivesSameBounds();
  void zoomEventsAndAnimation();
  void releaseOnStartPixelAddsNoHistory();
  void pressOutsideBodyStartsNothing();
  void rightPressCancelsDrag();
  void rubberBandColours_data();
  void rubberBandColours();
  void mouseMovesDuringAnimationDrawNothing();
  void undoAfterMouseZooms();
  void undoHistoryTable_data();
  void undoHistoryTable();
  void programmaticZoomThenUndo();
  void popupMenu();
  void clicksAndOtherButtons();
  void keyDownEvent();
  void labelEventsOncePerContainingRect();

 private:
  void Drag(QPoint from, QPoint to);
  CountingPlot* plot = nullptr;
};

void PlotZoomTest::init() {
  plot = new CountingPlot;
  plot->resize(400, 300);
  plot->show();
  QVERIFY(QTest::qWaitForWindowExposed(plot));
  // The body rectangle is empty until the first draw, and the tests take their mouse positions
  // from it.
  QTRY_VERIFY(plot->BodyRect().Width() > 0);
}

// Runs after a failed test too. Handlers hold references to the finished test's local variables,
// so the plot must not live on into the next test.
void PlotZoomTest::cleanup() {
  delete plot;
  plot = nullptr;
}

// A full left-button drag with one move halfway. The release carries out the zoom together with
// its animation before it returns, so callers can read the new bounds at once. If both points are
// the same, no zoom follows.
void PlotZoomTest::Drag(QPoint from, QPoint to) {
  QTest::mousePress(plot, Qt::LeftButton, {}, from);
  QTest::mouseMove(plot, (from + to) / 2);
  QTest::mouseMove(plot, to);
  QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
}

void PlotZoomTest::dragInEitherDirectionGivesSameBounds() {
  const TRect B = plot->BodyRect();
  const QPoint a(B.Left + 40, B.Top + 30), b(B.Left + 150, B.Top + 120);
  // The bounds to return to, and the entry that the first drag must leave in the history.
  const TMyRect initial = plot->GetAxisBound();
  Drag(a, b);
  const TMyRect forward = plot->GetAxisBound();
  // In axis bounds Top is the upper Y value, so it is the larger one, unlike in pixel rectangles.
  QVERIFY(forward.Left < forward.Right && forward.Bottom < forward.Top);
  // Puts the axes back without touching the history, so the three drags start alike and leave
  // exactly three entries.
  plot->SetAxisBound(initial);
  // Lets the pending repaint run before the next drag starts.
  QCoreApplication::processEvents();
  Drag(b, a);
  QCOMPARE(plot->GetAxisBound(), forward);
  plot->SetAxisBound(initial);
  QCoreApplication::processEvents();
  Drag(QPoint(a.x(), b.y()), QPoint(b.x(), a.y()));  // lower left to upper right
  QCOMPARE(plot->GetAxisBound(), forward);
  QCOMPARE(plot->ZoomHistory()->Count(), 3);
  // A drag records the bounds from before the zoom, not the new ones.
  QCOMPARE(plot->ZoomHistory()->GetItem(0), initial);
  QVERIFY(!plot->Zooming());
}

// Follows one zoom from the first event to the last frame: what each event is given, when the plot
// counts as busy, and which steps the axis takes.
void PlotZoomTest::zoomEventsAndAnimation() {
  const TRect B = plot->BodyRect();
  const QPoint a(B.Left + 150, B.Top + 120), b(B.Left + 40, B.Top + 30);  // drag up-left
  double x1, y1, x2, y2;
  // Converted before the drag, because afterwards the same pixels stand for other values.
  plot->PointToValue(a, &x1, &y1);
  plot->PointToValue(b, &x2, &y2);
  const TMyRect before = plot->GetAxisBound();
  QList<TMyRect> beforeArgs, afterArgs;
  QList<bool> busyInEvents;
  plot->OnBeforeZoom = [&](TMyPlot* p, TMyRect r) {
    beforeArgs << r;
    busyInEvents << p->ZoomBusy();
  };
  plot->OnAfterZoom = [&](TMyPlot* p, TMyRect r) {
    afterArgs << r;
    busyInEvents << p->ZoomBusy();
  };
  QList<double> leftMaxima;
  // Each animation frame sets the axis limits and so raises this event, which records the frames.
  plot->LeftAxis()->OnSetMinMax = [&](TMyAxis* axis) { leftMaxima << axis->Maximum(); };
  Drag(a, b);
  QCOMPARE(beforeArgs, QList<TMyRect>{before});
  // {left X, lower Y, right X, upper Y} of the dragged rectangle.
  QCOMPARE(afterArgs, QList<TMyRect>{TMyRect(x2, y1, x1, y2)});
  QCOMPARE(busyInEvents, (QList<bool>{true, true}));
  QVERIFY(!plot->ZoomBusy());
  // Eight frames at 0, 1/8 .. 7/8, then the exact target.
  QCOMPARE(leftMaxima.size(), 9);
  // The first frame repeats the old limit. Going from 100 to 60, for example, the maxima would be
  // 100, 95, 90 and so on to 65, and then 60.
  QCOMPARE(leftMaxima.first(), before.Top);
  QCOMPARE(leftMaxima.last(), y2);
  for (int i = 1; i < leftMaxima.size(); ++i) QVERIFY(leftMaxima[i] <= leftMaxima[i - 1]);
  // The bounds hold the upper Y second and the lower Y last, the reverse of the order in the
  // OnAfterZoom argument.
  QCOMPARE(plot->GetAxisBound(), TMyRect(x2, y2, x1, y1));
}

void PlotZoomTest::releaseOnStartPixelAddsNoHistory() {
  int zooms = 0;
  plot->OnBeforeZoom = [&](TMyPlot*, TMyRect) { ++zooms; };
  const TRect B = plot->BodyRect();
  const QPoint p(B.Left + 50, B.Top + 50);
  QTest::mousePress(plot, Qt::LeftButton, {}, p);
  // The pointer moves away and comes back, so what decides is where the button is released, not
  // how far the mouse travelled.
  QTest::mouseMove(plot, p + QPoint(30, 30));
  QTest::mouseRelease(plot, Qt::LeftButton, {}, p);
  QCOMPARE(zooms, 0);
  QCOMPARE(plot->ZoomHistory()->Count(), 0);
  QVERIFY(!plot->Zooming());
}

void PlotZoomTest::pressOutsideBodyStartsNothing() {
  const TRect B = plot->BodyRect();
  // Ten pixels left of the body, among the left axis's labels.
  const QPoint label(B.Left - 10, B.Top + 20);
  QTest::mousePress(plot, Qt::LeftButton, {}, label);
  QVERIFY(!plot->Zooming());
  // Releasing inside the body must not zoom when the press was outside.
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(B.Left + 100, B.Top + 100));
  QCOMPARE(plot->ZoomHistory()->Count(), 0);
  // The body's right and bottom edges are outside it too.
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(B.Right, B.Top + 20));
  QVERIFY(!plot->Zooming());
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(B.Right, B.Top + 20));
  // The top left pixel belongs to the body, so a press there starts a drag.
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(B.Left, B.Top));
  QVERIFY(plot->Zooming());
  // Released on the start pixel, so it ends the drag without a history entry.
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(B.Left, B.Top));
  plot->AllowZoom = false;
  QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(B.Left + 5, B.Top + 5));
  QVERIFY(!plot->Zooming());
  QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(B.Left + 60, B.Top + 60));
  QCOMPARE(plot->ZoomHistory()->Count(), 0);
}

// A right press during a drag drops it: no zoom, no history entry, and one repaint to clear the
// rectangle.
void PlotZoomTest::rightPressCancelsDrag() {
  const TRect B = plot->BodyRect();
  const QPoint a(B.Left + 20, B.Top + 20), b(B.Left + 120, B.Top + 90);
  QTest::mousePress(plot, Qt::LeftButton, {}, a);
  QTest::mouseMove(plot, b);
  // Cleared after the move, so that just the cancelling press is counted.
  plot->invalidations = 0;
  QTest::mousePress(plot, Qt::RightButton, {}, b);
  QVERIFY(!plot->Zooming());
  QCOMPARE(plot->invalidations, 1);  // repaint removes the rectangle
  QTest::mouseRelease(plot, Qt::RightButton, {}, b);
  // The left button is still down from the drag; its late release must not zoom either.
  QTest::mouseRelease(plot, Qt::LeftButton, {}, b);
  QCOMPARE(plot->ZoomHistory()->Count(), 0);
  QCOMPARE(plot->GetAxisBound(), TMyRect(0, 100, 100, 0));
}

void PlotZoomTest::rubberBandColours_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("body");
  QTest::newRow("frame on white") << int(tzsFrame) << int(clWhite);
  QTest::newRow("solid on white") << int(tzsSolid) << int(clWhite);
  // On a dark body the fill must still come out as exactly ZoomFillColor, whatever colour lies
  // beneath it.
  QTest::newRow("solid on dark blue") << int(tzsSolid) << int(0x400000);
}

// Drags without releasing, reads single pixels from the grabbed widget, then cancels and checks
// that the body colour is back.
void PlotZoomTest::rubberBandColours() {
  QFETCH(int, style);
  QFETCH(int, body);
  plot->ZoomStyle = static_cast<TMyZoomStyle>(style);
  // With a dashed line the sampled edge pixel could fall into a gap.
  plot->ZoomFrameLineStyle = psSolid;
  plot->ZoomFrameColor = clRed;
  plot->SetBodyColor(body);
  // Grid lines could run through the sampled points.
  plot->LeftAxis()->Grid()->SetVisible(false);
  plot->BottomAxis()->Grid()->SetVisible(false);
  QCoreApplication::processEvents();
  const TRect B = plot->BodyRect();
  const QPoint a(B.Left + 30, B.Top + 20), b(B.Left + 130, B.Top + 100);
  QTest::mousePress(plot, Qt::LeftButton, {}, a);
  // A smaller rectangle first, so that its traces can be looked for once the larger one has
  // replaced it.
  QTest::mouseMove(plot, QPoint(B.Left + 60, B.Top + 60));
  QTest::mouseMove(plot, b);
  QImage shown = plot->grab().toImage();
  // The samples are the middle of the top edge, the centre, and a point 10 pixels beyond the lower
  // right corner.
  const QPoint edge((a.x() + b.x()) / 2, a.y());
  const QPoint inside((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
  const QPoint beyond(b.x() + 10, b.y() + 10);
  QCOMPARE(shown.pixelColor(edge), ToQColor(clRed));
  QCOMPARE(shown.pixelColor(inside), ToQColor(style == tzsSolid ? plot->ZoomFillColor : body));
  QCOMPARE(shown.pixelColor(beyond), ToQColor(body));
  // The first, smaller rectangle left no trace.
  QCOMPARE(shown.pixelColor(QPoint(B.Left + 60, (a.y() + B.Top + 60) / 2 + 1)).rgb(),
           ToQColor(style == tzsSolid ? plot->ZoomFillColor : body).rgb());
  plot->MouseDown(mbRight, {}, b.x(), b.y());  // cancel: the picture is restored
  shown = plot->grab().toImage();
  QCOMPARE(shown.pixelColor(edge), ToQColor(body));
  QCOMPARE(shown.pixelColor(inside), ToQColor(body));
  // Ends the press made above, so that no button stays down for the next row.
  QTest::mouseRelease(plot, Qt::LeftButton, {}, b);
}

void PlotZoomTest::mouseMovesDuringAnimationDrawNothing() {
  const TRect B = plot->BodyRect();
  plot->ZoomStyle = tzsSolid;
  plot->LeftAxis()->Grid()->SetVisible(false);
  plot->BottomAxis()->Grid()->SetVisible(false);
  QImage during;
  bool checked = false;
  // Raised for each frame of the animation. The flag limits the check to the first frame, and
  // ZoomBusy skips changes made outside a zoom.
  plot->LeftAxis()->OnSetMinMax = [&](TMyAxis*) {
    if (checked || !plot->ZoomBusy()) return;
    checked = true;
    // A move with the button still down while the axes animate.
    plot->MouseMove({}, B.Left + 200, B.Top + 150);
    // Grabbed within the frame, before the animation goes on to the next one.
    during = plot->grab().toImage();
  };
  Drag(QPoint(B.Left + 10, B.Top + 10), QPoint(B.Left + 100, B.Top + 80));
  // Without this, a handler that did not run would leave an empty image to be sampled.
  QVERIFY(checked);
  const QColor fill = ToQColor(plot->ZoomFillColor);
  int filled = 0;
  for (int y = B.Top + 1; y < B.Bottom; y += 3)
    for (int x = B.Left + 1; x < B.Right; x += 3)
      if (during.pixelColor(x, y) == fill) ++filled;
  // Every third pixel each way is sampled; one in the fill colour would mean that the move had
  // drawn a rectangle.
  QCOMPARE(filled, 0);
}

void PlotZoomTest::undoAfterMouseZooms() {
  const TRect B = plot->BodyRect();
  const TMyRect initial = plot->GetAxisBound();
  QList<int> zoomEvents;
  plot->OnAfterZoom = [&](TMyPlot*, TMyRect) { zoomEvents << 1; };
  Drag(QPoint(B.Left + 10, B.Top + 10), QPoint(B.Left + 200, B.Top + 150));
  const TMyRect first = plot->GetAxisBound();
  Drag(QPoint(B.Left + 50, B.Top + 40), QPoint(B.Left + 150, B.Top + 100));
  QCOMPARE(plot->ZoomHistory()->Count(), 2);
  QCOMPARE(zoomEvents.size(), 2);
  // The history holds the initial bounds and those of the first zoom. Undo takes the last entry
  // and removes it.
  plot->UndoZoom(1);
  QCOMPARE(plot->GetAxisBound(), first);
  QCOMPARE(plot->ZoomHistory()->Count(), 1);
  // Now the first entry is the one restored, and that one is kept, so further undos still find the
  // initial bounds.
  plot->UndoZoom(1);
  QCOMPARE(plot->GetAxisBound(), initial);
  QCOMPARE(plot->ZoomHistory()->Count(), 1);  // the first entry stays
  plot->Zoom(1, 2, 3, 0);
  QCOMPARE(zoomEvents.size(), 3);
  // Zoom has added its own bounds as the second entry, so going back two reaches the first.
  plot->UndoZoom(2);  // back to the initial bounds again
  QCOMPARE(plot->GetAxisBound(), initial);
  QCOMPARE(zoomEvents.size(), 3);  // undo fires no zoom events
}

// Starting from the history A, Bx, C, UndoZoom(n) restores the entry at index 3 - n. It removes
// that entry alone, unless it is the first.
void PlotZoomTest::undoHistoryTable_data() {
  const TMyRect A(0, 100, 100, 0), Bx(10, 90, 90, 10), C(20, 80, 80, 20);
  QTest::addColumn<int>("n");
  QTest::addColumn<TMyRect>("bounds");
  QTest::addColumn<QList<TMyRect>>("history");
  const TMyRect current(40, 60, 60, 40);
  QTest::newRow("undo 1") << 1 << C << QList<TMyRect>{A, Bx};
  // Index 1 is restored and removed; the later entry C stays.
  QTest::newRow("undo 2") << 2 << Bx << QList<TMyRect>{A, C};
  QTest::newRow("undo 3") << 3 << A << QList<TMyRect>{A, Bx, C};
  // The index would be -1, so neither the bounds nor the history change.
  QTest::newRow("undo 4 ignored") << 4 << current << QList<TMyRect>{A, Bx, C};
  // 0 goes straight to the first entry and keeps the whole history.
  QTest::newRow("undo 0") << 0 << A << QList<TMyRect>{A, Bx, C};
  // 3 + 1 is index 4, past the end, where the history returns a rectangle of zeros.
  QTest::newRow("undo -1 goes to zero") << -1 << TMyRect(0, 0, 0, 0) << QList<TMyRect>{A, Bx, C};
}

void PlotZoomTest::undoHistoryTable() {
  QFETCH(int, n);
  QFETCH(QList<TMyRect>, history);
  plot->ZoomHistory()->Add(TMyRect(0, 100, 100, 0));
  plot->ZoomHistory()->Add(10, 90, 90, 10);
  plot->ZoomHistory()->Add(TMyRect(20, 80, 80, 20));
  // Bounds that differ from every entry, so an undo that does nothing can be told from one that
  // restores something.
  plot->SetAxisBound(TMyRect(40, 60, 60, 40));
  int events = 0;
  plot->OnBeforeZoom = [&](TMyPlot*, TMyRect) { ++events; };
  plot->UndoZoom(n);
  QTEST(plot->GetAxisBound(), "bounds");
  QList<TMyRect> left;
  for (int i = 0; i < plot->ZoomHistory()->Count(); ++i) left << plot->ZoomHistory()->GetItem(i);
  QCOMPARE(left, history);
  QCOMPARE(events, 0);
  QCOMPARE(plot->ZoomHistory()->GetItem(7), TMyRect(0, 0, 0, 0));
}

// Zoom called from code differs from a drag: it records the new bounds, and its event gets the
// rectangle just as it was passed in.
void PlotZoomTest::programmaticZoomThenUndo() {
  const TMyRect r(5, 50, 25, 10);
  TMyRect after(0, 0, 0, 0);
  plot->OnAfterZoom = [&](TMyPlot*, TMyRect z) { after = z; };
  plot->Zoom(TMyRect(1, 2, 3, 0));
  plot->Zoom(r);
  QCOMPARE(after, r);  // Zoom reports in the usual order
  QCOMPARE(plot->ZoomHistory()->Count(), 2);
  QCOMPARE(plot->ZoomHistory()->GetItem(1), r);  // the new bounds are recorded
  // The last entry equals the current bounds, so this undo merely shortens the history.
  plot->UndoZoom(1);
  QCOMPARE(plot->GetAxisBound(), r);  // no visible change
  QCOMPARE(plot->ZoomHistory()->Count(), 1);
  // A rectangle with Top below Bottom still gives ordered axes.
  plot->Zoom(0, 1, 10, 5);
  QCOMPARE(plot->LeftAxis()->Minimum(), 1.0);
  QCOMPARE(plot->LeftAxis()->Maximum(), 5.0);
}

// A right click asks the handler first; the menu opens if the handler agrees and the menu's
// AutoPopup property does not forbid it.
void PlotZoomTest::popupMenu() {
  QMenu menu;
  menu.addAction(QStringLiteral("Restore"));
  plot->SetPopupMenu(&menu);
  bool allow = false;
  int asked = 0;
  plot->OnPopupMenuPopuping = [&](TMyPlot*, bool& allowPopup) {
    ++asked;
    QVERIFY(allowPopup);
    // The answer goes back through the reference, which arrives as true.
    allowPopup = allow;
  };
  const QPoint p(plot->BodyRect().Left + 30, plot->BodyRect().Top + 30);
  QTest::mouseClick(plot, Qt::RightButton, {}, p);
  QCOMPARE(asked, 1);
  QVERIFY(!menu.isVisible());
  allow = true;
  QTest::mouseClick(plot, Qt::RightButton, {}, p);
  // The menu may appear a little later, so the check waits for it.
  QTRY_VERIFY(menu.isVisible());
  menu.hide();
  // The handler would still allow the menu, and it is asked a third time, but this property keeps
  // the menu closed.
  menu.setProperty("AutoPopup", false);
  QTest::mouseClick(plot, Qt::RightButton, {}, p);
  QCOMPARE(asked, 3);
  QVERIFY(!menu.isVisible());
  QTest::mouseClick(plot, Qt::LeftButton, {}, p);  // left release never opens it
  QCOMPARE(asked, 3);
}

void PlotZoomTest::clicksAndOtherButtons() {
  int clicks = 0, doubleClicks = 0;
  plot->OnClick = [&](TMyPlot*) { ++clicks; };
  plot->OnDblClick = [&](TMyPlot*) { ++doubleClicks; };
  const TRect B = plot->BodyRect();
  const QPoint p(B.Left + 40, B.Top + 40);
  // Sends a whole double click: a first click, the double click itself and its release.
  auto doubleClick = [&](Qt::MouseButton button) {
    QTest::mouseClick(plot, button, {}, p);
    QTest::mouseDClick(plot, button, {}, p);
    QTest::mouseRelease(plot, button, {}, p);
  };
  doubleClick(Qt::RightButton);
  // The right button raises neither event.
  QCOMPARE(doubleClicks, 0);
  QCOMPARE(clicks, 0);
  doubleClick(Qt::LeftButton);
  QCOMPARE(doubleClicks, 1);
  // The double click counts as a second click, besides raising its own event.
  QCOMPARE(clicks, 2);
  // A back-button press inside the body starts no zoom.
  QTest::mousePress(plot, Qt::BackButton, {}, p);
  QVERIFY(!plot->Zooming());
  // Released 50 pixels away, a distance at which a left-button drag would have zoomed.
  QTest::mouseRelease(plot, Qt::BackButton, {}, p + QPoint(50, 50));
  QCOMPARE(plot->ZoomHistory()->Count(), 0);
}

void PlotZoomTest::keyDownEvent() {
  QList<int> keys;
  plot->OnKeyDown = [&](TMyPlot* sender, int& key, TShiftState shift) {
    QCOMPARE(sender, plot);
    // Checked for Delete alone, because the Shift key's own press arrives here too.
    if (key == Qt::Key_Delete) QCOMPARE(shift, Qt::KeyboardModifiers(Qt::ShiftModifier));
    keys << key;
  };
  QTest::keyClick(plot, Qt::Key_Delete, Qt::ShiftModifier);
  // keyClick with a modifier first presses the modifier key itself, so the handler sees two keys.
  QCOMPARE(keys, (QList<int>{Qt::Key_Shift, Qt::Key_Delete}));
}

// Each label whose rectangle contains the pointer gets its own event, in index order. The expected
// list is worked out from the label rectangles and compared with what the handlers noted.
void PlotZoomTest::labelEventsOncePerContainingRect() {
  // With 1 % divisions the left labels overlap: a point lies in several.
  plot->LeftAxis()->SetSplitValue(1);
  // Forces a draw, since the rectangles still belong to the old division until then.
  plot->grab();
  QList<int> downs, ups, moves, rightEvents, bottomDowns;
  plot->LeftAxis()->OnLabelMouseDown = [&](TMyAxis*, int i, TMouseButton b, TShiftState, int, int) {
    QCOMPARE(b, mbLeft);
    downs << i;
  };
  plot->LeftAxis()->OnLabelMouseUp = [&](TMyAxis*, int i, TMouseButton, TShiftState, int, int) { ups << i; };
  plot->LeftAxis()->OnLabelMouseMove = [&](TMyAxis*, int i, int, int) { moves << i; };
  plot->RightAxis()->OnLabelMouseDown = [&](TMyAxis*, int i, TMouseButton, TShiftState, int, int) {
    rightEvents << i;
  };
  plot->BottomAxis()->OnLabelMouseDown = [&](TMyAxis*, int i, TMouseButton, TShiftState, int, int) {
    bottomDowns << i;
  };
  const QList<TRect> rects = plot->LeftAxis()->LabelRects();
  // Steps of 1 % from 0 to 100 give 101 labels.
  QCOMPARE(rects.size(), 101);
  const TRect target = rects[50];
  const QPoint p(target.Left + target.Width() / 2, target.Top + target.Height() / 2);
  QList<int> containing;
  for (int i = 0; i < rects.size(); ++i)
    if (rects[i].Contains(p)) containing << i;
  // Makes sure that the labels do overlap here; with a single hit the test would prove little.
  QVERIFY(containing.size() > 1);
  QTest::mousePress(plot, Qt::LeftButton, {}, p);
  QTest::mouseRelease(plot, Qt::LeftButton, {}, p);
  QCOMPARE(downs, containing);
  QCOMPARE(ups, containing);
  // Calls the mouse method directly, with an empty shift state.
  plot->MouseMove({}, p.x(), p.y());
  QCOMPARE(moves, containing);
  // Moves with no button held reach the labels as well.
  moves.clear();
  const TRect B = plot->BodyRect();
  // Sent through the window, with no button down. A widget receives such moves only with mouse
  // tracking on. The plot is the top-level window, so both use the same coordinates.
  QTest::mouseMove(plot->windowHandle(), QPoint(B.Left + B.Width() / 2, B.Top + B.Height() / 2));
  QVERIFY(moves.isEmpty());
  QTest::mouseMove(plot->windowHandle(), p);
  QCOMPARE(moves, containing);

  const TRect rightLabel = plot->RightAxis()->LabelRects().first();
  QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(rightLabel.Left + 2, rightLabel.Top + 2));
  // The right axis has label rectangles, but a click on one raises no label event.
  QVERIFY(rightEvents.isEmpty());
  const QList<TRect> bottomRects = plot->BottomAxis()->LabelRects();
  // The middle of the fourth label, one pixel below its top. Neighbours may overlap here as well,
  // so the expected indexes are collected in the same way.
  const QPoint q(bottomRects[3].Left + bottomRects[3].Width() / 2, bottomRects[3].Top + 1);
  QList<int> bottomContaining;
  for (int i = 0; i < bottomRects.size(); ++i)
    if (bottomRects[i].Contains(q)) bottomContaining << i;
  QVERIFY(bottomContaining.contains(3));
  QTest::mouseClick(plot, Qt::LeftButton, {}, q);
  QCOMPARE(bottomDowns, bottomContaining);
}

QTEST_MAIN(PlotZoomTest)
#include "tst_PlotZoom.moc"
