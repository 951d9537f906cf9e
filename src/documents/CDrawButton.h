#pragma once
// Paints the drop button of a flat combo box: a framed, filled rectangle
// with a small down arrow, in colours chosen by the state bits.
#include <QRect>

class QPainter;

class CDrawButton {
 public:
  enum : int {
    kDownArrow = 0x02,
    kDisabled = 0x100,
    kBordered = 0x200,
    kFlat = 0x800,
    kPressed = 0x1000,
    kHighlighted = 0x4000,
  };

  CDrawButton() = default;
  CDrawButton(int state, const QRect& rect) : state_(state), rect_(rect) {}
  virtual ~CDrawButton() = default;

  // Paints the button; a state of 0 uses the stored state.
  virtual void Draw(QPainter& painter, int state = 0) const;

  void SetState(int state) { state_ = state; }
  void SetRect(const QRect& rect) { rect_ = rect; }

 private:
  int state_ = 0;
  QRect rect_;
};
