/*
 * Lays four panels side by side and paints them itself. No layout is stored: Widths() works it out
 * afresh from the given widths, the texts and the bar's present width, and painting and the panel
 * queries go through it. The setters store a value and ask for a repaint; OnResized tells the
 * owner when a new text or size may have moved the panels.
 */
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
  updateGeometry();
  update();
}

void TStatusBar::SetTextIndent(int panel, int pixels) {
  if (panel < 0 || panel >= kPanelCount) return;
  indents_[panel] = pixels;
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
  if (panel < 0 || panel >= kPanelCount || texts_[panel] == text) return;
  // Taken before the new text is stored, as both results depend on the texts.
  const std::array<int, kPanelCount> before = Widths();
  const int leastBefore = LeastWidth();
  texts_[panel] = text;
  update();
  if (LeastWidth() != leastBefore) updateGeometry();
  // The panels moved.
  if (Widths() != before && OnResized) OnResized();
}

int TStatusBar::TextWidth(int panel) const {
  // An empty text needs no room, not even its indent.
  if (texts_[panel].isEmpty()) return 0;
  // The bevel and the text's margins: 2 + 2 each side, 2 before the text.
  return fontMetrics().horizontalAdvance(texts_[panel]) + indents_[panel] + 10;
}

int TStatusBar::ShrunkWidth(int panel) const {
  // Given 200, a short text shrinks the panel to 90 and one needing 120 to 120; a panel given 50
  // stays at 50.
  return std::max(TextWidth(panel), std::min(widths_[panel], kShrunkWidth));
}

// With 200, 100, 50 and 50 given in a bar of 400, a text needing 80 in panel 2 makes 430. If the
// other texts are short, panel 1 gives 10, panel 0 gives 20, and the result is 180, 90, 80, 50.
std::array<int, TStatusBar::kPanelCount> TStatusBar::Widths() const {
  std::array<int, kPanelCount> w{};
  int used = 0;
  int grown = 0;
  for (int i = 0; i < kPanelCount; ++i) {
    w[i] = std::max(widths_[i], TextWidth(i));
    used += w[i];
    grown += w[i] - widths_[i];
  }
  // A grown text too wide for the bar: the panels whose text needs less
  // than their width give room, from the right, down to a small width.
  int wanted = std::min(used - width(), grown);
  for (int i = kPanelCount - 1; i >= 0 && wanted > 0; --i) {
    const int given = std::min(wanted, std::max(w[i] - ShrunkWidth(i), 0));
    w[i] -= given;
    used -= given;
    wanted -= given;
  }
  // The last panel takes the rest.
  if (used < width()) w[kPanelCount - 1] += width() - used;
  return w;
}

// Independent of the bar's present width, so resizing does not shift the minimum.
int TStatusBar::LeastWidth() const {
  int given = 0, least = 0;
  for (int i = 0; i < kPanelCount; ++i) {
    given += widths_[i];
    least += ShrunkWidth(i);
  }
  return std::max(given, least);
}

QSize TStatusBar::minimumSizeHint() const {
  // The height of 0 leaves the base class's own minimum height in force.
  return QStatusBar::minimumSizeHint().expandedTo(QSize(LeastWidth(), 0));
}

int TStatusBar::PanelWidth(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return 0;
  return Widths()[panel];
}

QRect TStatusBar::PanelRect(int panel) const {
  if (panel < 0 || panel >= kPanelCount) return {};
  const std::array<int, kPanelCount> w = Widths();
  int left = 0;
  for (int i = 0; i < panel; ++i) left += w[i];
  const QRect outer(left, 0, w[panel], height());
  // A panel 80 wide starting at 270 gives an inner rectangle 76 wide starting at 272.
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
    // Keeps the clip, and whatever OnDrawPanel sets on the painter, from reaching the next panel.
    painter.save();
    painter.setClipRect(inner);
    if (ownerDrawn_[panel]) {
      painter.fillRect(inner, pal.color(QPalette::Window));
      if (OnDrawPanel) OnDrawPanel(painter, panel, inner);
    } else if (!texts_[panel].isEmpty()) {
      painter.setPen(pal.color(QPalette::WindowText));
      // The indent counts only in the panel's width; it does not shift a text drawn here.
      painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, texts_[panel]);
    }
    painter.restore();
  }
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  if (OnResized) OnResized();
}
