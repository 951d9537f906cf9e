/*
 * Paints the pictures with QPainter at fixed pixel sizes, so a changed size means changing the
 * coordinates inside the function too. The button functions fill an opaque image first and paint
 * the face, symbol or text over it; `lit` selects the highlighted look at the same size, so the
 * two pictures can be swapped in place. The browse button is cut from a wide button, and the
 * banner's top colour returns in the caption buttons and the program icon.
 */
#include "ButtonPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ButtonPictures {

namespace {
QImage Blank(int w, int h, const QColor& background) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(background);
  return image;
}

const QColor kBannerTop(28, 86, 150);
const QColor kBannerBottom(110, 170, 225);
}  // namespace

QImage PageButton(const QString& text, bool lit) {
  // Page buttons sit on the banner's lower half.
  QImage image = Blank(80, 111, QColor(242, 242, 242));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 0, 111);
  band.setColorAt(0, QColor(60, 120, 185));
  band.setColorAt(1, QColor(110, 170, 225));
  p.fillRect(image.rect(), band);
  // Leaves a margin of 6 pixels on every side: 80 - 12 = 68 and 111 - 12 = 99. The brush is
  // translucent, so the gradient shows through the card.
  const QRectF card(6, 6, 68, 99);
  p.setPen(QPen(lit ? QColor(255, 210, 90) : QColor(235, 240, 248), 2));
  p.setBrush(lit ? QColor(255, 255, 255, 90) : QColor(255, 255, 255, 40));
  p.drawRoundedRect(card, 8, 8);
  // A small document symbol above the text.
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(Qt::NoBrush);
  QPainterPath sheet;
  sheet.moveTo(28, 20);
  sheet.lineTo(46, 20);
  sheet.lineTo(54, 28);
  sheet.lineTo(54, 56);
  sheet.lineTo(28, 56);
  sheet.closeSubpath();
  p.drawPath(sheet);
  for (int y = 32; y <= 48; y += 8) p.drawLine(33, y, 49, y);
  QFont font = p.font();
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(lit ? QColor(255, 225, 120) : Qt::white);
  p.drawText(QRect(0, 66, 80, 30), Qt::AlignCenter, text);
  return image;
}

QImage CaptionButton(Caption kind, bool lit) {
  QImage image = Blank(30, 30, kBannerTop);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Unlit, the button has no face of its own: the symbol stands directly on the banner's top
  // colour.
  if (lit) {
    p.setPen(Qt::NoPen);
    p.setBrush(kind == Caption::Exit ? QColor(215, 60, 50) : QColor(80, 140, 205));
    p.drawRect(0, 0, 30, 30);
  }
  p.setPen(QPen(Qt::white, 2));
  if (kind == Caption::Exit) {
    p.drawLine(10, 10, 20, 20);
    p.drawLine(20, 10, 10, 20);
  } else {
    p.drawLine(9, 19, 21, 19);
  }
  return image;
}

QImage WideButton(const QString& text, bool lit) {
  QImage image = Blank(105, 28, QColor(242, 242, 242));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient face(0, 0, 0, 28);
  face.setColorAt(0, lit ? QColor(120, 185, 240) : QColor(90, 150, 215));
  face.setColorAt(1, lit ? QColor(70, 140, 215) : QColor(45, 105, 175));
  p.setPen(QPen(QColor(35, 80, 140), 1));
  p.setBrush(face);
  // The half-pixel offset centres the 1 pixel outline on the outermost pixels: the right edge lies
  // at 104.5 and covers 104 to 105, so nothing is clipped.
  p.drawRoundedRect(QRectF(0.5, 0.5, 104, 27), 4, 4);
  QFont font = p.font();
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 105, 28), Qt::AlignCenter, text);
  return image;
}

QImage BrowseButton(bool lit) {
  // The left 40 of 105 pixels keep the rounded left corners but lose the right border, which is
  // drawn again at x = 39.
  QImage image = WideButton(QString(), lit).copy(0, 0, 40, 28);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(35, 80, 140), 1));
  p.setBrush(Qt::NoBrush);
  p.drawLine(39, 2, 39, 26);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // Centred on the 40 x 28 picture: the middle dot is at (20, 14).
  for (int x : {12, 20, 28}) p.drawEllipse(QPointF(x, 14), 2, 2);
  return image;
}

QImage Banner() {
  QImage image(1, 140, QImage::Format_RGB32);
  for (int y = 0; y < 140; ++y) {
    // Dividing by 139 rather than 140 makes the last row exactly kBannerBottom. Row 70 gives t =
    // 0.504 and a red of 28 + 82 * 0.504, cut to 69.
    const double t = y / 139.0;
    image.setPixelColor(0, y, QColor(int(kBannerTop.red() + (kBannerBottom.red() - kBannerTop.red()) * t),
                                     int(kBannerTop.green() + (kBannerBottom.green() - kBannerTop.green()) * t),
                                     int(kBannerTop.blue() + (kBannerBottom.blue() - kBannerTop.blue()) * t)));
  }
  return image;
}

QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kBannerTop, 2));
  p.setBrush(Qt::white);
  p.drawRect(7, 3, 18, 26);
  for (int y = 10; y <= 22; y += 6) p.drawLine(11, y, 21, y);
  return QIcon(pixmap);
}

}  // namespace ButtonPictures
