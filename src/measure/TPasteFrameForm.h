#pragma once
// The base of every frame pasted onto a page (plot frames, standards frames,
// the sample table frame): a borderless frame with a bevel around it that
// the user moves and resizes with the mouse inside its parent.  A press on
// its border resizes it by the hit code of the border (FrameHitTest),
// anywhere else it moves.  Dropped within 10 pixels of an edge of the
// parent, the frame sticks to that edge.
#include <QFrame>
#include <QPoint>
#include <QRect>

// Hit code that moves the frame instead of resizing it.
inline constexpr int HitCaption = 2;

class TPasteFrameForm : public QFrame {
  Q_OBJECT
 public:
  explicit TPasteFrameForm(QWidget* parent);

  // Starts moving (HitCaption or any code that is no border) or resizing by
  // the border `hitCode`, from the global mouse position `globalPos`; the
  // frame takes the mouse until the drag ends.
  void BeginMouseDrag(int hitCode, const QPoint& globalPos);
  // The mouse is at `globalPos`: moves or resizes the frame accordingly.
  void ContinueMouseDrag(const QPoint& globalPos);
  void EndMouseDrag();
  bool Dragging() const { return dragging_; }

  // `r` moved (`resize` false) or resized by hit code `hitCode` with its
  // edges near the parent's (client `parent`) put onto them: a left or top
  // within -9..9 becomes 0; a right or bottom edge within 10 pixels of the
  // parent's right or bottom edge lies on it.
  static QRect SnapToParent(QRect r, const QSize& parent, int hitCode = HitCaption);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragging_ = false;
  int dragCode_ = HitCaption;
  QPoint dragStart_;
  QRect startGeometry_;
};
