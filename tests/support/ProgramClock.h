#pragma once
// Program time a test drives (the manual mode of foundation/Clock.h).
//
// While a ProgramClock lives, program time still runs at the time scale,
// and it also skips: whenever every thread that waits on the clock (the
// watchdog, the keep-alive, a worker's Sleep) waits for a later moment and
// no reply wait is open, a wait of the GUI thread on the clock (the
// program's Delay, or WaitFor and Run below) moves program time on to the
// nearest deadline.  An hour of instrument waits passes in milliseconds;
// the waits for the simulator's replies keep their length.
//
// Use:
//   ProgramClock clock;
//   clock.Follow(sim);                           // the simulator's time skips too
//   QVERIFY(ProgramClock::WaitFor([&] { ... }));   // skips until the condition holds
//   QVERIFY(ProgramClock::Run(5000));            // 5 s on, everything due done:
//   QCOMPARE(...);                               // "nothing more happened" holds now
//   clock.SkipInEvents(1000);                    // loops of the program that poll the
//                                                // tick count between events skip too
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "SimProcess.h"
#include "foundation/Clock.h"

class ProgramClock {
 public:
  ProgramClock() { Clock::SetManual(true); }
  ~ProgramClock() {
    skipper_.reset();
    Clock::SetSkipHook({});
    Clock::SetManual(false);
  }
  ProgramClock(const ProgramClock&) = delete;
  ProgramClock& operator=(const ProgramClock&) = delete;

  // Every skip also moves the simulator's time on ("advance MS": its models,
  // read-backs and timers), and `after` runs once the simulator took it
  // (e.g. waits for the read-backs of the new moment).
  void Follow(SimProcess& sim, std::function<void()> after = {}) {
    Clock::SetSkipHook([&sim, after](int64_t ms) {
      sim.Control(QStringLiteral("advance %1").arg(ms));
      if (after) after();
    });
  }

  // The program's own loops that compare the tick count with a limit
  // between events (no clock wait of theirs can skip) see program time move
  // on as well: while events run on the GUI thread, program time skips
  // whenever everything waits, to the nearest deadline but at most `stepMs`
  // at a time (a followed simulator's live stream stays whole when a step
  // holds no more points than it sends at once).  0 turns it off.
  void SkipInEvents(int64_t stepMs) {
    skipper_.reset();
    if (stepMs <= 0) return;
    skipper_ = std::make_unique<QTimer>();
    QObject::connect(skipper_.get(), &QTimer::timeout, [stepMs] {
      Clock::SkipToNextDeadline(Clock::TickCount() + stepMs);
    });
    skipper_->start(1);
  }

  // Runs events until `condition` holds, skipping program time whenever
  // everything waits; false after `timeoutMs` of wall time (a safety net,
  // never a measured bound).
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return Pump([&] { return condition(); }, std::numeric_limits<int64_t>::max(), timeoutMs);
  }

  // Moves program time on by `ms` (skipping where it can), then waits until
  // every thread has done what was due by then and waits again.
  static bool Run(int64_t ms, int timeoutMs = 60000) {
    const int64_t end = Clock::TickCount() + ms;
    return Pump([&] { return Clock::TickCount() >= end; }, end, timeoutMs) && Settle(timeoutMs);
  }

  // Waits until every thread that waits on the clock waits for a later
  // moment and no reply wait is open.
  static bool Settle(int timeoutMs = 60000) {
    return Pump([] { return Clock::Settled(); }, 0, timeoutMs);
  }

 private:
  static bool Pump(const std::function<bool()>& done, int64_t limit, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > timeoutMs) return false;
      QCoreApplication::processEvents();
      if (limit <= Clock::TickCount() || !Clock::SkipToNextDeadline(limit))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  std::unique_ptr<QTimer> skipper_;
};
