#include "controls/PaintPacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

// The pacers of one interval: their marked changes, the time of their last
// showing and the one timer that shows them when it is over.
class PaintPacer::Group : public QObject {
  Q_OBJECT
 public:
  explicit Group(int intervalMs, QObject* parent = nullptr) : QObject(parent), intervalMs_(intervalMs) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ShowMarked(); });
  }

  void Mark(PaintPacer* pacer) {
    pacer->pending_ = true;
    marked_.push_back(pacer);
    if (timer_.isActive()) return;  // shown with the others when the interval is over
    const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : qint64(intervalMs_);
    // A change within an eighth of the interval of its end (marked by a
    // timer of the same interval, such as the one that hands live points
    // over, a moment early) is shown now rather than by a wake-up of its
    // own a moment later.  A stream of changes keeps the interval: the
    // first one after a showing starts the timer.
    if (since >= intervalMs_ - intervalMs_ / 8) {
      ShowMarked();
      return;
    }
    timer_.start(int(intervalMs_ - since));
  }

  void Forget(PaintPacer* pacer) {
    marked_.erase(std::remove(marked_.begin(), marked_.end(), pacer), marked_.end());
    if (marked_.empty()) timer_.stop();
  }

 private:
  void ShowMarked() {
    timer_.stop();
    lastShown_.start();
    // A showing may mark or end pacers: each one is taken off the list
    // before it is shown.
    while (!marked_.empty()) {
      PaintPacer* pacer = marked_.front();
      marked_.erase(marked_.begin());
      pacer->pending_ = false;
      pacer->show_();
    }
  }

  int intervalMs_;
  QTimer timer_;
  QElapsedTimer lastShown_;
  std::vector<PaintPacer*> marked_;
};

PaintPacer::PaintPacer(std::function<void()> show, int intervalMs) : show_(std::move(show)), intervalMs_(intervalMs) {
  // The window thread's groups are the application's children, one per
  // interval; a timer runs in the thread that made it.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    const QString name = QStringLiteral("PaintPacerGroup%1").arg(intervalMs);
    group_ = app->findChild<Group*>(name, Qt::FindDirectChildrenOnly);
    if (!group_) {
      group_ = new Group(intervalMs, app);
      group_->setObjectName(name);
    }
  } else {
    own_ = std::make_unique<Group>(intervalMs);
    group_ = own_.get();
  }
}

PaintPacer::~PaintPacer() {
  if (pending_ && group_) group_->Forget(this);
}

void PaintPacer::Mark() {
  if (pending_) return;
  if (group_) {
    group_->Mark(this);
  } else {
    show_();  // the application is gone: nothing paces any more
  }
}

#include "PaintPacer.moc"
