#pragma once
// The main window's status bar: four panels of given widths (the last one
// takes the rest), each with a text; owner-drawn panels are painted by
// OnDrawPanel after their background was filled.  A panel whose text is
// wider than its width grows to show it whole; when the bar is too narrow
// for that, the panels whose own text needs less give room, down to a small
// width.
#include <QStatusBar>
#include <array>
#include <functional>

class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  static constexpr int kPanelCount = 4;

  explicit TStatusBar(QWidget* parent);

  // Widths of the panels; the last panel stretches to the right edge.
  void SetPanelWidths(const std::array<int, kPanelCount>& widths);
  // Room an owner-drawn panel keeps left of its text (a picture).
  void SetTextIndent(int panel, int pixels);
  void SetOwnerDrawn(int panel, bool ownerDrawn);
  void SetBevel(int panel, bool bevel);
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  // The rectangle of a panel inside the bar (inside its bevel).
  QRect PanelRect(int panel) const;
  int PanelWidth(int panel) const;

  std::function<void(QPainter&, int panel, const QRect& rect)> OnDrawPanel;
  // Runs after the bar changed its size or a text moved the panels.
  std::function<void()> OnResized;

  // Room for the panels' given widths, and for a text that grew its panel
  // with the others given up to their small width: the window is not made
  // narrower than its status bar.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The width panel `panel` needs for its text.
  int TextWidth(int panel) const;
  // The least width panel `panel` gives up to when another one's text needs
  // room: its text's, or the small width.
  int ShrunkWidth(int panel) const;
  // The panels' widths in the bar as it is now.
  std::array<int, kPanelCount> Widths() const;
  // The width minimumSizeHint asks for.
  int LeastWidth() const;
  // Width a panel gives up to when another one's text needs room.
  static constexpr int kShrunkWidth = 90;

  std::array<int, kPanelCount> widths_{};
  std::array<int, kPanelCount> indents_{};
  std::array<bool, kPanelCount> ownerDrawn_{};
  std::array<bool, kPanelCount> bevel_{true, true, true, true};
  std::array<QString, kPanelCount> texts_{};
};
