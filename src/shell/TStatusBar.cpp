#include "shell/TStatusBar.h"

#include <QPainter>
#include <QStyle>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar"));
  setSizeGripEnabled(false);
  setMinimumHeight(22);
}

void TStatusBar::SetPanelWidths(const std::array<int, kPanelCount>& widths) {
  widths_ = widths;
  update();
}

void TStatusBar::SetOwnerDrawn(int panel, bool ownerDrawn) {
  if (panel < 0 || panel >= kPanelCount) return;
  ownerDrawn_[panel] = ownerDrawn;
  update();
}

void TStatusBar::SetBevel(int panel, bool bevel) {
  if (panel < 0 || panel >= kPanelCount) return;
  bevel_[panel] = bevel;
  update();
}

QString TStatusBar::PanelText(int panel) const {
  return panel >= 0 && panel < kPanelCount ? texts_[panel] : QString();
}

void TStatusBar::SetPanelText(int panel, const QString& text) {
  if (panel < 0 || panel >= kPanelCount) return;
  texts_[panel] = text;
  update();
}

int TStatusBar::PanelWidth(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return 0;
  if (panel < kPanelCount - 1) return widths_[panel];
  int used = 0;
  for (int i = 0; i < kPanelCount - 1; ++i) used += widths_[i];
  return std::max(width() - used, widths_[panel]);
}

QRect TStatusBar::PanelRect(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return {};
  int left = 0;
  for (int i = 0; i < panel; ++i) left += widths_[i];
  const QRect outer(left, 0, PanelWidth(panel), height());
  return outer.adjusted(2, 2, -2, -2);
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Window));
  for (int panel = 0; panel < kPanelCount; ++panel) {
    const QRect inner = PanelRect(panel);
    if (bevel_[panel]) {
      const QRect frame = inner.adjusted(-1, -1, 0, 0);
      painter.setPen(pal.color(QPalette::Dark));
      painter.drawLine(frame.topLeft(), frame.topRight());
      painter.drawLine(frame.topLeft(), frame.bottomLeft());
      painter.setPen(pal.color(QPalette::Light));
      painter.drawLine(frame.bottomLeft(), frame.bottomRight());
      painter.drawLine(frame.topRight(), frame.bottomRight());
    }
    painter.save();
    painter.setClipRect(inner);
    if (ownerDrawn_[panel]) {
      painter.fillRect(inner, pal.color(QPalette::Window));
      if (OnDrawPanel) OnDrawPanel(painter, panel, inner);
    } else if (!texts_[panel].isEmpty()) {
      painter.setPen(pal.color(QPalette::WindowText));
      painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, texts_[panel]);
    }
    painter.restore();
  }
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  if (OnResized) OnResized();
}
