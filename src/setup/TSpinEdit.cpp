/*
 * Turns Up, Down and the wheel into calls of Step, which parses the text anew each time, so the
 * text is the only store of the value.
 */
#include "setup/TSpinEdit.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

TSpinEdit::TSpinEdit(int minimum, int maximum, QWidget* parent)
    : QLineEdit(parent), minimum_(minimum), maximum_(maximum) {}

void TSpinEdit::Step(int steps) {
  bool ok = false;
  const long long value = text().trimmed().toLongLong(&ok);
  const long long next = ok ? value + steps : minimum_;
  // The inner max keeps the clamp's bounds in order: with Minimum 5 and Maximum 3, each step gives
  // 5.
  setText(QString::number(std::clamp<long long>(next, minimum_, std::max(minimum_, maximum_))));
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (!isReadOnly() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    Step(event->key() == Qt::Key_Up ? 1 : -1);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (isReadOnly() || delta == 0 || !hasFocus()) {
    QLineEdit::wheelEvent(event);
    return;
  }
  Step(delta > 0 ? 1 : -1);
  event->accept();
}
