#pragma once
// The live-data ring and its readers.
//
// The receive thread stores every accepted live point in LiveRing (and the
// second ring at the same slot) and then publishes the slot in
// LiveRingIndex; a reader copies the index, then follows the writer with
// RingStep and reads each slot it steps onto.  Each slot keeps the number of
// the store that wrote it, so a reader that fell 1500 or more points behind
// finds the slot it expected overwritten (CollectEnd::Overrun).  Each slot also
// keeps the program tick at which its point was stored, so a reader that
// comes late can still start with the points of the moment it meant.  The
// ring, its ticks, its count of collections and its waiters are the
// Measurement's: two measurements never share a ring clock.
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/SampleRecords.h"

class Measurement;

// i + 1 when i + 1 < 1500, else 0 (so -1 gives 0 and 1499 gives 0).
int NextRingIndex(int i);

// False when `reader` equals LiveRingIndex (no newer point); otherwise
// advances `reader` to the next slot and returns true.
bool RingStep(Measurement& measurement, int& reader);

// The point in slot `index` of LiveRing (0, 0, 0 outside 0..1499).
DOUBLE_CHANNEL_DATA_STRUCT RingPoint(Measurement& measurement, int index);

// Writer side (receive thread), before it reads anything the next point is
// made from (the smoothing state, its restart flags): a collection that
// starts after this call does not take that point, though it is stored
// later.  A point stored without this call counts as begun at its store.
void BeginRingPoint(Measurement& measurement);
// Writer side (receive thread): stores `point` in LiveRing and `second` in
// SecondLiveRing at the next slot, notes `tick` (the program tick the point
// came in at; the current tick when not given) for it, then publishes that
// slot.
void StoreRingPoint(Measurement& measurement, const DOUBLE_CHANNEL_DATA_STRUCT& point,
                    const DOUBLE_CHANNEL_DATA_STRUCT& second);
void StoreRingPoint(Measurement& measurement, const DOUBLE_CHANNEL_DATA_STRUCT& point,
                    const DOUBLE_CHANNEL_DATA_STRUCT& second, int64_t tick);

// The program tick at which slot `index` was stored (0 outside 0..1499 or
// for a slot never stored).
int64_t RingPointTick(const Measurement& measurement, int index);

// Writer side, after a store: wakes a collection of the measurement's points
// that sleeps in the GUI thread's event loop waiting for them.  Not needed when something run on
// the GUI thread's event loop for the same point woke it already (a live
// point's drawing); without it the collection takes the point within its
// check interval.
void WakeRingWaiters(Measurement& measurement);

// GUI thread: while it exists, WakeRingWaiters wakes the GUI thread's event
// loop for every new point of the measurement, and a timer wakes it every
// 50 ms besides, for the changes nobody announces (the link going down, a
// time limit).  A wait for live points sleeps in
// QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents) while one
// exists.
class RingWaiter {
 public:
  explicit RingWaiter(Measurement& measurement);
  ~RingWaiter();
  RingWaiter(const RingWaiter&) = delete;
  RingWaiter& operator=(const RingWaiter&) = delete;

 private:
  std::atomic<int32_t>& waiters_;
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
// at the moment it was meant for) until `capture` holds n points.  Without
// `storedFrom` a point the receive thread was already making at the call is
// not taken (BeginRingPoint), so a smoothing restart asked for before the call
// holds for every point taken.  Between points pending events run, so the
// window and its Stop button stay usable, and Esc stops the measurement
// (CheckAbortKey).  Ends early on Stop, on Measuring 0 (ReadingActive is then
// cleared), when the link goes down, when no new point came for
// `silenceLimitMs` program milliseconds (0: no limit), or when a point it
// meant to read was overwritten first (Overrun: the points it holds are not
// the reading's; the caller leaves the reading out).  `progress`, when
// given, is called with (n, points now held) after every point.
// Offline at the call: appends n points (0, 0, 0), sets Measuring to 0 and
// reports Complete.
CollectEnd CollectLivePoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                             int64_t silenceLimitMs, const CollectProgress& progress = {}, int64_t storedFrom = -1);

// CollectLivePoints without a silence limit: true for Complete and Stopped,
// false otherwise (ReadingActive then cleared).
bool CollectPoints(Measurement& measurement, TDoubleChannelDataList& capture, int n,
                   const CollectProgress& progress = {});
