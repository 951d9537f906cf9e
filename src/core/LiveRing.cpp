#include "core/LiveRing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <utility>

#include "core/AbortKey.h"
#include "core/LiveAcquisition.h"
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
bool SlotBefore(const LiveAcquisition& live, int newest, uint64_t stored, int64_t storedFrom, int& slot, int& back) {
  slot = newest;
  for (back = 0; back < LiveRingLength; ++back) {
    if (uint64_t(back) >= stored || live.PointTick(slot) < storedFrom) return true;
    slot = slot > 0 ? slot - 1 : LiveRingLength - 1;
  }
  return false;
}
}  // namespace

RingWaiter::RingWaiter(Measurement& measurement)
    : waiters_(measurement.Live().waiters_),
      wakeFrom_(measurement.Live().wakeFrom_),
      outerWakeFrom_(wakeFrom_.load()) {
  wakeFrom_.store(0);
  waiters_.fetch_add(1);
  // Pairs with the fence in LiveWriter::WakeWaiters.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  check_.start(kCollectCheckMs);
}

RingWaiter::~RingWaiter() {
  waiters_.fetch_sub(1);
  wakeFrom_.store(outerWakeFrom_);
}

void RingWaiter::Looked() { check_.start(kCollectCheckMs); }

void RingWaiter::WakeFrom(uint64_t number) { wakeFrom_.store(number); }

bool LinkConnected(const Measurement& measurement) { return measurement.LinkUpQuery && measurement.LinkUpQuery(); }

CollectEnd CollectLivePoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                             int64_t silenceLimitMs, const CollectProgress& progress, int64_t storedFrom) {
  // An Esc pressed before this collection began is not meant for it.
  ClearAbortKey();
  // Without the instrument there is nothing to read: no reading is made up.
  if (!LinkConnected(measurement)) {
    measurement.Live().EndReading();
    return CollectEnd::LinkLost;
  }

  LiveAcquisition& live = measurement.Live();
  // Points already in the ring, or in the making now, are not taken, unless
  // they were stored at or after `storedFrom` (the restart for that moment
  // goes by the points' ticks, not by this call).
  const uint32_t mark = live.StartCollection();
  // While no point is waiting the loop sleeps in the event loop: the point
  // that completes the collection wakes it, and the waiter's timer bounds
  // the sleep for the points before it and the changes nobody announces
  // (the link going down, the silence limit).
  RingWaiter waiter(measurement);
  int reader = live.NewestSlot();
  // The number of the next point to read (0: not known yet).  A slot that
  // holds another one was overwritten since the collection began: the
  // writer went round the ring past this reader.
  uint64_t expected = 0;
  if (reader >= 0) {
    const uint64_t newest = live.SlotNumber(reader);
    int back = 0;
    if (storedFrom >= 0 && !SlotBefore(live, reader, newest, storedFrom, reader, back)) return CollectEnd::Overrun;
    if (newest != 0) expected = newest - uint64_t(back) + 1;
  }
  int64_t lastPoint = Clock::TickCount();
  // The silence must also have lasted its floor in wall time (a test's
  // shrunk time scale; nothing in normal use).
  QElapsedTimer sinceLastPoint;
  sinceLastPoint.start();
  const int64_t silenceFloorMs = Clock::SilenceFloorRealMs(silenceLimitMs);
  for (;;) {
    // Every point waiting now, up to the newest one stored.
    const int newest = live.NewestSlot();
    while (reader != newest && capture.Count() < n) {
      if (measurement.StopRequested.load() != 0) return CollectEnd::Stopped;
      reader = LiveAcquisition::NextSlot(reader);
      DOUBLE_CHANNEL_DATA_STRUCT point;
      const uint64_t number = live.ReadSlot(reader, point);
      if (number == 0 || (expected != 0 && number != expected)) return CollectEnd::Overrun;
      expected = number + 1;
      if (storedFrom < 0 && !live.BegunSince(reader, mark)) continue;
      capture.Add(point);
      lastPoint = Clock::TickCount();
      sinceLastPoint.restart();
      if (progress) progress(n, capture.Count());
    }
    if (measurement.StopRequested.load() != 0) return capture.Count() < n ? CollectEnd::Stopped : CollectEnd::Complete;
    // Esc stops the measurement like the Stop button; the watcher latched
    // it in the last event pass.
    AbortKeyLatched(measurement);
    if (measurement.Measuring.load() == 0) {
      measurement.Live().EndReading();
      return CollectEnd::Cancelled;
    }
    if (!LinkConnected(measurement)) {
      measurement.Live().EndReading();
      return CollectEnd::LinkLost;
    }
    if (capture.Count() >= n) return CollectEnd::Complete;
    if (silenceLimitMs > 0 && Clock::TickCount() - lastPoint > silenceLimitMs &&
        sinceLastPoint.elapsed() >= silenceFloorMs) {
      measurement.Live().EndReading();
      return CollectEnd::NoPoints;
    }
    // Only the point that completes the collection wakes it: the points
    // before it are taken at the next wake that comes anyway (the page's
    // drawing tick while they are drawn, else the waiter's 50 ms), which
    // changes none of the points taken (they go by number) and nothing
    // shown (the page draws on its own ticks).  Until the next point's
    // number is known, every point wakes it.
    waiter.WakeFrom(expected == 0 ? 0 : expected - 1 + uint64_t(n - capture.Count()));
    // One pass of pending events; it sleeps until something comes when
    // nothing is pending.
    waiter.Looked();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool CollectPoints(Measurement& measurement, TDoubleChannelDataList& capture, int n, const CollectProgress& progress) {
  const CollectEnd end = CollectLivePoints(measurement, capture, n, 0, progress);
  if (end == CollectEnd::Complete || end == CollectEnd::Stopped) return true;
  measurement.Live().EndReading();
  return false;
}
