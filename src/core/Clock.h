#pragma once
// The one clock of the program.
//
// Every instrument wait, delay, timer interval and "tick count" goes through
// here.  QELTO_TIME_SCALE (default 1) stretches or shrinks time: with 0.01 a
// 5000 ms instrument wait lasts 50 ms of wall time, and TickCount() advances
// 100 times faster, so code that compares tick differences with instrument
// durations keeps working unchanged.
#include <cstdint>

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

// Waits `ms` program milliseconds.  On the GUI thread the event loop keeps
// running (timers fire, the window repaints); on any other thread it sleeps.
void Delay(int64_t ms);

// Sleeps `ms` program milliseconds without processing events (worker threads).
void Sleep(int64_t ms);

// Waits `ms` program milliseconds on the GUI thread while taking no user
// input: timers and queued hand-overs from the receive thread still run, but
// clicks and keys wait until the pause is over.  Used where the instrument
// must be left alone for a moment (after a stop, while a valve is open).
// Off the GUI thread it sleeps.
void PauseWithoutInput(int64_t ms);

}  // namespace Clock

// Convenience with the original routine names.
inline int64_t GetTickCount() { return Clock::TickCount(); }
inline void Delay(int64_t ms) { Clock::Delay(ms); }
