#include "link/LiveHandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Measurement.h"
#include "link/ILivePointSink.h"

namespace {
// The measurement's page when it exists and shows live points.
ILivePointSink* ShowingSink(const Measurement& measurement) {
  ILivePointSink* sink = measurement.LivePointSink.load();
  return (sink && sink->ShowLive()) ? sink : nullptr;
}

int NewestSlot(Measurement& measurement) { return measurement.LiveRingIndex.load(std::memory_order_acquire); }

// A point handed over and not drawn yet, with its measurement (which
// outlives the receive thread); `store`: also appended to the measurement's
// ReadingPointList.
struct QueuedPoint {
  DOUBLE_CHANNEL_DATA_STRUCT point;
  bool store = false;
  Measurement* measurement = nullptr;
};

std::mutex g_queueMutex;
std::vector<QueuedPoint> g_queue;  // under g_queueMutex, oldest first
bool g_deliveryPosted = false;     // under g_queueMutex: a delivery is on its way
bool g_delivering = false;         // GUI thread only

void Draw(const QueuedPoint& queued) {
  ILivePointSink* sink = ShowingSink(*queued.measurement);
  if (!sink) return;
  sink->AddReading(queued.point);
  if (!queued.store) return;
  std::lock_guard guard(queued.measurement->LiveListsMutex);
  queued.measurement->ReadingPointList.Add(queued.point);
}

// Receive thread: queues the newest slot's point; posts the delivery when
// none is on its way.
bool HandOver(Measurement& measurement, bool store) {
  if (!measurement.LivePointSink.load()) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (QThread::currentThread() == app->thread()) {
    DeliverLivePoints();
    store ? ShowAndStoreLivePoint(measurement) : ShowLivePoint(measurement);
    return false;
  }
  const int slot = NewestSlot(measurement);
  if (slot < 0) return false;
  const QueuedPoint queued{store ? measurement.SecondLiveRing[slot].Load() : measurement.LiveRing[slot].Load(), store,
                           &measurement};
  bool post;
  {
    std::lock_guard lock(g_queueMutex);
    g_queue.push_back(queued);
    post = !g_deliveryPosted;
    g_deliveryPosted = true;
  }
  if (post) QMetaObject::invokeMethod(app, &DeliverLivePoints, Qt::QueuedConnection);
  return true;
}
}  // namespace

void ShowLivePoint(Measurement& measurement) {
  ILivePointSink* sink = ShowingSink(measurement);
  const int slot = NewestSlot(measurement);
  if (!sink || slot < 0) return;
  sink->AddReading(measurement.LiveRing[slot].Load());
}

void ShowAndStoreLivePoint(Measurement& measurement) {
  ILivePointSink* sink = ShowingSink(measurement);
  const int slot = NewestSlot(measurement);
  if (!sink || slot < 0) return;
  const DOUBLE_CHANNEL_DATA_STRUCT point = measurement.SecondLiveRing[slot].Load();
  sink->AddReading(point);
  std::lock_guard guard(measurement.LiveListsMutex);
  measurement.ReadingPointList.Add(point);
}

void DeliverLivePoints() {
  if (g_delivering) return;
  std::vector<QueuedPoint> batch;
  {
    std::lock_guard lock(g_queueMutex);
    batch.swap(g_queue);
    g_deliveryPosted = false;
  }
  g_delivering = true;
  for (const QueuedPoint& queued : batch) Draw(queued);
  g_delivering = false;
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

bool HandOverShowLivePoint(Measurement& measurement) { return HandOver(measurement, false); }

bool HandOverShowAndStoreLivePoint(Measurement& measurement) { return HandOver(measurement, true); }
