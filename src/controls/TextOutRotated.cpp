#include "controls/TextOutRotated.h"

#include <QFontMetrics>
#include <QPainter>

void TextOutAt(QPainter& canvas, int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  canvas.drawText(x, y + canvas.fontMetrics().ascent(), text);
}

void TextOutRotated(QPainter& canvas, int angle, int x, int y, const QString& text) {
  if (angle % 360 == 0) {
    TextOutAt(canvas, x, y, text);
    return;
  }
  canvas.save();
  canvas.translate(x, y);
  canvas.rotate(-angle);
  canvas.drawText(0, canvas.fontMetrics().ascent(), text);
  canvas.restore();
}
