#include "CDrawButton.h"

#include <QPainter>

#include "ColourFunctions.h"

void CDrawButton::Draw(QPainter& painter, int state) const {
  if (state == 0) state = state_;
  const QRect& r = rect_;
  const bool disabled = (state & kDisabled) != 0;
  const bool pressed = (state & kPressed) != 0;
  const bool highlighted = (state & kHighlighted) != 0;
  ColorRef frame, fill;
  if (highlighted && !disabled) {
    frame = SysColour(COLOR_HIGHLIGHT);
    fill = pressed ? DroppedFillColour() : HotFillColour();
  } else {
    frame = SysColour(COLOR_BTNSHADOW);
    fill = SysColour(COLOR_BTNFACE);
  }
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.fillRect(r.adjusted(1, 1, -1, -1), ToQColor(fill));
  // One-pixel frame over the whole rectangle.
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), ToQColor(frame));
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ToQColor(frame));
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), ToQColor(frame));
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), ToQColor(frame));

  // The arrow is black on the hot fill (the background just painted).
  ColorRef arrow;
  if (pressed)
    arrow = Rgb(240, 240, 240);
  else if (disabled)
    arrow = SysColour(COLOR_GRAYTEXT);
  else if (fill == HotFillColour())
    arrow = Rgb(0, 0, 0);
  else
    arrow = SysColour(COLOR_BTNTEXT);
  // Windows rectangles end before right and bottom: QRect's right() and
  // bottom() are the last pixels, one less.
  const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
  const int x = (left + right) / 2;
  const int y0 = (top + bottom) / 2 + 2;
  for (int i = 0; i < 4; ++i) painter.fillRect(QRect(x - i, y0 - i, 2 * i + 1, 1), ToQColor(arrow));
  painter.restore();
}
