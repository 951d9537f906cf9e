#pragma once
// PaintPacer: shows a widget's changes at most once per interval.  A change
// is marked; when the last showing is at least an interval old (less an
// eighth) it is shown at once, else once the interval is over, together with
// every change marked meanwhile.  A stream of changes (a live point each) is so shown at a fixed
// rate whether it arrives one per event pass or in batches, and a lone
// change is not held back.
//
// The window thread's pacers with the same interval show together: a
// showing (at once or when the interval is over) shows every change marked
// in any of them, and the next one comes an interval later.  The plots and
// the progress gauge of a stream of live points are so painted in one pass
// of the window, one timer for all of them, instead of one pass each.
// (Pacers made in another thread, or without an application, each keep
// their own.)
#include <QPointer>
#include <functional>
#include <memory>

class PaintPacer {
 public:
  // 25 showings a second.
  static constexpr int kDefaultIntervalMs = 40;

  // `show` puts the marked changes on the screen (update() or repaint()).
  explicit PaintPacer(std::function<void()> show, int intervalMs = kDefaultIntervalMs);
  ~PaintPacer();
  PaintPacer(const PaintPacer&) = delete;
  PaintPacer& operator=(const PaintPacer&) = delete;

  // Something changed that the screen does not show yet.
  void Mark();
  // Whether a marked change waits for its showing.
  bool Pending() const { return pending_; }
  int Interval() const { return intervalMs_; }

  class Group;

 private:
  friend class Group;

  std::function<void()> show_;
  int intervalMs_;
  bool pending_ = false;
  // The application's group of this interval, or the pacer's own.
  QPointer<Group> group_;
  std::unique_ptr<Group> own_;
};
