#pragma once
// The flat drop-down list: the default painting draws the selected text,
// then the box paints its drop button (CDrawButton) and its two frames in
// colours that follow the hot (mouse over the box or its edit), dropped and
// disabled states.
#include <QComboBox>

class CComboBoxXP : public QComboBox {
  Q_OBJECT
 public:
  // The width of the drop button (the system's scroll-thumb width).
  static constexpr int kDropWidth = 17;
  // Rows the dropped list shows.
  static constexpr int kVisibleItems = 7;

  explicit CComboBoxXP(QWidget* parent = nullptr);

  // Paints the drop button and the frames over a box of `client` size.
  static void PaintFrame(QPainter& painter, const QRect& client, bool enabled, bool hot, bool dropped);
  // The height of the dropped box: item height x visible items + 7 border
  // pixels + the selection field's height.
  static int DroppedHeight(int itemHeight, int editHeight);

  bool IsHot() const { return hot_; }
  bool IsDropped() const { return dropped_; }
  // Hover tracking for the box and its edit: a mouse move over `w` makes
  // the box hot; the tracked window's leave ends it.
  void TrackHover(QWidget* w);
  void EndHover(QWidget* w);

  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool hot_ = false;
  bool dropped_ = false;
  QWidget* tracked_ = nullptr;
};
