#include "controls/PaintPacer.h"

#include <utility>

PaintPacer::PaintPacer(std::function<void()> show, int intervalMs) : show_(std::move(show)), intervalMs_(intervalMs) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Show(); });
}

void PaintPacer::Mark() {
  if (timer_.isActive()) return;  // shown with the others when the interval is over
  const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : qint64(intervalMs_);
  if (since >= intervalMs_) {
    Show();
    return;
  }
  timer_.start(int(intervalMs_ - since));
}

void PaintPacer::Show() {
  timer_.stop();
  lastShown_.start();
  show_();
}
