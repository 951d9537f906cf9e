#pragma once
// PaintPacer: shows a widget's changes at most once per interval.  A change
// is marked; when the last showing is at least an interval old it is shown
// at once, else once the interval is over, together with every change marked
// meanwhile.  A stream of changes (a live point each) is so shown at a fixed
// rate whether it arrives one per event pass or in batches, and a lone
// change is not held back.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

class PaintPacer {
 public:
  // 25 showings a second.
  static constexpr int kDefaultIntervalMs = 40;

  // `show` puts the marked changes on the screen (update() or repaint()).
  explicit PaintPacer(std::function<void()> show, int intervalMs = kDefaultIntervalMs);

  // Something changed that the screen does not show yet.
  void Mark();
  // Whether a marked change waits for its showing.
  bool Pending() const { return timer_.isActive(); }
  int Interval() const { return intervalMs_; }

 private:
  void Show();

  std::function<void()> show_;
  int intervalMs_;
  QTimer timer_;
  QElapsedTimer lastShown_;
};
