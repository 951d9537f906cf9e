#include "link/TCommThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

#include "core/Method.h"
#include "core/Session.h"
#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "link/CommandCodes.h"
#include "link/LinkWatchdog.h"
#include "link/TVtComm32.h"

namespace {

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Bytes taken per read; a frame is 12 bytes, the live stream about 600
// bytes a second of program time.
constexpr int kReadChunk = 256;
// How long one wait for received bytes may last (wall-clock ms).  Bytes,
// Stop and the opening or closing of the port end it at once; the limit
// only bounds how long a change nobody announces goes unnoticed.  Longer
// than the second between an idle instrument's read-backs: a wait as long
// as that gap ends by its timer about as often as by the bytes, a second
// wake-up a second for nothing.
constexpr int kInputWaitMs = 1500;
// While the link is down the thread rests in growing steps up to this
// (wall-clock ms); a write to the port or Stop wakes it at once.
constexpr int kIdleWaitMaxMs = 50;
// After taking what came with live points in it, the thread rests while no
// reply is awaited, or while one is, at most a tenth of how long it has
// been awaited and not within two rests of the wait's end
// (TVtComm32::ReaderRestProgramMs, ReaderMayRest): the stream
// frames of the rest wait in the port and are taken together, one wake-up
// for several frames instead of one for each.  Without live points (an idle instrument's
// read-backs, a reply) there is nothing to gather and no rest.  At most kRestRealMs of wall-clock time (the page's live plot still
// moves smoothly) and kRestProgramMs of program time (the frames' arrival
// ticks and the watchdog's silence are off by no more), not around a
// smoothing restart set ahead for a moment, and not at all under
// kRestLeastMs.  A write, the start of a reply wait, Stop and the port's
// opening or closing end it.
constexpr int kRestLeastMs = 2;

}  // namespace

TCommThread::TCommThread(Method& method, Measurement& measurement, Session& session, TVtComm32& link, Status& status,
                         bool createSuspended)
    : measurement_(measurement),
      writer_(measurement.Live().Writer()),
      session_(session),
      link_(link),
      status_(status),
      dispatcher_(method, measurement, status, linkMonitoring_) {
  // A reply waited for on the GUI thread draws the live points before it.
  link_.SetLiveAcquisition(&measurement.Live());
  if (!createSuspended) Start();
}

TCommThread::~TCommThread() {
  if (isRunning() || !executeDone_) Stop();
  wait();
}

void TCommThread::Start() {
  if (isRunning()) return;
  // Cleared here rather than in the thread, so a Stop right after the start
  // is never undone.
  receiveStop_ = false;
  executeDone_ = false;
  start(QThread::TimeCriticalPriority);
}

void TCommThread::run() { Execute(); }

void TCommThread::Execute() {
  linkMonitoring_ = false;
  LinkWatchdog watchdog(session_, link_, status_, receiveStop_, linkMonitoring_, reconnectRequest_);
  watchdog.Start();

  FrameAssembler assembler;
  uint32_t epoch = link_.ConnectCount();
  uint64_t checksumErrors = 0;
  uint8_t buffer[kReadChunk];
  bool livePointsTaken = false;
  const auto sink = [this, &livePointsTaken](const LinkFrame& frame) {
    if (frame[1] == kStreamSource && frame[2] == Code(StreamKind::LivePoint)) livePointsTaken = true;
    link_.FrameReceived();
    status_.LastReceiveTick = Clock::TickCount();
    ++framesReceived_;
    DispatchFrame(frame);
  };
  // The watchdog sleeps while there is nothing to watch: every round tells
  // it when the link is connected and monitored again (monitoring is
  // switched on by a reply this thread dispatches).
  int idleMs = 1;
  bool connectedSeen = false;
  while (!receiveStop_ && !isInterruptionRequested()) {
    ++rounds_;
    watchdog.Notice();
    if (const bool connected = link_.connected_.load(); connected != connectedSeen) {
      connectedSeen = connected;
      if (connectionObserver_) connectionObserver_(connected);
    }
    // Every (re)connect starts with an empty assembler: a half frame left
    // from the old line must not swallow the first reply of the new one.
    if (epoch != link_.ConnectCount()) {
      epoch = link_.ConnectCount();
      assembler.Reset();
    }
    if (!link_.connected_ || !link_.Active()) {
      assembler.Reset();
      link_.WaitForWake(idleMs);
      idleMs = std::min(idleMs * 2, kIdleWaitMaxMs);
      continue;
    }
    idleMs = 1;
    if (!link_.WaitForInput(watchdog.InputWaitMs(kInputWaitMs))) continue;
    // The link may have been disconnected while the poll was waiting: the
    // bytes stay in the port until it is connected again.
    if (!link_.connected_) continue;
    int n = link_.ReadBuffer(buffer, kReadChunk);
    if (n <= 0) {
      link_.WaitForWake(1);
      continue;
    }
    if (epoch != link_.ConnectCount()) {  // a connect began during the poll
      epoch = link_.ConnectCount();
      assembler.Reset();
    }
    // Everything waiting is taken before a rest: a full read may have left
    // more in the port.  A collection waiting for points wakes once for
    // the points of the whole batch, not once for each.
    livePointsTaken = false;
    writer_.HoldWakes();
    for (;;) {
      assembler.Feed(buffer, static_cast<size_t>(n), sink);
      if (assembler.ChecksumErrors() != checksumErrors) {
        checksumErrors = assembler.ChecksumErrors();
        qCDebug(lcLink) << "checksum error in a received frame; dropped (" << checksumErrors << "so far)";
      }
      checksumErrors_ = checksumErrors;
      bytesRead_ += static_cast<uint64_t>(n);
      if (n < kReadChunk || receiveStop_ || !link_.connected_) break;
      n = link_.ReadBuffer(buffer, kReadChunk);
      if (n <= 0) break;
    }
    writer_.ReleaseWakes();
    watchdog.Notice();
    int64_t restProgram = 0;
    if (const int rest = livePointsTaken ? RestMs(restProgram) : 0; rest > 0 && !receiveStop_) {
      link_.Rest(rest, [this, restProgram] {
        const bool may = !receiveStop_ && link_.ReaderMayRest(restProgram);
        if (may) ++rests_;
        return may;
      });
    }
  }

  watchdog.StopAndJoin();
  executeDone_.store(true, std::memory_order_release);
}

int TCommThread::RestMs(int64_t& restProgramMs) const {
  if (Clock::Manual()) return 0;  // program time jumps there; the frames follow it
  const int64_t program = restProgramMs_.load();
  // Around a smoothing restart set ahead for a moment (a reading's start)
  // every frame is taken as it comes, so the ticks of the frames on either
  // side of that moment are as exact as without rests.
  const int64_t restartAt = measurement_.Live().ShapingRestartAt();
  const int64_t now = Clock::TickCount();
  if (restartAt >= 0 && now >= restartAt - 2 * program && now <= restartAt + program) return 0;
  // While a reply is awaited, a tenth of how long it has been awaited.
  restProgramMs = link_.ReaderRestProgramMs(program);
  const int64_t real = std::min<int64_t>(restRealMs_.load(), Clock::ToRealMs(restProgramMs));
  return real >= kRestLeastMs ? static_cast<int>(real) : 0;
}

void TCommThread::SetRest(int realMs, int64_t programMs) {
  restRealMs_ = realMs;
  restProgramMs_ = programMs;
}

void TCommThread::DispatchFrame(const LinkFrame& frame) { dispatcher_.Dispatch(link_, frame); }

void TCommThread::Stop() {
  receiveStop_ = true;
  link_.WakeInputWait();
  const QDeadlineTimer fallback(kStopWaitMs);
  const bool gui = OnGuiThread();
  bool askedToEnd = false;
  // The receive thread may be waiting for the GUI thread (the watchdog's
  // question): keep events flowing until it has ended.
  // executeDone_ (acquire) rather than the thread's own state tells that
  // the loop is over: it also orders everything the loop wrote before it.
  while (!executeDone_.load(std::memory_order_acquire)) {
    if (gui) QCoreApplication::processEvents();
    wait(QDeadlineTimer(gui ? 1 : 10));
    if (!askedToEnd && fallback.hasExpired()) {
      // The fallback: the loop did not end within its time.  End whatever it
      // can still be waiting for: the running reply wait (the watchdog's
      // link check), the line (a read) and the loop itself.
      qCWarning(lcLink) << "receive thread did not stop within" << kStopWaitMs
                        << "ms; aborting the link's waits and closing the line";
      requestInterruption();
      link_.Abort();
      link_.connected_ = false;
      link_.WakeInputWait();
      askedToEnd = true;
    }
  }
  wait();
  // The points the thread handed over before it ended are drawn now.
  if (gui) measurement_.Live().DrawQueued();
  measurement_.Live().ClearCaptures();
}
