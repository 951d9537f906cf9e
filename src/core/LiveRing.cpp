#include "core/LiveRing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <utility>

#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "foundation/Clock.h"

namespace {
// Without a new point a wait for points still looks at the link, its time
// limit and the flags other threads may clear this often (real ms).
constexpr int kCollectCheckMs = 50;

// The slot after which a collection of the points stored at or after
// `storedFrom` starts: back from the newest slot over those stored since.
// `stored` is the number of stores made up to `newest`; `back` is set to the
// slots stepped back.  False when every slot holds a point stored since
// then: the ring went round since `storedFrom`, and the first points meant
// were overwritten.
bool SlotBefore(Measurement& measurement, int newest, uint64_t stored, int64_t storedFrom, int& slot, int& back) {
  slot = newest;
  for (back = 0; back < LiveRingLength; ++back) {
    if (uint64_t(back) >= stored || RingPointTick(measurement, slot) < storedFrom) return true;
    slot = slot > 0 ? slot - 1 : LiveRingLength - 1;
  }
  return false;
}

// Copies the point in `slot` into `point` and returns the number of the
// store it came from; 0 when the writer changed the slot meanwhile.
uint64_t ReadRingSlot(Measurement& measurement, int slot, DOUBLE_CHANNEL_DATA_STRUCT& point) {
  const uint64_t before = measurement.LiveRingStored[slot].load(std::memory_order_acquire);
  point = measurement.LiveRing[slot].Load();
  std::atomic_thread_fence(std::memory_order_acquire);
  const uint64_t after = measurement.LiveRingStored[slot].load(std::memory_order_relaxed);
  if (before != after || before == 0) return 0;
  return before;
}

// True when the point in `slot` began after the collection numbered `mark`
// had started.
bool BegunSince(const Measurement& measurement, int slot, uint32_t mark) {
  return static_cast<int32_t>(measurement.LiveRingBegun[slot].load(std::memory_order_relaxed) - mark) >= 0;
}
}  // namespace

int NextRingIndex(int i) { return (i + 1 < LiveRingLength) ? i + 1 : 0; }

bool RingStep(Measurement& measurement, int& reader) {
  if (reader == measurement.LiveRingIndex.load(std::memory_order_acquire)) return false;
  reader = NextRingIndex(reader);
  return true;
}

DOUBLE_CHANNEL_DATA_STRUCT RingPoint(Measurement& measurement, int index) {
  if (index < 0 || index >= LiveRingLength) return {};
  return measurement.LiveRing[index].Load();
}

void BeginRingPoint(Measurement& measurement) {
  // Sequentially consistent, like the collection's count and the flags the
  // writer reads next: a point begun after a collection's start sees every
  // flag set before that start.
  measurement.RingPointBegunAt.store(measurement.RingCollections.load(), std::memory_order_relaxed);
  measurement.RingPointBegun.store(true, std::memory_order_relaxed);
}

void StoreRingPoint(Measurement& measurement, const DOUBLE_CHANNEL_DATA_STRUCT& point,
                    const DOUBLE_CHANNEL_DATA_STRUCT& second) {
  StoreRingPoint(measurement, point, second, Clock::TickCount());
}

void StoreRingPoint(Measurement& measurement, const DOUBLE_CHANNEL_DATA_STRUCT& point,
                    const DOUBLE_CHANNEL_DATA_STRUCT& second, int64_t tick) {
  const int slot = NextRingIndex(measurement.LiveRingIndex.load(std::memory_order_relaxed));
  const uint32_t begun = measurement.RingPointBegun.exchange(false, std::memory_order_relaxed)
                             ? measurement.RingPointBegunAt.load(std::memory_order_relaxed)
                             : measurement.RingCollections.load();
  // The slot's number goes to 0 before its point changes and to the new
  // number after: a reader that sees the same number before and after its
  // copy copied that store's point (ReadRingSlot).
  const uint64_t number = measurement.LiveRingStores.load(std::memory_order_relaxed) + 1;
  measurement.LiveRingStored[slot].store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  measurement.LiveRingBegun[slot].store(begun, std::memory_order_relaxed);
  measurement.LiveRing[slot].Store(point);
  measurement.SecondLiveRing[slot].Store(second);
  measurement.LiveRingTicks[slot].store(tick, std::memory_order_relaxed);
  measurement.LiveRingStored[slot].store(number, std::memory_order_release);
  measurement.LiveRingStores.store(number, std::memory_order_relaxed);
  measurement.LiveRingIndex.store(slot, std::memory_order_release);
}

int64_t RingPointTick(const Measurement& measurement, int index) {
  if (index < 0 || index >= LiveRingLength) return 0;
  return measurement.LiveRingTicks[index].load(std::memory_order_relaxed);
}

void WakeRingWaiters(Measurement& measurement) {
  // Pairs with the fence in RingWaiter: either the writer sees the waiter,
  // or the waiter sees the new slot before it sleeps.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (measurement.RingWaiters.load(std::memory_order_relaxed) == 0) return;
  // A waiter exists only inside CollectLivePoints, so the application and
  // its event loop are alive; waking it is safe from any thread.
  Clock::WakeGuiThread();
}

RingWaiter::RingWaiter(Measurement& measurement) : waiters_(measurement.RingWaiters) {
  waiters_.fetch_add(1);
  // Pairs with the fence in WakeRingWaiters.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  check_.start(kCollectCheckMs);
}

RingWaiter::~RingWaiter() { waiters_.fetch_sub(1); }

bool LinkConnected(const Measurement& measurement) { return measurement.LinkUpQuery && measurement.LinkUpQuery(); }

CollectEnd CollectLivePoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                             int64_t silenceLimitMs, const CollectProgress& progress, int64_t storedFrom) {
  // An Esc pressed before this collection began is not meant for it.
  ClearAbortKey();
  // Without the instrument there is nothing to read: no reading is made up.
  if (!LinkConnected(measurement)) {
    measurement.ReadingActive = 0;
    return CollectEnd::LinkLost;
  }

  // Points already in the ring, or in the making now, are not taken, unless
  // they were stored at or after `storedFrom` (the restart for that moment
  // goes by the points' ticks, not by this call).
  const uint32_t mark = measurement.RingCollections.fetch_add(1) + 1;
  // While no point is waiting the loop sleeps in the event loop: every new
  // point wakes it, and the waiter's timer bounds the sleep for the changes
  // nobody announces (the link going down, the silence limit).
  const RingWaiter waiter(measurement);
  int reader = measurement.LiveRingIndex.load(std::memory_order_acquire);
  // The number of the next point to read (0: not known yet).  A slot that
  // holds another one was overwritten since the collection began: the
  // writer went round the ring past this reader.
  uint64_t expected = 0;
  if (reader >= 0) {
    const uint64_t newest = measurement.LiveRingStored[reader].load(std::memory_order_acquire);
    int back = 0;
    if (storedFrom >= 0 && !SlotBefore(measurement, reader, newest, storedFrom, reader, back))
      return CollectEnd::Overrun;
    if (newest != 0) expected = newest - uint64_t(back) + 1;
  }
  int64_t lastPoint = Clock::TickCount();
  // The silence must also have lasted its floor in wall time (a test's
  // shrunk time scale; nothing in normal use).
  QElapsedTimer sinceLastPoint;
  sinceLastPoint.start();
  const int64_t silenceFloorMs = Clock::SilenceFloorRealMs(silenceLimitMs);
  while (capture.Count() < n) {
    if (measurement.StopRequested.load() != 0) return CollectEnd::Stopped;
    const bool stepped = RingStep(measurement, reader);
    DOUBLE_CHANNEL_DATA_STRUCT point;
    if (stepped) {
      const uint64_t number = ReadRingSlot(measurement, reader, point);
      if (number == 0 || (expected != 0 && number != expected)) return CollectEnd::Overrun;
      expected = number + 1;
    }
    const bool took = stepped && (storedFrom >= 0 || BegunSince(measurement, reader, mark));
    if (took) {
      capture.Add(point);
      lastPoint = Clock::TickCount();
      sinceLastPoint.restart();
      if (progress) progress(n, capture.Count());
    }
    CheckAbortKey(measurement, VK_ESCAPE);  // Esc stops the measurement like the Stop button
    if (measurement.Measuring.load() == 0) {
      measurement.ReadingActive = 0;
      return CollectEnd::Cancelled;
    }
    if (!LinkConnected(measurement)) {
      measurement.ReadingActive = 0;
      return CollectEnd::LinkLost;
    }
    if (silenceLimitMs > 0 && Clock::TickCount() - lastPoint > silenceLimitMs &&
        sinceLastPoint.elapsed() >= silenceFloorMs) {
      measurement.ReadingActive = 0;
      return CollectEnd::NoPoints;
    }
    QCoreApplication::processEvents(stepped ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
  }
  return CollectEnd::Complete;
}

bool CollectPoints(Measurement& measurement, TDoubleChannelDataList& capture, int n, const CollectProgress& progress) {
  const CollectEnd end = CollectLivePoints(measurement, capture, n, 0, progress);
  if (end == CollectEnd::Complete || end == CollectEnd::Stopped) return true;
  measurement.ReadingActive = 0;
  return false;
}
