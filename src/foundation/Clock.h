#pragma once
// The one clock of the program.
//
// Every instrument wait, delay, timer interval and "tick count" goes through
// here.  QELTO_TIME_SCALE (default 1) stretches or shrinks time: with 0.01 a
// 5000 ms instrument wait lasts 50 ms of wall time, and TickCount() advances
// 100 times faster, so code that compares tick differences with instrument
// durations keeps working unchanged.
//
// Tests can also let program time jump (manual mode, never switched on by
// the program): whenever every thread that waits on the clock waits and no
// reply wait is open, the GUI thread's clock waits move program time on to
// the nearest deadline, so an hour of instrument waits passes in
// milliseconds while the waits for the instrument's replies keep their
// length.  Real time still moves program time at the scale.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace Clock {

// Factor applied to every duration (read once from QELTO_TIME_SCALE; > 0).
double TimeScale();
// Overrides the factor (tests); values <= 0 are ignored.
void SetTimeScale(double scale);

// Milliseconds of program time since an arbitrary start (monotonic).
int64_t TickCount();

// Wall-clock milliseconds that `ms` program milliseconds last (at least 0;
// a non-zero duration never rounds down to 0).
int64_t ToRealMs(int64_t ms);

// The least wall-clock time a wait of `ms` program milliseconds for the
// instrument's reply lasts: ToRealMs(ms), but no less than the reply floor
// (QELTO_REPLY_FLOOR_MS, default 0) and never more than `ms` itself, so at
// scale 1 the floor changes nothing.  With time scaled far down (the
// simulator runs) a reply sent at once can still come after a few scaled
// milliseconds on a busy machine; the floor keeps such a reply a reply.
int64_t ReplyWaitRealMs(int64_t ms);
int64_t ReplyFloorMs();
// Overrides the reply floor (tests); values < 0 are ignored.
void SetReplyFloorMs(int64_t ms);

// The least wall-clock time a limit of `ms` program milliseconds on the
// instrument's silence lasts (the acquisition's "no data came", the
// watchdog's silence before its link check): the
// silence floor (QELTO_SILENCE_FLOOR_MS, default 0), but never more than
// `ms`.  A test that shrinks time sets it to run such limits at their whole
// length, so a loaded machine that holds the instrument's data up for a
// few seconds is not taken for a lost link.
int64_t SilenceFloorRealMs(int64_t ms);
// Overrides the silence floor (tests); values < 0 are ignored.
void SetSilenceFloorMs(int64_t ms);

// Waits `ms` program milliseconds.  On the GUI thread the event loop keeps
// running (timers fire, the window repaints); on any other thread it sleeps.
void Delay(int64_t ms);
// Delay that ends early once `goOn()` is false: on the GUI thread it is
// asked after every event pass (a Stop clicked ends the wait at once) and
// at least every 50 ms of real time; on another thread after every program
// millisecond.  Returns goOn() at the end.
bool DelayWhile(int64_t ms, const std::function<bool()>& goOn);

// Sleeps `ms` program milliseconds without processing events (worker threads).
void Sleep(int64_t ms);

// Waits `ms` program milliseconds on the GUI thread while taking no user
// input: timers and queued hand-overs from the receive thread still run, but
// clicks and keys wait until the pause is over.  Used where the instrument
// must be left alone for a moment (after a stop, while a valve is open).
// Off the GUI thread it sleeps.
void PauseWithoutInput(int64_t ms);

// Makes the GUI thread's event loop return from its sleep.  Safe from any
// thread while the application exists; nothing without one.
void WakeGuiThread();

// How a wait on a condition variable ends when nothing wakes it.
enum class WaitEnd {
  Deadline,  // after `ms` of program time (a moment the code acts on)
  Poll,      // after `ms` of real time: only a cap on how long an
             // unannounced change goes unnoticed, never a moment to skip to
};
// Waits on `wake` (with `lock` held) until `woken()` holds or the wait ends
// as `end` says; returns woken().  `woken` is called with the lock held.
bool WaitOn(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t ms,
            const std::function<bool()>& woken, WaitEnd end = WaitEnd::Deadline);

// While one is alive program time does not jump: a wait for the instrument
// (its reply comes in real time) keeps its length.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

// ---- Manual mode (tests only; see tests/support/ProgramClock.h) ----

void SetManual(bool on);
bool Manual();
// Moves program time on by `ms` at once and calls the skip hook.
void Skip(int64_t ms);
// Called on the GUI thread after each skip with its length (a test moves
// the simulator's time along).
void SetSkipHook(std::function<void(int64_t)> hook);
// True when every other thread that waits on the clock waits for a later
// moment (none is due or woken) and no reply wait is open.
bool Settled();
// On the GUI thread in manual mode: skips to the nearest deadline of the
// waiting threads, not past `limit` (program ms), when Settled(); true when
// it skipped.
bool SkipToNextDeadline(int64_t limit);

}  // namespace Clock

// Convenience with the original routine names.
inline int64_t GetTickCount() { return Clock::TickCount(); }
inline void Delay(int64_t ms) { Clock::Delay(ms); }
