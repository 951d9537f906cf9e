#include "link/LiveHandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/Globals.h"
#include "link/ILivePointSink.h"

namespace {
std::atomic<ILivePointSink*> g_sink{nullptr};

// The page when it exists and shows live points.
ILivePointSink* ShowingSink() {
  ILivePointSink* sink = g_sink.load();
  return (sink && sink->ShowLive()) ? sink : nullptr;
}

int NewestSlot() { return LiveRingIndex.load(std::memory_order_acquire); }
}  // namespace

void SetLivePointSink(ILivePointSink* sink) { g_sink = sink; }
ILivePointSink* LivePointSink() { return g_sink.load(); }

void ShowLivePoint() {
  ILivePointSink* sink = ShowingSink();
  const int slot = NewestSlot();
  if (!sink || slot < 0) return;
  sink->AddReading(LiveRing[slot].Load());
}

void ShowAndStoreLivePoint() {
  ILivePointSink* sink = ShowingSink();
  const int slot = NewestSlot();
  if (!sink || slot < 0) return;
  const DOUBLE_CHANNEL_DATA_STRUCT point = SecondLiveRing[slot].Load();
  sink->AddReading(point);
  std::lock_guard guard(LiveListsMutex);
  ReadingPointList.Add(point);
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

void HandOverShowLivePoint() {
  if (g_sink.load()) RunOnGuiThreadAndWait(ShowLivePoint);
}

void HandOverShowAndStoreLivePoint() {
  if (g_sink.load()) RunOnGuiThreadAndWait(ShowAndStoreLivePoint);
}
