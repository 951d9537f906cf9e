#include "SkinButton.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>

SkinButton::SkinButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setMouseTracking(true);
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, &SkinButton::HoverTick);
}

void SkinButton::SetPictures(const QImage& normal, const QImage& hover, const QImage& pressed,
                             const QImage& disabled) {
  pictures_[kNormal] = normal;
  pictures_[kHover] = hover;
  pictures_[kPressed] = pressed;
  pictures_[kDisabled] = disabled;
  updateGeometry();
  update();
}

int SkinButton::ChooseState(bool focus, bool selected, bool hover, bool disabled, bool* hoverEnabled) {
  int state = kNormal;
  if (focus) state = selected ? kPressed : (hover ? kHover : kNormal);
  if (disabled) {
    state = kDisabled;
    if (hoverEnabled) *hoverEnabled = false;
  }
  return state;
}

QSize SkinButton::sizeHint() const {
  return pictures_[kNormal].isNull() ? QSize(40, 28) : pictures_[kNormal].size();
}

bool SkinButton::CursorInside() const { return rect().contains(mapFromGlobal(QCursor::pos())); }

void SkinButton::OwnerDraw() {
  state_ = ChooseState(hasFocus(), isDown(), hover_, !isEnabled(), &hoverEnabled_);
  update();
}

bool SkinButton::event(QEvent* event) {
  const bool handled = QAbstractButton::event(event);
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::EnabledChange:
    case QEvent::Show:
      OwnerDraw();
      break;
    default:
      break;
  }
  return handled;
}

void SkinButton::HoverMove() {
  if (hover_ || !hoverEnabled_) return;
  hover_ = true;
  state_ = kHover;
  if (CursorInside()) update();
  timer_.start();
}

void SkinButton::mouseMoveEvent(QMouseEvent* event) {
  HoverMove();
  QAbstractButton::mouseMoveEvent(event);
}

void SkinButton::enterEvent(QEnterEvent* event) {
  HoverMove();
  QAbstractButton::enterEvent(event);
}

void SkinButton::HoverTick() {
  if (!hoverEnabled_) {
    // Drawn disabled since the hover began: hover ends for good.
    timer_.stop();
    hover_ = false;
    return;
  }
  if (hover_ && hoverEnabled_ && !CursorInside()) {
    timer_.stop();
    hover_ = false;
    state_ = kNormal;
    update();
  }
}

void SkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage& picture = pictures_[state_];
  if (!picture.isNull()) painter.drawImage(QPoint(0, 0), picture);
}
