#pragma once
// The live acquisition of one measurement: the points the receive thread
// makes of the instrument's live stream, and what the window thread reads
// of them.
//
// Two sides, one per thread:
//   - LiveWriter: the receive thread's side.  It stores every accepted
//     point in the ring, keeps the last live points and the shaping state,
//     appends to the captures that run, and queues the points the page
//     draws.  It is handed to the receive thread when that thread is made
//     (its frame dispatcher's live-point handler and its read loop), and
//     to nothing else; the connect routine restarts the ring (RestartRing)
//     before that thread reads.
//   - LiveAcquisition itself: the window thread's side.  It follows the
//     ring (NewestSlot, Step, ReadSlot), reads the last live points, asks
//     for restarts of the shaping (which the writer takes with the next
//     point), and draws the queued points on the page at its own pace.
// The capture lists are shared: the window thread and the light monitoring
// start, take and stop a capture (StartCapture, TakeCapture, StopCapture),
// the writer appends each point it makes to the lists whose capture runs
// (Capture), stored or not.  A capture's flag changes only under the lists' lock, so no
// point is appended to a list once it was taken.
//
// The mode (LiveMode): what the writer does with a point besides storing
// it.  The run and the scan change it through the acquisition's operations
// (BeginReading, ShowReading, HideReading, EndReading, StartScan,
// SetScanBeam, EndScan), each under the mode's lock; the receive thread
// reads it once per frame and decides from that one value whether the point
// is drawn and whether a reading's capture takes it.
//
// The ring: each slot keeps the number of the store that wrote it, so a
// reader that fell 1500 or more points behind finds the slot it expected
// overwritten; the program tick at which its point was stored, so a reader
// that comes late can still start with the points of the moment it meant;
// and the count of collections started when its point began, so a
// collection takes only the points begun after its start.  The ring and its
// clock are this measurement's: two measurements never share them.
//
// The drawing: the writer queues a copy of each point to draw and goes on;
// a GUI-thread timer (kDrawIntervalMs) hands the page every point queued
// since its last tick in one batch, and stops once a tick finds nothing
// queued.  Where the GUI thread acts on something the receive thread saw
// later (a reply, the end of a reading, the receive thread's end) it draws
// the queue first (DrawQueued), so nothing overtakes the points before it.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/SampleRecords.h"
#include "core/StatusRecords.h"

constexpr int LiveRingLength = 1500;

class ILivePointSink;
class LiveAcquisition;

// The capture lists of a measurement.
enum class CaptureList : int {
  Reading = 0,         // a reading's reference points
  ReferenceLight = 1,  // the light monitoring's
  SampleLight = 2,     // the light monitoring's
};

// What the acquisition does with a point besides storing it: whom it hands
// the point to, and whether a reading's capture takes it.  One state, so the
// receive thread decides from one load.
enum class LiveMode : uint8_t {
  Idle = 0,
  Reading,         // a reading runs (its push was taken); its points are not drawn yet
  ShownReading,    // a reading runs and each point stored is drawn
  SingleBeamScan,  // a real-time scan: every frame draws the newest ring point
  DoubleBeamScan,  // a real-time scan the light monitoring drives: nothing drawn per frame
};

// The receive thread's side of a measurement's live acquisition.
class LiveWriter {
 public:
  LiveWriter(const LiveWriter&) = delete;
  LiveWriter& operator=(const LiveWriter&) = delete;

  // Before it reads anything the next point is made from (the smoothing
  // state, its restart flags): a collection that starts after this call
  // does not take that point, though it is stored later.  A point stored
  // without this call counts as begun at its store.
  void BeginPoint();
  // Stores `point` in the ring at the next slot, notes `tick` (the program
  // tick the point came in at; the current tick when not given) for it,
  // then publishes that slot.  The count of points stored since the
  // shaping's last restart from a reading moves on.
  void Store(const DOUBLE_CHANNEL_DATA_STRUCT& point);
  void Store(const DOUBLE_CHANNEL_DATA_STRUCT& point, int64_t tick);
  // After a store: wakes a collection of this measurement's points that
  // sleeps in the GUI thread's event loop waiting for them, unless it said
  // it needs no wake before a later store (RingWaiter::WakeFrom).  Between
  // HoldWakes and ReleaseWakes (the receive thread's batch of frames read
  // together) the wake is kept back and given once, at ReleaseWakes.
  void WakeWaiters();
  void HoldWakes();
  void ReleaseWakes();
  // The ring counts as empty again (-1: the next point is its own smoothing
  // base, as after a connect), and no point in it counts as stored since
  // the shaping's last restart; a test may make `newest` another slot to
  // cross the wrap soon.
  void ResetRing(int newest = -1);
  // The newest slot and its point (this thread wrote them).
  int NewestSlot() const;
  DOUBLE_CHANNEL_DATA_STRUCT RingPoint(int slot) const;

  // The last live point as made (before it was stored or rejected), and the
  // shaped point of the floating-point filter; the GUI thread reads them
  // (LiveAcquisition::LivePoint, SecondLivePoint).  SetLivePoint counts
  // the point made: a shaped point is set before it.
  void SetLivePoint(const DOUBLE_CHANNEL_DATA_STRUCT& point);
  void SetSecondLivePoint(const DOUBLE_CHANNEL_DATA_STRUCT& point);
  // The readings of the last live frame.
  void SetRawSample(int channel, uint16_t value);
  uint16_t RawSample(int channel) const;
  // Whether the last point was left out of the ring.
  void SetPointRejected(bool rejected);
  // The acquisition's mode (LiveAcquisition::Mode), read once per frame.
  LiveMode Mode() const;
  // Appends `point` to each capture list whose capture runs; a reading's
  // not during a real-time scan (`mode`).
  void Capture(const DOUBLE_CHANNEL_DATA_STRUCT& point, LiveMode mode);

  // Takes a restart of the floating-point shaping asked for
  // (LiveAcquisition::RestartShaping): true when one was, with
  // `fromAverage` set when it starts from the mean; the request is then
  // cleared.
  bool TakeShapingRestart(bool& fromAverage);
  // Takes a restart set ahead for a moment (RestartShapingAt) when it is due
  // for a point that came in at `tick`: true once, and the moment is then
  // cleared.
  bool TakeShapingRestartDue(int64_t tick);

  // The shaping's own state (this thread only).  The base the point made
  // now is smoothed against: `point` itself right after the ring was reset,
  // otherwise the last shaped point stored.
  DOUBLE_CHANNEL_DATA_STRUCT SmoothingBase(const DOUBLE_CHANNEL_DATA_STRUCT& point) const;
  // Stores a shaped point (Store): it becomes the next smoothing base.
  void StoreShaped(const DOUBLE_CHANNEL_DATA_STRUCT& point, int64_t tick);
  void StoreShaped(const DOUBLE_CHANNEL_DATA_STRUCT& point);
  DOUBLE_CHANNEL_DATA_STRUCT LastStoredPoint() const { return lastStored_; }
  // The shaping restarted from a reading of its own (the light path
  // switched): the ring's older points are another light's.
  void ShapingRestartedFromReading() { pointsSinceRestart_ = 0; }
  // The ring points stored since the shaping last restarted from a reading
  // of its own (a restart from the mean takes no older ones), at most the
  // ring's length.
  int PointsSinceShapingRestart() const { return pointsSinceRestart_; }

  // Whether a page takes live points now (one is set); the points to draw
  // are queued only then.
  bool HasSink() const;
  // Queues a copy of `point` for the page's next drawing tick and makes
  // sure the GUI thread's drawing timer runs.  Called on the GUI thread
  // itself, the queue and the point are drawn at once.
  void QueueDrawing(const DOUBLE_CHANNEL_DATA_STRUCT& point);

 private:
  friend class LiveAcquisition;
  explicit LiveWriter(LiveAcquisition& live) : live_(live) {}
  LiveAcquisition& live_;
  RAW_SAMPLE rawSample_;
  DOUBLE_CHANNEL_DATA_STRUCT lastStored_;
  int pointsSinceRestart_ = LiveRingLength;
  // The receive thread's own: a batch runs, a wake was kept back in it.
  bool wakesHeld_ = false;
  bool wakeKept_ = false;
};

class LiveAcquisition {
 public:
  // How often the page draws the points queued for it while they come.
  static constexpr int kDrawIntervalMs = 40;

  LiveAcquisition();
  ~LiveAcquisition();
  LiveAcquisition(const LiveAcquisition&) = delete;
  LiveAcquisition& operator=(const LiveAcquisition&) = delete;

  // The ring counts as empty again: the next point is its own smoothing
  // base.  Called by the connect routine while the receive thread reads
  // nothing.
  void RestartRing();

  // i + 1 when i + 1 < 1500, else 0 (so -1 gives 0 and 1499 gives 0).
  static int NextSlot(int i);

  // ---- Window thread (any thread may read) ----
  // The newest slot of the ring; -1 until the first point (acquire: the
  // slot's point is there).
  int NewestSlot() const;
  // False when `reader` equals NewestSlot (no newer point); otherwise
  // advances `reader` to the next slot and returns true.
  bool Step(int& reader) const;
  // The point in slot `index` of the ring (0, 0, 0 outside 0..1499).
  DOUBLE_CHANNEL_DATA_STRUCT RingPoint(int index) const;
  // The program tick at which slot `index` was stored (0 outside 0..1499 or
  // for a slot never stored).
  int64_t PointTick(int index) const;
  // The number of the store that wrote slot `index` (1 for the first point
  // since start, counting on across reconnects), 0 while it is being
  // written or was never written.
  uint64_t SlotNumber(int index) const;
  // Copies the point in `slot` into `point` and returns the number of the
  // store it came from; 0 when the writer changed the slot meanwhile.
  uint64_t ReadSlot(int slot, DOUBLE_CHANNEL_DATA_STRUCT& point) const;
  // A collection of ring points starts: returns its number.  Points begun
  // before this call (BeginPoint) are not the collection's.
  uint32_t StartCollection();
  // True when the point in `slot` began after the collection numbered
  // `mark` had started.
  bool BegunSince(int slot, uint32_t mark) const;
  // The last live point, and the shaped point of the floating-point filter.
  DOUBLE_CHANNEL_DATA_STRUCT LivePoint() const;
  DOUBLE_CHANNEL_DATA_STRUCT SecondLivePoint() const;
  float LivePoint(int channel) const;
  float SecondLivePoint(int channel) const;
  // The live points made so far (SetLivePoint; stored or rejected), counted
  // on across reconnects: a reader that noted the count takes the last live
  // point only once the count moved (link/FreshReadings.h).  The point and
  // its shaped point are set before the count moves (release), so a reader
  // that saw the count (acquire) reads that point or a newer one.
  uint64_t LivePointsMade() const { return livePointsMade_.load(std::memory_order_acquire); }
  uint16_t RawSample(int channel) const { return writer_.RawSample(channel); }
  bool PointRejected() const;

  // The restart of the floating-point shaping, asked for by the window
  // thread (or the light monitoring) and taken by the next point made: from
  // that point's own reading (the light path switched), or with
  // `fromAverage` from the mean of the last 50 ring points stored since the
  // shaping last restarted from a reading.  Pending until a point took it;
  // CancelShapingRestart withdraws it.
  void RestartShaping(bool fromAverage = false);
  void CancelShapingRestart();
  bool ShapingRestartPending() const;
  bool ShapingFromAveragePending() const;
  // A restart set ahead for a moment: the first point stored at or after
  // program tick `tick` restarts the shaping from the mean; -1 sets none.
  // The receive thread clears it when it restarts.
  void RestartShapingAt(int64_t tick);
  int64_t ShapingRestartAt() const;

  // ---- The mode (any thread) ----
  // Set by the run and the scan through these operations, each one step
  // under the mode's lock; the receive thread reads it with each frame.
  // A reading begins (its push was taken): Reading.
  void BeginReading();
  // The reading's delay is over: its points are drawn from now on.
  void ShowReading();
  // The reading's points are no longer drawn (it is being recorded, or the
  // sample page stopped measuring); the reading still runs.
  void HideReading();
  // The reading ended or was given up: Idle (nothing when no reading runs).
  void EndReading();
  // A real-time scan starts, with the beam the scan runs in; SetScanBeam
  // changes the beam of the scan that runs (nothing otherwise).
  void StartScan(bool doubleBeam);
  void SetScanBeam(bool doubleBeam);
  // The real-time scan ended: Idle (nothing when no scan runs).
  void EndScan();
  LiveMode Mode() const { return mode_.load(std::memory_order_acquire); }
  bool ReadingOn() const;
  bool ReadingShown() const { return Mode() == LiveMode::ShownReading; }
  bool RealTimeScan() const;

  // ---- Captures (any thread) ----
  // Empties the list and appends every point stored from now on to it.
  void StartCapture(CaptureList list);
  // Stops appending to the list and hands over what it holds, at most its
  // newest `newest` points (-1: all), into `into`, as one step against the
  // writer's appending.  The list keeps its points.
  void TakeCapture(CaptureList list, TDoubleChannelDataList& into, int newest = -1);
  // Stops appending to the list; it keeps its points.
  void StopCapture(CaptureList list);
  // Stops the capture and empties the list.
  void ClearCapture(CaptureList list);
  // Every capture stopped and every list empty.
  void ClearCaptures();
  bool Capturing(CaptureList list) const;
  int CaptureCount(CaptureList list);

  // ---- The page (GUI thread) ----
  // The page that draws the live points: it sets itself when made and
  // clears itself before it goes (ClearSink does nothing when another page
  // took its place); null while there is none.
  void SetSink(ILivePointSink* sink);
  void ClearSink(ILivePointSink* sink);
  ILivePointSink* Sink() const;
  // Hands the page every point queued and not handed yet, oldest first (it
  // draws them when it shows live points; a real-time scan counts them all).
  // Nothing happens when called from inside a drawing.
  void DrawQueued();
  // Whether the drawing timer runs (points were queued since it last found
  // none).
  bool DrawingScheduled() const;

 private:
  friend class LiveWriter;
  friend class RingWaiter;
  // The receive thread's: the dispatcher of its frames hands the writer to
  // the live-point handler, the thread holds the wakes of a batch.
  friend class FrameDispatcher;
  friend class TCommThread;
  friend struct LiveTestAccess;
  LiveWriter& Writer() { return writer_; }

  void StartDrawingTimer();
  void DrawTick();
  TDoubleChannelDataList& ListOf(CaptureList list) { return lists_[static_cast<int>(list)]; }

  LiveWriter writer_{*this};

  // Per slot: the number of the store that wrote it and the number of the
  // last store; the slot's tick and the count of collections begun when its
  // point began.
  std::atomic<uint64_t> stored_[LiveRingLength] = {};
  std::atomic<uint64_t> stores_{0};
  AtomicChannelPoint ring_[LiveRingLength];
  // The writer stores the slot first and then publishes the index
  // (release); a reader loads the index with acquire.
  std::atomic<int32_t> newest_{-1};
  std::atomic<int64_t> ticks_[LiveRingLength] = {};
  std::atomic<uint32_t> begun_[LiveRingLength] = {};
  std::atomic<uint32_t> collections_{0};
  // Writer side: a point is in the making, and the count it saw then.
  std::atomic<bool> pointBegun_{false};
  std::atomic<uint32_t> pointBegunAt_{0};
  // Collections waiting on the GUI thread for the next point, and the number
  // of the store from which the innermost one wants to be woken (0: every
  // store wakes it; RingWaiter::WakeFrom).
  std::atomic<int32_t> waiters_{0};
  std::atomic<uint64_t> wakeFrom_{0};

  AtomicChannelPoint livePoint_;
  std::atomic<uint64_t> livePointsMade_{0};
  AtomicChannelPoint secondLivePoint_;
  std::atomic<bool> pointRejected_{false};
  std::atomic<uint8_t> shapingRestart_{0};
  std::atomic<uint8_t> shapingFromAverage_{0};
  std::atomic<int64_t> shapingRestartAt_{-1};

  // The mode; it changes only under modeMutex_.
  std::mutex modeMutex_;
  std::atomic<LiveMode> mode_{LiveMode::Idle};

  // The capture lists (CaptureList order) and which captures run; both
  // change only under listsMutex_.
  std::mutex listsMutex_;
  TDoubleChannelDataList lists_[3];
  std::atomic<uint8_t> capturing_[3] = {};

  std::atomic<ILivePointSink*> sink_{nullptr};
  // The points queued for the page, oldest first, and whether the drawing
  // timer runs or was asked to start (both under drawMutex_).
  mutable std::mutex drawMutex_;
  std::vector<DOUBLE_CHANNEL_DATA_STRUCT> drawQueue_;
  bool drawScheduled_ = false;
  bool drawing_ = false;  // GUI thread only
  // GUI thread: the drawing timer, and the object the writer's request to
  // start it is posted to.
  QObject drawContext_;
  QTimer drawTimer_;
};
