#include "foundation/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace Clock {
namespace {

double ReadScaleFromEnvironment() {
  const char* text = std::getenv("QELTO_TIME_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || !std::isfinite(value) || value <= 0.0) return 1.0;
  return value;
}

// A floor in wall-clock ms from the environment (0 when unset or invalid,
// at most a minute).
int64_t ReadFloorFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || value < 0) return 0;
  return std::min<long long>(value, 60000);
}

std::atomic<int64_t>& ReplyFloor() {
  static std::atomic<int64_t> floor{ReadFloorFromEnvironment("QELTO_REPLY_FLOOR_MS")};
  return floor;
}

std::atomic<int64_t>& SilenceFloor() {
  static std::atomic<int64_t> floor{ReadFloorFromEnvironment("QELTO_SILENCE_FLOOR_MS")};
  return floor;
}

std::atomic<double>& Scale() {
  static std::atomic<double> scale{ReadScaleFromEnvironment()};
  return scale;
}

const QElapsedTimer& Origin() {
  static const QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer;
}

bool OnGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// ---- Manual mode ----

constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();

std::atomic<bool> manual{false};
// Program milliseconds skipped so far (never taken back: time stays monotonic).
std::atomic<int64_t> skipped{0};

// One wait of a thread other than the GUI thread.
struct Waiter {
  int64_t deadline = kNoDeadline;               // program ms; kNoDeadline: none
  std::condition_variable* wake = nullptr;      // notified after a skip
  std::mutex* mutex = nullptr;                  // guards `woken`
  const std::function<bool()>* woken = nullptr;  // null: only the deadline ends it
};

struct Registry {
  std::mutex m;
  int participants = 0;  // threads besides the GUI thread that waited in manual mode
  std::vector<Waiter*> waiting;
  int holds = 0;
  std::function<void(int64_t)> hook;
};

Registry& Reg() {
  static auto* r = new Registry;  // outlives the threads that still deregister
  return *r;
}

// A thread other than the GUI thread counts from its first manual-mode wait
// until it ends; while it is not waiting it is busy and time cannot jump.
struct Participant {
  bool counted = false;
  ~Participant() {
    if (!counted) return;
    std::lock_guard lock(Reg().m);
    --Reg().participants;
  }
};
thread_local Participant participant;

class Registration {
 public:
  explicit Registration(Waiter* w) : w_(w) {
    std::lock_guard lock(Reg().m);
    if (!participant.counted) {
      participant.counted = true;
      ++Reg().participants;
    }
    Reg().waiting.push_back(w_);
  }
  ~Registration() {
    std::lock_guard lock(Reg().m);
    auto& v = Reg().waiting;
    v.erase(std::remove(v.begin(), v.end(), w_), v.end());
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  Waiter* w_;
};

// The nearest deadline of the waiting threads when every one of them waits
// for a later moment and no hold is open (kNoDeadline: none has one); -1
// otherwise.
int64_t NextDeadlineLocked(Registry& r, int64_t now) {
  if (r.holds > 0 || int(r.waiting.size()) != r.participants) return -1;
  int64_t next = kNoDeadline;
  for (Waiter* w : r.waiting) {
    if (w->deadline <= now) return -1;
    if (w->woken) {
      if (!w->mutex->try_lock()) return -1;
      const bool woken = (*w->woken)();
      w->mutex->unlock();
      if (woken) return -1;
    }
    next = std::min(next, w->deadline);
  }
  return next;
}

// Real-time slice of a wait in manual mode: short, so a skip is seen at once.
constexpr auto kManualSlice = std::chrono::milliseconds(2);
// How often the GUI thread looks whether it can skip.
constexpr auto kManualGuiSlice = std::chrono::microseconds(200);

}  // namespace

double TimeScale() { return Scale().load(std::memory_order_relaxed); }

void SetTimeScale(double scale) {
  if (scale > 0.0 && std::isfinite(scale)) Scale().store(scale, std::memory_order_relaxed);
}

int64_t TickCount() {
  // Offset by one second so a freshly started program never sees tick 0
  // (several routines treat 0 as "never happened").
  const double real = static_cast<double>(Origin().nsecsElapsed()) / 1e6;
  return 1000 + static_cast<int64_t>(real / TimeScale()) + skipped.load(std::memory_order_relaxed);
}

int64_t ToRealMs(int64_t ms) {
  if (ms <= 0) return 0;
  const auto real = static_cast<int64_t>(std::llround(static_cast<double>(ms) * TimeScale()));
  return real < 1 ? 1 : real;
}

int64_t ReplyWaitRealMs(int64_t ms) {
  if (ms <= 0) return 0;
  return std::max(ToRealMs(ms), std::min(ms, ReplyFloor().load(std::memory_order_relaxed)));
}

int64_t ReplyFloorMs() { return ReplyFloor().load(std::memory_order_relaxed); }

void SetReplyFloorMs(int64_t ms) {
  if (ms >= 0) ReplyFloor().store(ms, std::memory_order_relaxed);
}

int64_t SilenceFloorRealMs(int64_t ms) {
  if (ms <= 0) return 0;
  return std::min(ms, SilenceFloor().load(std::memory_order_relaxed));
}

void SetSilenceFloorMs(int64_t ms) {
  if (ms >= 0) SilenceFloor().store(ms, std::memory_order_relaxed);
}

void Sleep(int64_t ms) {
  if (Manual() && ms > 0 && OnGuiThread()) {
    const int64_t end = TickCount() + ms;
    while (TickCount() < end)
      if (!SkipToNextDeadline(end)) std::this_thread::sleep_for(kManualGuiSlice);
    return;
  }
  if (Manual() && ms > 0) {
    std::mutex m;
    std::condition_variable wake;
    Waiter w;
    w.deadline = TickCount() + ms;
    w.wake = &wake;
    std::unique_lock lock(m);
    Registration registration(&w);
    while (TickCount() < w.deadline) wake.wait_for(lock, kManualSlice);
    return;
  }
  const int64_t real = ToRealMs(ms);
  if (real > 0) std::this_thread::sleep_for(std::chrono::milliseconds(real));
}

bool WaitOn(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t ms,
            const std::function<bool()>& woken, WaitEnd end) {
  const auto real = std::chrono::milliseconds(std::max<int64_t>(1, end == WaitEnd::Poll ? ms : ToRealMs(ms)));
  if (!Manual() || OnGuiThread()) return wake.wait_for(lock, real, woken);
  Waiter w;
  w.mutex = lock.mutex();
  w.woken = &woken;
  w.wake = &wake;
  const auto realEnd = std::chrono::steady_clock::now() + real;
  if (end == WaitEnd::Deadline) w.deadline = TickCount() + std::max<int64_t>(0, ms);
  Registration registration(&w);
  for (;;) {
    if (woken()) return true;
    if (end == WaitEnd::Deadline ? TickCount() >= w.deadline : std::chrono::steady_clock::now() >= realEnd)
      return false;
    wake.wait_for(lock, kManualSlice);
  }
}

Hold::Hold() {
  std::lock_guard lock(Reg().m);
  ++Reg().holds;
}

Hold::~Hold() {
  std::lock_guard lock(Reg().m);
  --Reg().holds;
}

void SetManual(bool on) { manual.store(on); }

bool Manual() { return manual.load(std::memory_order_relaxed); }

void SetSkipHook(std::function<void(int64_t)> hook) {
  std::lock_guard lock(Reg().m);
  Reg().hook = std::move(hook);
}

void Skip(int64_t ms) {
  if (ms <= 0) return;
  skipped.fetch_add(ms);
  std::function<void(int64_t)> hook;
  {
    std::lock_guard lock(Reg().m);
    hook = Reg().hook;
    // The threads whose moment came look at once (a notification lost in
    // a race costs one slice).
    for (Waiter* w : Reg().waiting)
      if (w->wake) w->wake->notify_all();
  }
  if (hook) hook(ms);
}

bool Settled() {
  std::lock_guard lock(Reg().m);
  return NextDeadlineLocked(Reg(), TickCount()) >= 0;
}

bool SkipToNextDeadline(int64_t limit) {
  // The hook may run events: a clock wait inside it skips nothing.
  static bool skipping = false;
  if (!Manual() || skipping || !OnGuiThread()) return false;
  int64_t step = 0;
  {
    std::lock_guard lock(Reg().m);
    const int64_t now = TickCount();
    const int64_t next = NextDeadlineLocked(Reg(), now);
    if (next < 0) return false;
    const int64_t to = std::min(next, limit);
    if (to == kNoDeadline) return false;
    step = to - now;
  }
  if (step <= 0) return false;
  skipping = true;
  Skip(step);
  skipping = false;
  return true;
}

namespace {
// A delay's sleep in its event loop lasts at most this long (real time) when
// it ends on a condition: a change made without an event (by another
// thread) is seen that late at most.
constexpr int64_t kDelayWhileLookMs = 50;

// Runs the GUI thread's events of `flags` until `ms` program milliseconds
// have passed, or until `goOn` (when given) is false after an event pass.
void PumpFor(int64_t ms, QEventLoop::ProcessEventsFlags flags, const std::function<bool()>& goOn = {}) {
  const auto stopped = [&goOn] { return goOn && !goOn(); };
  if (Manual()) {
    const int64_t end = TickCount() + ms;
    for (;;) {
      QCoreApplication::processEvents(flags);
      if (TickCount() >= end || stopped()) break;
      if (!SkipToNextDeadline(end)) std::this_thread::sleep_for(kManualGuiSlice);
    }
    QCoreApplication::processEvents(flags);
    return;
  }
  const int64_t real = ToRealMs(ms);
  QDeadlineTimer deadline(real);
  // The thread sleeps in its event loop until an event comes; the timer,
  // set again before every sleep, ends the last sleep at the deadline.
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  const int64_t longest = goOn ? kDelayWhileLookMs : std::numeric_limits<int>::max();
  while (!deadline.hasExpired()) {
    const int64_t left = deadline.remainingTime();
    end.start(static_cast<int>(std::clamp<int64_t>(left, 1, longest)));
    QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
    if (stopped()) return;
  }
  QCoreApplication::processEvents(flags);
}
}  // namespace

bool DelayWhile(int64_t ms, const std::function<bool()>& goOn) {
  const int64_t end = TickCount() + ms;
  if (!OnGuiThread()) {
    while (goOn() && TickCount() < end) Sleep(std::min<int64_t>(end - TickCount(), 1));
    return goOn();
  }
  if (goOn() && ms > 0) PumpFor(ms, QEventLoop::AllEvents, goOn);
  return goOn();
}

void Delay(int64_t ms) {
  if (!OnGuiThread()) {
    Sleep(ms);
    return;
  }
  PumpFor(ms, QEventLoop::AllEvents);
}

void WakeGuiThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    if (QAbstractEventDispatcher* dispatcher = app->thread()->eventDispatcher()) dispatcher->wakeUp();
}

void PauseWithoutInput(int64_t ms) {
  if (!OnGuiThread()) {
    Sleep(ms);
    return;
  }
  PumpFor(ms, QEventLoop::ExcludeUserInputEvents);
  // The glib event dispatcher does not look at input held back by such a
  // pause again until it is woken: without this a click made during the
  // pause would wait for the next event from the window system.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

}  // namespace Clock
