/*
 * Paints the backdrop of a borderless window at the size asked for, with gradient colours chosen
 * by locale, and moves a window to the middle of the primary screen; the two functions share no
 * state.
 */
#include "launcherui/LauncherBackground.h"

#include <QLinearGradient>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "launcher/LanguageTexts.h"

QPixmap LauncherBackground(const QSize& size, int localeId) {
  QPixmap picture(size);
  QPainter painter(&picture);
  const bool chinese = localeId == kChineseLocaleId;
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, chinese ? QColor(22, 74, 128) : QColor(20, 92, 104));
  gradient.setColorAt(1, chinese ? QColor(214, 229, 243) : QColor(219, 238, 236));
  painter.fillRect(picture.rect(), gradient);
  // A band of thin arcs along the right edge, the instrument's light path.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 60), 1.5));
  for (int k = 0; k < 6; ++k) {
    // The circles are centred on the right edge, so only their left halves show. A height of 252
    // gives radii from 126 to 196.
    const int r = size.height() / 2 + 14 * k;
    painter.drawEllipse(QPoint(size.width(), size.height() / 2), r, r);
  }
  painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
  // A one-pixel pen draws one pixel beyond the rectangle's width and height, so unshrunk the right
  // and bottom lines would be lost.
  painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  return picture;
}

void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window.geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
  }
}
