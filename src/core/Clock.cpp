#include "core/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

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

}  // namespace

double TimeScale() { return Scale().load(std::memory_order_relaxed); }

void SetTimeScale(double scale) {
  if (scale > 0.0 && std::isfinite(scale)) Scale().store(scale, std::memory_order_relaxed);
}

int64_t TickCount() {
  // Offset by one second so a freshly started program never sees tick 0
  // (several routines treat 0 as "never happened").
  const double real = static_cast<double>(Origin().nsecsElapsed()) / 1e6;
  return 1000 + static_cast<int64_t>(real / TimeScale());
}

int64_t ToRealMs(int64_t ms) {
  if (ms <= 0) return 0;
  const auto real = static_cast<int64_t>(std::llround(static_cast<double>(ms) * TimeScale()));
  return real < 1 ? 1 : real;
}

void Sleep(int64_t ms) {
  const int64_t real = ToRealMs(ms);
  if (real > 0) std::this_thread::sleep_for(std::chrono::milliseconds(real));
}

namespace {
// Runs the GUI thread's events of `flags` until `ms` program milliseconds
// have passed.
void PumpFor(int64_t ms, QEventLoop::ProcessEventsFlags flags) {
  const int64_t real = ToRealMs(ms);
  QDeadlineTimer deadline(real);
  while (!deadline.hasExpired()) {
    const int64_t left = deadline.remainingTime();
    QCoreApplication::processEvents(flags, static_cast<int>(left > 0 ? left : 0));
    // processEvents returns at once when nothing is pending; sleep a little
    // so a delay does not spin a core.
    if (!deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents(flags);
}
}  // namespace

void Delay(int64_t ms) {
  if (!OnGuiThread()) {
    Sleep(ms);
    return;
  }
  PumpFor(ms, QEventLoop::AllEvents);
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
