/*
 * Paints a flat look over Qt's own combo box and keeps the two flags that choose its colours.
 * dropped_ follows showPopup and hidePopup; hot_ follows the mouse through TrackHover and
 * EndHover, with tracked_ holding the widget, box or edit, whose leave may end it. A change of
 * either flag asks for a repaint, and paintEvent passes both to PaintFrame.
 */
#include "CComboBoxXP.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "CDrawButton.h"
#include "ColourFunctions.h"

CComboBoxXP::CComboBoxXP(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(kVisibleItems);
  setMouseTracking(true);
}

int CComboBoxXP::DroppedHeight(int itemHeight, int editHeight) {
  return itemHeight * kVisibleItems + 7 * 1 + editHeight;
}

void CComboBoxXP::PaintFrame(QPainter& painter, const QRect& client, bool enabled, bool hot, bool dropped) {
  // right() is the last pixel, hence the + 1: in a box 100 wide from x 0 the button covers 83 to
  // 99.
  const QRect drop(client.right() + 1 - kDropWidth, client.top(), kDropWidth, client.height());
  int state = CDrawButton::kFlat | CDrawButton::kDownArrow | CDrawButton::kBordered;
  if (!enabled) state |= CDrawButton::kDisabled;
  if (hot) state |= CDrawButton::kHighlighted;
  if (dropped) state |= CDrawButton::kHighlighted | CDrawButton::kPressed;
  CDrawButton(state, drop).Draw(painter);

  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(ToQColor(SysColour(hot || dropped ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW)));
  // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is shrunk
  // by one to keep them in the box.
  painter.drawRect(client.adjusted(0, 0, -1, -1));
  // The inner frame stops at the drop button, with a line along its edge.
  QRect inner = client.adjusted(1, 1, -1, -1);
  inner.setRight(inner.right() - kDropWidth);
  painter.setPen(ToQColor(SysColour(enabled ? COLOR_WINDOW : COLOR_BTNFACE)));
  painter.drawRect(inner.adjusted(0, 0, -1, -1));
  painter.drawLine(inner.right(), inner.top(), inner.right(), inner.bottom());
  painter.restore();
}

void CComboBoxXP::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  PaintFrame(painter, rect(), isEnabled(), hot_, dropped_);
}

void CComboBoxXP::showPopup() {
  dropped_ = true;
  QComboBox::showPopup();
  if (QWidget* popup = view() ? view()->window() : nullptr) {
    const int item = view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height();
    // The edit height cancels out: rows of 20 need 7 * 20 + 7 = 147. The popup is shrunk to that
    // but never stretched, and only after the base class has sized it. An empty list has no row
    // height, so the font's is used.
    const int needed = DroppedHeight(item, height()) - height();
    if (popup->height() > needed) popup->resize(popup->width(), needed);
  }
  update();
}

void CComboBoxXP::hidePopup() {
  QComboBox::hidePopup();
  dropped_ = false;
  update();
}

void CComboBoxXP::TrackHover(QWidget* w) {
  if (!hot_) {
    hot_ = true;
    tracked_ = w;
    update();
  } else if (w != tracked_) {
    tracked_ = w;
  }
}

void CComboBoxXP::EndHover(QWidget* w) {
  // A leave from a widget that is no longer tracked is ignored, so moving from box to edit does
  // not cool the box.
  if (w != tracked_ || !hot_) return;
  hot_ = false;
  tracked_ = nullptr;
  update();
}

void CComboBoxXP::enterEvent(QEnterEvent* event) {
  QComboBox::enterEvent(event);
  TrackHover(this);
  // Done on entry because the edit may be set after construction; Qt does not install the same
  // filter twice.
  if (lineEdit()) lineEdit()->installEventFilter(this);
}

void CComboBoxXP::mouseMoveEvent(QMouseEvent* event) {
  QComboBox::mouseMoveEvent(event);
  TrackHover(this);
}

void CComboBoxXP::leaveEvent(QEvent* event) {
  QComboBox::leaveEvent(event);
  // Leaving into the edit keeps the box hot: the edit becomes the tracked window.
  if (lineEdit() && lineEdit()->underMouse()) {
    TrackHover(lineEdit());
    return;
  }
  EndHover(tracked_ == lineEdit() && lineEdit() ? lineEdit() : static_cast<QWidget*>(this));
}

bool CComboBoxXP::eventFilter(QObject* watched, QEvent* event) {
  if (lineEdit() && watched == lineEdit()) {
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) TrackHover(lineEdit());
    else if (event->type() == QEvent::Leave && !underMouse()) EndHover(lineEdit());
  }
  return QComboBox::eventFilter(watched, event);
}
