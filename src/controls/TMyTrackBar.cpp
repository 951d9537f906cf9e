#include "controls/TMyTrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TMyTrackBar::TMyTrackBar(QWidget* owner) : QSlider(Qt::Horizontal, owner) {}

void TMyTrackBar::SetEnableSelRange(bool value) {
  if (FEnableSelRange == value) return;
  FEnableSelRange = value;
  update();
}

void TMyTrackBar::SetSelStart(int value) {
  if (FSelStart == value) return;
  FSelStart = value;
  if (FEnableSelRange) update();
}

void TMyTrackBar::SetSelEnd(int value) {
  if (FSelEnd == value) return;
  FSelEnd = value;
  if (FEnableSelRange) update();
}

void TMyTrackBar::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  if (!FEnableSelRange || FSelEnd <= FSelStart) return;
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
  const bool horz = orientation() == Qt::Horizontal;
  const int span = horz ? groove.width() : groove.height();
  const int a = QStyle::sliderPositionFromValue(minimum(), maximum(), FSelStart, span, opt.upsideDown);
  const int b = QStyle::sliderPositionFromValue(minimum(), maximum(), FSelEnd, span, opt.upsideDown);
  QPainter painter(this);
  const QColor colour = palette().color(QPalette::Highlight);
  if (horz)
    painter.fillRect(QRect(groove.left() + std::min(a, b), groove.center().y() - 2, std::abs(b - a) + 1, 5), colour);
  else
    painter.fillRect(QRect(groove.center().x() - 2, groove.top() + std::min(a, b), 5, std::abs(b - a) + 1), colour);
}
