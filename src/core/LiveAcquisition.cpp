/*
 * Passes measured points from a writer to readers through a ring of slots, and beside it through
 * capture lists and a drawing queue. Store numbers each slot so that ReadSlot can tell a whole
 * copy from a mixed one, while the lists, the queue and the mode changes are each guarded by a
 * mutex. Requests travel the other way: a shaping restart is left in atomics that the writer takes
 * and resets, and a collection start raises a count that later points carry as their mark. Queued
 * points reach the sink in batches, paced by a timer.
 */
#include "core/LiveAcquisition.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <utility>

#include "core/ILivePointSink.h"
#include "foundation/Clock.h"

namespace {
// Without an application object the answer is false, so QueueDrawing has to test for that case
// again before it posts anything.
bool OnApplicationThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}
}  // namespace

// ---- LiveWriter ----

void LiveWriter::BeginPoint() {
  // Sequentially consistent, like the collection's count and the flags the
  // writer reads next: a point begun after a collection's start sees every
  // flag set before that start.
  live_.pointBegunAt_.store(live_.collections_.load(), std::memory_order_relaxed);
  live_.pointBegun_.store(true, std::memory_order_relaxed);
}

void LiveWriter::Store(const DOUBLE_CHANNEL_DATA_STRUCT& point) { Store(point, Clock::TickCount()); }

void LiveWriter::Store(const DOUBLE_CHANNEL_DATA_STRUCT& point, int64_t tick) {
  LiveAcquisition& l = live_;
  const int slot = LiveAcquisition::NextSlot(l.newest_.load(std::memory_order_relaxed));
  // Taking the flag back makes the mark from BeginPoint count for one point only. A point stored
  // without BeginPoint carries the collection count of this moment instead.
  const uint32_t begun = l.pointBegun_.exchange(false, std::memory_order_relaxed)
                             ? l.pointBegunAt_.load(std::memory_order_relaxed)
                             : l.collections_.load();
  // The slot's number goes to 0 before its point changes and to the new
  // number after: a reader that sees the same number before and after its
  // copy copied that store's point (ReadSlot).
  const uint64_t number = l.stores_.load(std::memory_order_relaxed) + 1;
  l.stored_[slot].store(0, std::memory_order_relaxed);
  // Keeps the zero ahead of the writes below: a reader whose copy caught any of the new data finds
  // a changed number at its second look.
  std::atomic_thread_fence(std::memory_order_release);
  l.begun_[slot].store(begun, std::memory_order_relaxed);
  l.ring_[slot].Store(point);
  l.ticks_[slot].store(tick, std::memory_order_relaxed);
  l.stored_[slot].store(number, std::memory_order_release);
  l.stores_.store(number, std::memory_order_relaxed);
  // Published last, so a reader that acquires this slot as the newest finds its point, tick and
  // number complete.
  l.newest_.store(slot, std::memory_order_release);
  // Stops at the ring length, because older points have been overwritten by then.
  if (pointsSinceRestart_ < LiveRingLength) ++pointsSinceRestart_;
}

// With a negative newest slot there is no predecessor in the ring, and lastStored_ may stem from
// before a reset, so the point becomes its own base.
DOUBLE_CHANNEL_DATA_STRUCT LiveWriter::SmoothingBase(const DOUBLE_CHANNEL_DATA_STRUCT& point) const {
  return NewestSlot() < 0 ? point : lastStored_;
}

void LiveWriter::StoreShaped(const DOUBLE_CHANNEL_DATA_STRUCT& point, int64_t tick) {
  lastStored_ = point;
  Store(point, tick);
}

void LiveWriter::StoreShaped(const DOUBLE_CHANNEL_DATA_STRUCT& point) { StoreShaped(point, Clock::TickCount()); }

void LiveWriter::WakeWaiters() {
  if (wakesHeld_) {
    wakeKept_ = true;
    return;
  }
  // Pairs with the fence in RingWaiter: either the writer sees the waiter,
  // or the waiter sees the new slot before it sleeps.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (live_.waiters_.load(std::memory_order_relaxed) == 0) return;
  // The waiter's target only grows while it waits: a writer that read an
  // older one wakes it once too often, never too late.
  if (live_.stores_.load(std::memory_order_relaxed) < live_.wakeFrom_.load(std::memory_order_relaxed)) return;
  // A waiter exists only inside a wait for points on the GUI thread, so the
  // application and its event loop are alive; waking it is safe from any
  // thread.
  Clock::WakeGuiThread();
}

void LiveWriter::HoldWakes() { wakesHeld_ = true; }

void LiveWriter::ReleaseWakes() {
  // Cleared before WakeWaiters, which would otherwise only keep the wake again. However many wakes
  // were held back, one call makes up for them.
  wakesHeld_ = false;
  if (!wakeKept_) return;
  wakeKept_ = false;
  WakeWaiters();
}

void LiveWriter::ResetRing(int newest) {
  live_.newest_.store(newest, std::memory_order_release);
  // The points still in the ring are an earlier connection's: a restart
  // from the mean takes none of them.
  pointsSinceRestart_ = 0;
}

int LiveWriter::NewestSlot() const { return live_.newest_.load(std::memory_order_relaxed); }

DOUBLE_CHANNEL_DATA_STRUCT LiveWriter::RingPoint(int slot) const { return live_.RingPoint(slot); }

void LiveWriter::SetLivePoint(const DOUBLE_CHANNEL_DATA_STRUCT& point) {
  live_.livePoint_.Store(point);
  // Counted after the point is stored, so whoever acquires the new count sees this point or a
  // later one.
  live_.livePointsMade_.fetch_add(1, std::memory_order_release);
}

void LiveWriter::SetSecondLivePoint(const DOUBLE_CHANNEL_DATA_STRUCT& point) { live_.secondLivePoint_.Store(point); }

void LiveWriter::SetRawSample(int channel, uint16_t value) { rawSample_.Set(channel, value); }

uint16_t LiveWriter::RawSample(int channel) const { return rawSample_.Get(channel); }

void LiveWriter::SetPointRejected(bool rejected) { live_.pointRejected_.store(rejected); }

bool LiveWriter::TakeShapingRestart(bool& fromAverage) {
  const bool restart = live_.shapingRestart_.exchange(0) != 0;
  // The mean's flag is taken only together with a restart. One left behind by a cancelled restart
  // stays set until the next RestartShaping overwrites it.
  fromAverage = restart && live_.shapingFromAverage_.exchange(0) != 0;
  return restart;
}

bool LiveWriter::TakeShapingRestartDue(int64_t tick) {
  int64_t at = live_.shapingRestartAt_.load();
  // With 5000 set, tick 4990 gives false, 5010 gives true once and resets the time to -1. If
  // another thread changed the time since the load, the exchange fails and the new time stays in
  // force.
  return at >= 0 && tick >= at && live_.shapingRestartAt_.compare_exchange_strong(at, -1);
}

LiveMode LiveWriter::Mode() const { return live_.Mode(); }

void LiveWriter::Capture(const DOUBLE_CHANNEL_DATA_STRUCT& point, LiveMode mode) {
  // Scan points stay out of the Reading list; the two light lists take points in every mode while
  // they are capturing.
  const bool reading = mode != LiveMode::SingleBeamScan && mode != LiveMode::DoubleBeamScan;
  // Held over both the flag test and the Add, so no point slips into a list after TakeCapture or
  // StopCapture has ended it.
  const std::lock_guard lock(live_.listsMutex_);
  for (CaptureList list : {CaptureList::Reading, CaptureList::ReferenceLight, CaptureList::SampleLight})
    if ((reading || list != CaptureList::Reading) && live_.Capturing(list)) live_.ListOf(list).Add(point);
}

bool LiveWriter::HasSink() const { return live_.sink_.load() != nullptr; }

void LiveWriter::QueueDrawing(const DOUBLE_CHANNEL_DATA_STRUCT& point) {
  if (OnApplicationThread()) {
    // The GUI thread's own point comes after those queued before it.
    {
      std::lock_guard lock(live_.drawMutex_);
      live_.drawQueue_.push_back(point);
    }
    // Called after the block above has released drawMutex_, which DrawQueued takes itself.
    live_.DrawQueued();
    return;
  }
  if (!QCoreApplication::instance()) return;
  bool start;
  {
    std::lock_guard lock(live_.drawMutex_);
    live_.drawQueue_.push_back(point);
    // Stays set until DrawTick finds the queue empty, so further points in the run post no further
    // event.
    start = !live_.drawScheduled_;
    live_.drawScheduled_ = true;
  }
  // Once per run of points: the timer then draws at its own pace.
  if (start)
    QMetaObject::invokeMethod(&live_.drawContext_, [this] { live_.StartDrawingTimer(); }, Qt::QueuedConnection);
}

// ---- LiveAcquisition ----

LiveAcquisition::LiveAcquisition() {
  drawTimer_.setInterval(kDrawIntervalMs);
  QObject::connect(&drawTimer_, &QTimer::timeout, &drawContext_, [this] { DrawTick(); });
}

LiveAcquisition::~LiveAcquisition() = default;

void LiveAcquisition::RestartRing() { writer_.ResetRing(); }

int LiveAcquisition::NextSlot(int i) { return (i + 1 < LiveRingLength) ? i + 1 : 0; }

int LiveAcquisition::NewestSlot() const { return newest_.load(std::memory_order_acquire); }

bool LiveAcquisition::Step(int& reader) const {
  // A reader on the newest slot has caught up; otherwise it moves one slot, wrapping from the last
  // to 0, so points are visited in store order.
  if (reader == NewestSlot()) return false;
  reader = NextSlot(reader);
  return true;
}

DOUBLE_CHANNEL_DATA_STRUCT LiveAcquisition::RingPoint(int index) const {
  // A negative newest slot passed straight in ends here with a default point.
  if (index < 0 || index >= LiveRingLength) return {};
  return ring_[index].Load();
}

int64_t LiveAcquisition::PointTick(int index) const {
  if (index < 0 || index >= LiveRingLength) return 0;
  return ticks_[index].load(std::memory_order_relaxed);
}

uint64_t LiveAcquisition::SlotNumber(int index) const {
  if (index < 0 || index >= LiveRingLength) return 0;
  return stored_[index].load(std::memory_order_acquire);
}

// Returns the store's number, or 0 when the slot is empty, being written or was rewritten during
// the copy. On 0 the point may already hold mixed values, so the caller must test the result
// before using it.
uint64_t LiveAcquisition::ReadSlot(int slot, DOUBLE_CHANNEL_DATA_STRUCT& point) const {
  if (slot < 0 || slot >= LiveRingLength) return 0;
  const uint64_t before = stored_[slot].load(std::memory_order_acquire);
  point = ring_[slot].Load();
  // Keeps the second look at the number behind the copy; it pairs with the release fence in Store.
  std::atomic_thread_fence(std::memory_order_acquire);
  const uint64_t after = stored_[slot].load(std::memory_order_relaxed);
  if (before != after || before == 0) return 0;
  return before;
}

// Returns the raised count as the mark for BegunSince: if the count was 4, the mark is 5, and a
// point begun at 4 is too old.
uint32_t LiveAcquisition::StartCollection() { return collections_.fetch_add(1) + 1; }

bool LiveAcquisition::BegunSince(int slot, uint32_t mark) const {
  // The signed difference survives the counter's wrap: begun 0 against mark 0xFFFFFFFF gives 1 and
  // passes, begun 4 against mark 5 gives -1 and fails.
  return static_cast<int32_t>(begun_[slot].load(std::memory_order_relaxed) - mark) >= 0;
}

DOUBLE_CHANNEL_DATA_STRUCT LiveAcquisition::LivePoint() const { return livePoint_.Load(); }

DOUBLE_CHANNEL_DATA_STRUCT LiveAcquisition::SecondLivePoint() const { return secondLivePoint_.Load(); }

float LiveAcquisition::LivePoint(int channel) const { return livePoint_.Get(channel); }

float LiveAcquisition::SecondLivePoint(int channel) const { return secondLivePoint_.Get(channel); }

bool LiveAcquisition::PointRejected() const { return pointRejected_.load(); }

void LiveAcquisition::RestartShaping(bool fromAverage) {
  // The mean's flag first: the writer looks at it once it took the restart.
  shapingFromAverage_.store(fromAverage ? 1 : 0);
  shapingRestart_.store(1);
}

void LiveAcquisition::CancelShapingRestart() { shapingRestart_.store(0); }

bool LiveAcquisition::ShapingRestartPending() const { return shapingRestart_.load() != 0; }

bool LiveAcquisition::ShapingFromAveragePending() const { return shapingFromAverage_.load() != 0; }

// Any negative tick cancels a set time, since TakeShapingRestartDue acts only on values from 0 up.
void LiveAcquisition::RestartShapingAt(int64_t tick) { shapingRestartAt_.store(tick < 0 ? -1 : tick); }

int64_t LiveAcquisition::ShapingRestartAt() const { return shapingRestartAt_.load(); }

void LiveAcquisition::StartCapture(CaptureList list) {
  const std::lock_guard lock(listsMutex_);
  ListOf(list).Clear();
  // Set after the Clear under the same lock, so the list holds only points of this capture.
  capturing_[static_cast<int>(list)] = 1;
}

void LiveAcquisition::TakeCapture(CaptureList list, TDoubleChannelDataList& into, int newest) {
  const std::lock_guard lock(listsMutex_);
  capturing_[static_cast<int>(list)] = 0;
  const TDoubleChannelDataList& points = ListOf(list);
  // With 10 points, newest 3 starts at index 7 and newest 20 at 0; a negative value takes all. The
  // source list keeps its points until a Start or Clear.
  const int first = newest < 0 ? 0 : std::max(0, points.Count() - newest);
  for (int i = first; i < points.Count(); ++i) into.Add(*points.GetItems(i));
}

void LiveAcquisition::StopCapture(CaptureList list) {
  const std::lock_guard lock(listsMutex_);
  capturing_[static_cast<int>(list)] = 0;
}

void LiveAcquisition::ClearCapture(CaptureList list) {
  const std::lock_guard lock(listsMutex_);
  capturing_[static_cast<int>(list)] = 0;
  ListOf(list).Clear();
}

void LiveAcquisition::ClearCaptures() {
  for (CaptureList list : {CaptureList::Reading, CaptureList::ReferenceLight, CaptureList::SampleLight})
    ClearCapture(list);
}

bool LiveAcquisition::Capturing(CaptureList list) const { return capturing_[static_cast<int>(list)].load() != 0; }

int LiveAcquisition::CaptureCount(CaptureList list) {
  const std::lock_guard lock(listsMutex_);
  return ListOf(list).Count();
}

void LiveAcquisition::SetSink(ILivePointSink* sink) { sink_.store(sink); }

// Clears only if this sink is still the current one, so a late call from a replaced sink leaves
// its successor in place.
void LiveAcquisition::ClearSink(ILivePointSink* sink) { sink_.compare_exchange_strong(sink, nullptr); }

ILivePointSink* LiveAcquisition::Sink() const { return sink_.load(); }

void LiveAcquisition::DrawQueued() {
  // Stops a nested call while AddReadings is running; its points stay queued for a later draw.
  if (drawing_) return;
  std::vector<DOUBLE_CHANNEL_DATA_STRUCT> batch;
  {
    std::lock_guard lock(drawMutex_);
    batch.swap(drawQueue_);
  }
  if (batch.empty()) return;
  ILivePointSink* sink = sink_.load();
  // The batch has already left the queue, so points that arrive without a sink are dropped rather
  // than piling up.
  if (!sink) return;
  drawing_ = true;
  sink->AddReadings(batch);
  drawing_ = false;
}

bool LiveAcquisition::DrawingScheduled() const {
  std::lock_guard lock(drawMutex_);
  return drawScheduled_;
}

void LiveAcquisition::StartDrawingTimer() {
  if (!drawTimer_.isActive()) drawTimer_.start();
}

void LiveAcquisition::DrawTick() {
  {
    // Nothing came since the last tick: the timer stops, and the next
    // point queued starts it again.
    std::lock_guard lock(drawMutex_);
    if (drawQueue_.empty()) {
      // Reset under the lock that covered the empty test: a point queued right afterwards sees
      // false and posts a new timer start.
      drawScheduled_ = false;
      drawTimer_.stop();
      return;
    }
  }
  DrawQueued();
}

// Takes over from whatever mode is set, a running scan included, whereas the Show, Hide and End
// steps act only on a reading.
void LiveAcquisition::BeginReading() {
  const std::lock_guard lock(modeMutex_);
  mode_.store(LiveMode::Reading, std::memory_order_release);
}

void LiveAcquisition::ShowReading() {
  const std::lock_guard lock(modeMutex_);
  if (mode_.load(std::memory_order_relaxed) == LiveMode::Reading)
    mode_.store(LiveMode::ShownReading, std::memory_order_release);
}

void LiveAcquisition::HideReading() {
  const std::lock_guard lock(modeMutex_);
  if (mode_.load(std::memory_order_relaxed) == LiveMode::ShownReading)
    mode_.store(LiveMode::Reading, std::memory_order_release);
}

void LiveAcquisition::EndReading() {
  const std::lock_guard lock(modeMutex_);
  // Test and store share the lock, so a late EndReading cannot turn a scan that has just started
  // to Idle.
  if (ReadingOn()) mode_.store(LiveMode::Idle, std::memory_order_release);
}

void LiveAcquisition::StartScan(bool doubleBeam) {
  const std::lock_guard lock(modeMutex_);
  mode_.store(doubleBeam ? LiveMode::DoubleBeamScan : LiveMode::SingleBeamScan, std::memory_order_release);
}

void LiveAcquisition::SetScanBeam(bool doubleBeam) {
  const std::lock_guard lock(modeMutex_);
  // Changes the beam of a running scan only; it never starts one.
  if (RealTimeScan())
    mode_.store(doubleBeam ? LiveMode::DoubleBeamScan : LiveMode::SingleBeamScan, std::memory_order_release);
}

void LiveAcquisition::EndScan() {
  const std::lock_guard lock(modeMutex_);
  if (RealTimeScan()) mode_.store(LiveMode::Idle, std::memory_order_release);
}

bool LiveAcquisition::ReadingOn() const {
  const LiveMode mode = Mode();
  return mode == LiveMode::Reading || mode == LiveMode::ShownReading;
}

bool LiveAcquisition::RealTimeScan() const {
  const LiveMode mode = Mode();
  return mode == LiveMode::SingleBeamScan || mode == LiveMode::DoubleBeamScan;
}
