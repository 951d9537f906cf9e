#pragma once
// The collection of live points on the GUI thread.
//
// The receive thread stores every accepted live point in the measurement's
// ring (core/LiveAcquisition.h) and wakes the collection waiting for it; the
// collection then takes every point waiting, follows the writer slot by
// slot, and finds a slot it expected overwritten when it fell 1500 or more
// points behind (CollectEnd::Overrun).
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/SampleRecords.h"

class Measurement;

// GUI thread: while it exists, LiveWriter::WakeWaiters wakes the GUI thread's event
// loop for every new point of the measurement (or, after WakeFrom, only from
// the store it names on), and a timer wakes it every 50 ms besides, for the
// changes nobody announces (the link going down, a time limit) and the
// points that came meanwhile.  A wait for live points sleeps in
// QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents) while one
// exists.  Waiters nest: the innermost one's WakeFrom holds until it ends.
class RingWaiter {
 public:
  explicit RingWaiter(Measurement& measurement);
  ~RingWaiter();
  RingWaiter(const RingWaiter&) = delete;
  RingWaiter& operator=(const RingWaiter&) = delete;

  // The caller looked at everything just now: the timer's 50 ms count from
  // here (woken often enough by other events, it never comes).
  void Looked();
  // The waiter needs no wake for the stores before the one numbered
  // `number` (LiveAcquisition::SlotNumber); 0: every store wakes it (as
  // from the start).  The number may only grow while the waiter exists.
  void WakeFrom(uint64_t number);

 private:
  std::atomic<int32_t>& waiters_;
  std::atomic<uint64_t>& wakeFrom_;
  const uint64_t outerWakeFrom_;
  QTimer check_;
};

// Whether the link to the instrument is up (the measurement's LinkUpQuery;
// without one it counts as offline).
bool LinkConnected(const Measurement& measurement);

using CollectProgress = std::function<void(int maximum, int position)>;

// How a collection of live points ended.
enum class CollectEnd {
  Complete,   // n points
  Stopped,    // StopRequested was set before the next point: fewer points
  Cancelled,  // the sample page's Measuring flag went to 0 (a Stop seen
              // while events ran clears it too)
  LinkLost,   // the link to the instrument is down (the watchdog's state),
              // also when it was down already at the call: no points
  NoPoints,   // no new point for the silence limit
  Overrun,    // points meant for the collection were overwritten before it
              // read them: the writer went round the ring (1500 points, 30 s
              // of the instrument's stream) while the reader was held up
};

// GUI thread.  Online: appends the live points that arrive after the call
// (with `storedFrom` >= 0: the points stored at or after that program tick,
// those the ring holds already first, so a call that comes late still starts
// at the moment it was meant for) until `capture` holds n points.  Each time
// it wakes it takes every point waiting, then runs one pass of pending events
// (so the window and its Stop button stay usable) and sleeps until the point
// that completes it is stored, another event comes (the page's drawing tick)
// or 50 ms passed.  Without
// `storedFrom` a point the receive thread was already making at the call is
// not taken (LiveWriter::BeginPoint), so a smoothing restart asked for before the call
// holds for every point taken.  Esc stops the measurement (the abort key's
// latch, core/AbortKey.h).  Ends early on Stop, on Measuring 0 (the reading then ended,
// LiveAcquisition::EndReading), when the link goes down, when no new point came for
// `silenceLimitMs` program milliseconds (0: no limit), or when a point it
// meant to read was overwritten first (Overrun: the points it holds are not
// the reading's; the caller leaves the reading out).  `progress`, when
// given, is called with (n, points now held) after every point.
CollectEnd CollectLivePoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                             int64_t silenceLimitMs, const CollectProgress& progress = {}, int64_t storedFrom = -1);

// CollectLivePoints without a silence limit: true for Complete and Stopped,
// false otherwise (the reading then ended).
bool CollectPoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                   const CollectProgress& progress = {});
