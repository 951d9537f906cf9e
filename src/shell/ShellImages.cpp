#include "shell/ShellImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

QColor IndexColor(int index) {
  static const QColor palette[] = {QColor(0x1F, 0x6F, 0xB5), QColor(0x2E, 0x8B, 0x57),
                                   QColor(0xC0, 0x5A, 0x1A), QColor(0x8A, 0x2B, 0xA2),
                                   QColor(0xB0, 0x20, 0x30), QColor(0x40, 0x40, 0x40)};
  return palette[index % 6];
}

}  // namespace

QPixmap StatusPicture(const QString& name) {
  QPixmap pixmap = Blank(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (name == QLatin1String("ONLINE")) {
    p.setBrush(QColor(0x20, 0xB0, 0x20));
    p.setPen(QColor(0x10, 0x60, 0x10));
    p.drawEllipse(2, 2, 12, 12);
  } else if (name == QLatin1String("OFFLINE")) {
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    p.setPen(QColor(0x60, 0x10, 0x10));
    p.drawEllipse(2, 2, 12, 12);
  } else if (name == QLatin1String("BUSY")) {
    p.setBrush(QColor(0xF0, 0xC0, 0x20));
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.drawEllipse(2, 2, 12, 12);
    p.drawLine(8, 4, 8, 8);
    p.drawLine(8, 8, 11, 10);
  } else if (name == QLatin1String("USER")) {
    p.setBrush(QColor(0x40, 0x70, 0xC0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(5, 1, 6, 6);
    p.drawRoundedRect(2, 8, 12, 8, 3, 3);
  } else {
    return {};
  }
  return pixmap;
}

QIcon ModuleImage(int index, bool hot) {
  static const char* glyphs[] = {"I", "P", "S", "C", "R"};
  QPixmap pixmap = Blank(40);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = hot ? IndexColor(index).lighter(140) : IndexColor(index);
  p.setBrush(color);
  p.setPen(color.darker(150));
  p.drawRoundedRect(2, 2, 36, 36, 6, 6);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(20);
  font.setBold(true);
  p.setFont(font);
  if (index >= 0 && index < 5) p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QString::fromLatin1(glyphs[index]));
  return QIcon(pixmap);
}

QIcon ToolImage(int index) {
  if (index < 0 || index >= ToolImageCount) return {};
  QPixmap pixmap = Blank(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor color = IndexColor(index);
  p.setBrush(color);
  p.setPen(color.darker(150));
  p.drawRoundedRect(3, 3, 26, 26, 5, 5);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::number(index));
  return QIcon(pixmap);
}
