/*
 * Lets the user move and resize a child frame with the mouse and snaps it to the edges of its
 * parent. A left press hit-tests the point and starts a drag, moves recompute the geometry from
 * the one saved at the start, and the release gives the mouse back. SnapToParent is kept free of
 * widget state and works on plain rectangles.
 */
#include "measure/TPasteFrameForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/WindowRoutines.h"
#include "stationwidgets/WindowDrawing.h"

namespace {

constexpr int kSnap = 10;

// Both bounds are exclusive: for edge 0 the values -9 to 9 are near, and 10 is not.
bool Near(int value, int edge) { return edge - kSnap < value && value < edge + kSnap; }

bool ResizesLeft(int code) { return code == HitLeft || code == HitTopLeft || code == HitBottomLeft; }
bool ResizesRight(int code) { return code == HitRight || code == HitTopRight || code == HitBottomRight; }
bool ResizesTop(int code) { return code == HitTop || code == HitTopLeft || code == HitTopRight; }
bool ResizesBottom(int code) { return code == HitBottom || code == HitBottomLeft || code == HitBottomRight; }
// Relies on the eight border and corner codes being consecutive from HitLeft to HitBottomRight.
bool Resizes(int code) { return code >= HitLeft && code <= HitBottomRight; }

}  // namespace

TPasteFrameForm::TPasteFrameForm(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  // The pages lay the frames on a scroll box of the dark role.  A frame is
  // a window face of its own: inheriting the dark role, every text in it
  // would take the light colour that contrasts with that role (white on the
  // white plots, lists and tabs).
  setBackgroundRole(QPalette::Window);
  // Delivers moves without a pressed button too, so FrameHitTest also runs while the pointer
  // merely hovers.
  setMouseTracking(true);
}

QRect TPasteFrameForm::SnapToParent(QRect r, const QSize& parent, int hitCode) {
  const int w = parent.width();
  const int h = parent.height();
  if (!Resizes(hitCode)) {
    if (Near(r.left(), 0)) r.moveLeft(0);
    if (Near(r.top(), 0)) r.moveTop(0);
    // Uses left plus width, because QRect::right() is one less. In a parent 800 wide, a frame of
    // width 200 at 595 ends at 795 and moves to 600. When both sides are near, this later test
    // wins over the left one.
    if (Near(r.left() + r.width(), w)) r.moveLeft(w - r.width());
    if (Near(r.top() + r.height(), h)) r.moveTop(h - r.height());
    return r;
  }
  // A resize keeps the opposite edges where they are.
  if (ResizesLeft(hitCode) && Near(r.left(), 0)) r.setLeft(0);
  if (ResizesTop(hitCode) && Near(r.top(), 0)) r.setTop(0);
  if (ResizesRight(hitCode) && Near(r.left() + r.width(), w)) r.setWidth(w - r.left());
  if (ResizesBottom(hitCode) && Near(r.top() + r.height(), h)) r.setHeight(h - r.top());
  return r;
}

void TPasteFrameForm::BeginMouseDrag(int hitCode, const QPoint& globalPos) {
  dragging_ = true;
  // Every code that is not a border or corner counts as the caption, so pressing anywhere inside
  // moves the frame.
  dragCode_ = Resizes(hitCode) ? hitCode : HitCaption;
  dragStart_ = globalPos;
  startGeometry_ = geometry();
  raise();
  grabMouse();
}

void TPasteFrameForm::ContinueMouseDrag(const QPoint& globalPos) {
  if (!dragging_) return;
  // Measured in global coordinates from the start of the drag, since the frame itself moves under
  // the pointer. Starting from the saved geometry also lets a snapped frame come free once the
  // pointer has gone far enough.
  const QPoint d = globalPos - dragStart_;
  QRect r = startGeometry_;
  const QSize minimum = minimumSize();
  if (!Resizes(dragCode_)) {
    r.translate(d);
  } else {
    // Stops the left edge where the minimum width is reached: with right() at 299 and a minimum of
    // 100, left goes no further than 200. The top edge works the same way.
    if (ResizesLeft(dragCode_)) r.setLeft(std::min(r.left() + d.x(), r.right() + 1 - minimum.width()));
    if (ResizesRight(dragCode_)) r.setWidth(std::max(r.width() + d.x(), minimum.width()));
    if (ResizesTop(dragCode_)) r.setTop(std::min(r.top() + d.y(), r.bottom() + 1 - minimum.height()));
    if (ResizesBottom(dragCode_)) r.setHeight(std::max(r.height() + d.y(), minimum.height()));
  }
  if (QWidget* parent = parentWidget()) r = SnapToParent(r, parent->size(), dragCode_);
  setGeometry(r);
}

void TPasteFrameForm::EndMouseDrag() {
  // Keeps releaseMouse paired with the grab made in BeginMouseDrag.
  if (!dragging_) return;
  dragging_ = false;
  releaseMouse();
}

void TPasteFrameForm::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  // Drawn after the base class so that the bevel lies on top of its painting.
  DrawBevel(painter, rect(), false);
}

void TPasteFrameForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  BeginMouseDrag(FrameHitTest(this, p.x(), p.y()), event->globalPosition().toPoint());
}

void TPasteFrameForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (dragging_)
    ContinueMouseDrag(event->globalPosition().toPoint());
  else
    FrameHitTest(this, p.x(), p.y());
}

void TPasteFrameForm::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (dragging_ && event->button() == Qt::LeftButton) return EndMouseDrag();
  QFrame::mouseReleaseEvent(event);
}
