#pragma once
// The main window's status bar: four panels of fixed widths (the last one
// takes the rest), each with a text; owner-drawn panels are painted by
// OnDrawPanel after their background was filled.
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
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  // The rectangle of a panel inside the bar (inside its bevel).
  QRect PanelRect(int panel) const;
  int PanelWidth(int panel) const;

  std::function<void(QPainter&, int panel, const QRect& rect)> OnDrawPanel;
  // Runs after the bar changed its size.
  std::function<void()> OnResized;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<int, kPanelCount> widths_{};
  std::array<bool, kPanelCount> ownerDrawn_{};
  std::array<bool, kPanelCount> bevel_{true, true, true, true};
  std::array<QString, kPanelCount> texts_{};
};
