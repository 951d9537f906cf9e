#include "PageBase.h"

#include <QKeyEvent>
#include <QLabel>

#include "DialogUnits.h"

bool IsEscPress(const QEvent* event) {
  return event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

void SetGreyBackground(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

PageBase::PageBase(QWidget* parent) : QWidget(parent) { SetGreyBackground(this); }

void PageBase::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

QLabel* PageBase::AddLabel(const QString& text, int x, int y, int w, int h) {
  auto* label = new QLabel(text, this);
  label->setGeometry(PageDu(x, y, w, h).adjusted(0, -2, 0, 4));
  return label;
}
