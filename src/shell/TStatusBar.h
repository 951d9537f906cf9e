#pragma once
// The main window's status bar: four panels of set widths (the last one
// takes the rest), each with a text; owner-drawn panels are painted by
// OnDrawPanel after their background was filled.  A panel that fits its text
// (SetFitsText) widens while its text is wider than its set width, as far
// as the bar leaves room beside the others' set widths.
#include <QStatusBar>
#include <array>
#include <functional>

class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPanelCount = 4;

  explicit TStatusBar(QWidget* parent);

  // Fixed widths of the panels; the last panel stretches to the right edge.
  void SetPanelWidths(const std::array<int, kPanelCount>& widths);
  void SetOwnerDrawn(int panel, bool ownerDrawn);
  void SetBevel(int panel, bool bevel);
  // `indent`: the pixels an owner-drawn panel puts before its text.
  void SetFitsText(int panel, int indent);
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  // The rectangle of a panel inside the bar (inside its bevel).
  QRect PanelRect(int panel) const;
  int PanelWidth(int panel) const;

  std::function<void(QPainter&, int panel, const QRect& rect)> OnDrawPanel;
  // Runs after the bar changed its size or a panel its width.
  std::function<void()> OnResized;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The width a panel takes now: its set width, or its text's.
  int ShownWidth(int panel) const;
  std::array<int, kPanelCount> widths_{};
  std::array<int, kPanelCount> fitIndent_{-1, -1, -1, -1};  // -1: a fixed width
  std::array<bool, kPanelCount> ownerDrawn_{};
  std::array<bool, kPanelCount> bevel_{true, true, true, true};
  std::array<QString, kPanelCount> texts_{};
};
