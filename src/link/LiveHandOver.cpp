#include "link/LiveHandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/LiveAcquisition.h"
#include "core/Measurement.h"

void HandOverNewestPoint(LiveWriter& writer) {
  if (!writer.HasSink()) return;
  const int slot = writer.NewestSlot();
  if (slot < 0) return;
  writer.QueueDrawing(writer.RingPoint(slot));
}

bool RunOnGuiThreadAndWait(const std::function<void()>& routine) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    routine();
    return true;
  }
  // Queued, and waited for on a condition variable rather than through a
  // blocking queued call: the same rendezvous, visible to race checkers.
  // The wait ends when the posted call is gone: after it ran, or when it
  // was discarded unrun (the application object went away first).
  struct Rendezvous {
    std::mutex mutex;
    std::condition_variable gone;
    bool done = false;
  };
  auto rendezvous = std::make_shared<Rendezvous>();
  std::shared_ptr<void> token(nullptr, [rendezvous](void*) {
    std::lock_guard guard(rendezvous->mutex);
    rendezvous->done = true;
    rendezvous->gone.notify_all();
  });
  const bool posted = QMetaObject::invokeMethod(
      app, [routine, token = std::move(token)] { routine(); }, Qt::QueuedConnection);
  std::unique_lock lock(rendezvous->mutex);
  rendezvous->gone.wait(lock, [&] { return rendezvous->done; });
  return posted;
}
