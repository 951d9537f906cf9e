// Mouse handling of TMyPlot: the rubber-band zoom, its animation and undo
// history, the popup menu and the axis label events.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <utility>

#include "controls/TMyPlot.h"

namespace {

TMouseButton ToButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

// Only the left, right and middle buttons are the plot's business; extra
// buttons (back, forward) must not start or end a zoom.
bool IsPlotButton(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

// Line from a to b without its end pixel (axis-aligned), so that a closed
// outline drawn with XOR touches every pixel once.
void XorLineTo(QPainter& canvas, QPoint a, QPoint b) {
  if (a == b) return;
  if (a.x() == b.x()) b.ry() += b.y() > a.y() ? -1 : 1;
  else b.rx() += b.x() > a.x() ? -1 : 1;
  canvas.drawLine(a, b);
}

}  // namespace

// ---- Qt event plumbing -------------------------------------------------------

void TMyPlot::mousePressEvent(QMouseEvent* event) {
  if (!IsPlotButton(event->button())) return QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  MouseDown(ToButton(event->button()), event->modifiers(), p.x(), p.y());
}

void TMyPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!IsPlotButton(event->button())) return QWidget::mouseDoubleClickEvent(event);
  const QPoint p = event->position().toPoint();
  MouseDown(ToButton(event->button()), event->modifiers(), p.x(), p.y());
  // Only a double click of the left button is a double click of the plot.
  if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

void TMyPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (!IsPlotButton(event->button())) return QWidget::mouseReleaseEvent(event);
  const QPoint p = event->position().toPoint();
  const TMouseButton button = ToButton(event->button());
  MouseUp(button, event->modifiers(), p.x(), p.y());
  if (button == mbLeft && rect().contains(p) && OnClick) OnClick(this);
}

void TMyPlot::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown) {
    int key = event->key();
    OnKeyDown(this, key, event->modifiers());
  }
  QWidget::keyPressEvent(event);
}

void TMyPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  MouseMove(event->modifiers(), p.x(), p.y());
}

// ---- Mouse handlers --------------------------------------------------------------

void TMyPlot::FireLabelMouse(int kind, TMouseButton button, TShiftState shift, int X, int Y) {
  for (TMyAxis* axis : {FLeftAxis.get(), FBottomAxis.get()}) {
    const QList<TRect> rects = axis->LabelRects();  // a handler may redraw
    for (int i = 0; i < rects.size(); ++i) {
      if (!rects[i].Contains(X, Y)) continue;
      if (kind == 0 && axis->OnLabelMouseDown) axis->OnLabelMouseDown(axis, i, button, shift, X, Y);
      if (kind == 1 && axis->OnLabelMouseUp) axis->OnLabelMouseUp(axis, i, button, shift, X, Y);
      if (kind == 2 && axis->OnLabelMouseMove) axis->OnLabelMouseMove(axis, i, X, Y);
    }
  }
}

void TMyPlot::MouseDown(TMouseButton button, TShiftState shift, int X, int Y) {
  FZoomStart = QPoint(X, Y);
  FZoomLast = FZoomStart;
  if (AllowZoom && button == mbLeft && FBody.Contains(X, Y)) FZooming = true;
  if (button == mbRight && AllowZoom && FZooming) {
    FZooming = false;
    Invalidate();
  }
  FireLabelMouse(0, button, shift, X, Y);
  if (OnMouseDown) OnMouseDown(this, button, shift, X, Y);
}

void TMyPlot::MouseMove(TShiftState shift, int X, int Y) {
  if (FZooming && AllowZoom) DrawZoomRect(X, Y);
  FireLabelMouse(2, mbLeft, shift, X, Y);
  if (OnMouseMove) OnMouseMove(this, shift, X, Y);
}

void TMyPlot::MouseUp(TMouseButton button, TShiftState shift, int X, int Y) {
  if (FZooming && AllowZoom && button == mbLeft) {
    FZoomEnd = QPoint(X, Y);
    // A release on the very start pixel zooms nothing; a release that
    // arrives while a zoom is animating does not start a second one.
    if (FZoomEnd != FZoomStart && !FZoomBusy) DoZoom();
  }
  if (FZooming) update();  // take the rectangle off the screen
  FZooming = false;
  if (button == mbRight && FPopupMenu) {
    bool allowPopup = true;
    if (OnPopupMenuPopuping) OnPopupMenuPopuping(this, allowPopup);
    const QVariant autoPopup = FPopupMenu->property("AutoPopup");
    if (allowPopup && (!autoPopup.isValid() || autoPopup.toBool()))
      FPopupMenu->popup(mapToGlobal(QPoint(X, Y)));
  }
  FireLabelMouse(1, button, shift, X, Y);
  if (OnMouseUp) OnMouseUp(this, button, shift, X, Y);
}

// ---- Zoom rectangle ------------------------------------------------------------

void TMyPlot::DrawZoomRect(int X, int Y) {
  if (FZoomBusy) return;
  // The rectangle is XOR-ed over the picture when the control paints
  // (PaintZoomRect); repaint the old and the new outline.
  const QRect before = QRect(FZoomStart, FZoomLast).normalized().adjusted(-1, -1, 1, 1);
  FZoomLast = QPoint(X, Y);
  const QRect after = QRect(FZoomStart, FZoomLast).normalized().adjusted(-1, -1, 1, 1);
  update(QRegion(before) + QRegion(after));
}

void TMyPlot::PaintZoomRect(QPainter& canvas) {
  if (!FZooming || FZoomBusy || FZoomLast == FZoomStart) return;
  canvas.save();
  canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QColor penColor = ToQColor(ColorToRGB(FBodyColor) ^ ColorToRGB(ZoomFrameColor));
  const QPoint s = FZoomStart, e = FZoomLast;
  if (ZoomStyle == tzsFrame) {
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(penColor, 0, ToQtPenStyle(ZoomFrameLineStyle)));
    XorLineTo(canvas, s, QPoint(e.x(), s.y()));
    XorLineTo(canvas, QPoint(e.x(), s.y()), e);
    XorLineTo(canvas, e, QPoint(s.x(), e.y()));
    XorLineTo(canvas, QPoint(s.x(), e.y()), s);
  } else {
    const QColor brushColor = ToQColor(ColorToRGB(FBodyColor) ^ ColorToRGB(ZoomFillColor));
    const int w = std::abs(s.x() - e.x()), h = std::abs(s.y() - e.y());
    const QRect r(std::min(s.x(), e.x()), std::min(s.y(), e.y()), w, h);
    if (w > 0 && h > 0) {
      // Outline in the pen colour, inside in the brush colour, as one XOR.
      QImage block(w, h, QImage::Format_RGB32);
      block.fill(brushColor);
      {
        QPainter bp(&block);
        bp.setPen(QPen(penColor, 0));
        bp.drawRect(0, 0, w - 1, h - 1);
      }
      canvas.drawImage(r.topLeft(), block);
    }
  }
  canvas.restore();
}

// ---- Zoom and history --------------------------------------------------------------

void TMyPlot::DoZoom() {
  FZoomBusy = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{FZoomBusy};
  FUndoZoom->Add(GetAxisBound());
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PointToValue(FZoomStart, &x1, &y1);
  PointToValue(FZoomEnd, &x2, &y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 < y2) std::swap(y1, y2);
  if (OnBeforeZoom) OnBeforeZoom(this, GetAxisBound());
  DoZoomSub(x1, y1, x2, y2);
  // After a mouse zoom Top carries the lower Y and Bottom the upper one.
  if (OnAfterZoom) OnAfterZoom(this, TMyRect(x1, y2, x2, y1));
}

void TMyPlot::DoZoomSub(double left, double top, double right, double bottom) {
  const double XMin0 = FBottomAxis->Minimum(), XMax0 = FBottomAxis->Maximum();
  const double YMin0 = FLeftAxis->Minimum(), YMax0 = FLeftAxis->Maximum();
  QPointer<TMyPlot> self(this);
  for (int i = 0; i < 8; ++i) {
    FLeftAxis->SetMinMax(YMax0 - (YMax0 - top) * 0.125 * i, YMin0 - (YMin0 - bottom) * 0.125 * i);
    FBottomAxis->SetMinMax(XMin0 - (XMin0 - left) * 0.125 * i, XMax0 - (XMax0 - right) * 0.125 * i);
    QCoreApplication::processEvents();
    if (!self) return;  // the plot went away while events were processed
    QThread::msleep(1);
  }
  FLeftAxis->SetMinMax(top, bottom);
  FBottomAxis->SetMinMax(left, right);
}

void TMyPlot::Zoom(const TMyRect& r) { Zoom(r.Left, r.Top, r.Right, r.Bottom); }

void TMyPlot::Zoom(double left, double top, double right, double bottom) {
  if (OnBeforeZoom) OnBeforeZoom(this, GetAxisBound());
  DoZoomSub(left, top, right, bottom);
  FUndoZoom->Add(left, top, right, bottom);
  if (OnAfterZoom) OnAfterZoom(this, TMyRect(left, top, right, bottom));
}

void TMyPlot::UndoZoom(int n) {
  if (FUndoZoom->Count() < n) return;
  const int k = FUndoZoom->Count() - n;
  const TMyRect target = FUndoZoom->GetItem(n == 0 ? 0 : k);
  DoZoomSub(target.Left, target.Top, target.Right, target.Bottom);
  if (n > 0 && k > 0) FUndoZoom->Delete(k);
}
