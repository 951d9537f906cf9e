/*
 * Gives a frame window its sizing cursor and draws aligned text and bevelled frames. The three
 * routines are independent of each other and keep no state between calls; the two drawing ones
 * work on the painter handed in, with its current font for the text.
 */
#include "stationwidgets/WindowDrawing.h"

#include <QColor>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

int FrameHitTest(QWidget* window, int x, int y) {
  if (!window) return HitNowhere;
  const int code = FrameHitCode(window->rect(), x, y);
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (code) {
    case HitTopLeft: case HitBottomRight: shape = Qt::SizeFDiagCursor; break;
    case HitTopRight: case HitBottomLeft: shape = Qt::SizeBDiagCursor; break;
    case HitTop: case HitBottom: shape = Qt::SizeVerCursor; break;
    case HitLeft: case HitRight: shape = Qt::SizeHorCursor; break;
    // Codes without a sizing direction keep the arrow, which also resets the cursor once the point
    // has left the border.
    default: break;
  }
  window->setCursor(shape);
  return code;
}

void DrawTextAligned(QPainter& canvas, int alignment, const QString& text, const QRect& rect) {
  const QFontMetrics metrics = canvas.fontMetrics();
  // One past QRect::right(), which is left + width - 1: for left 10 and width 100 this is 110, not
  // 109.
  const int right = rect.left() + rect.width();
  int x = 0;
  switch (alignment) {
    case 0: x = rect.left() + metrics.height(); break;
    // With the edge at 110 and the text plus "W" 50 wide, x is 60, which leaves the width of the
    // "W" free at the right.
    case 1: x = right - metrics.horizontalAdvance(text + QLatin1Char('W')); break;
    // Left 10, width 100 and a text 41 wide give 10 + 59 / 2 = 39.
    case 2: x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2; break;
    default: return;
  }
  // The text's top lies at the rectangle's top.
  canvas.drawText(x, rect.top() + metrics.ascent(), text);
}

namespace {
// A 1-pixel frame: `topLeft` on the top and left edges, `bottomRight` on the
// bottom and right edges.
void Frame3D(QPainter& canvas, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  canvas.setPen(topLeft);
  canvas.drawLine(r.left(), r.bottom(), r.left(), r.top());
  canvas.drawLine(r.left(), r.top(), r.right(), r.top());
  // Drawn second, so the top right and bottom left corner pixels get this colour.
  canvas.setPen(bottomRight);
  canvas.drawLine(r.right(), r.top(), r.right(), r.bottom());
  canvas.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}
}  // namespace

void DrawBevel(QPainter& canvas, const QRect& rect, bool thin) {
  const QPalette palette;
  const QColor highlight = palette.color(QPalette::Light);
  const QColor darkShadow = palette.color(QPalette::Shadow);
  const QColor face = palette.color(QPalette::Button);
  canvas.save();
  canvas.setBrush(Qt::NoBrush);
  Frame3D(canvas, rect, highlight, darkShadow);
  if (!thin) {
    // Each frame lies one pixel further in. A 4 by 4 rectangle leaves 2 by 2 for the second frame
    // and nothing for the third, which Frame3D then skips.
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    Frame3D(canvas, inner, face, face);
    Frame3D(canvas, inner.adjusted(1, 1, -1, -1), darkShadow, highlight);
  }
  canvas.restore();
}
