#include "link/LiveHandOver.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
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
  return QMetaObject::invokeMethod(app, routine, Qt::BlockingQueuedConnection);
}

void HandOverShowLivePoint() {
  if (g_sink.load()) RunOnGuiThreadAndWait(ShowLivePoint);
}

void HandOverShowAndStoreLivePoint() {
  if (g_sink.load()) RunOnGuiThreadAndWait(ShowAndStoreLivePoint);
}
