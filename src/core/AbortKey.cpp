#include "core/AbortKey.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <utility>

#include "core/Measurement.h"

namespace {

std::atomic<int64_t> g_pressMs{0};  // real time of the latched press, 0 = none
std::atomic<int> g_latchMs{2000};
std::atomic<bool> g_held{false};

int64_t NowMs() {
  using namespace std::chrono;
  // Never 0, so 0 can mean "no press".
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

}  // namespace

void LatchAbortKey() { g_pressMs.store(NowMs()); }

void ClearAbortKey() { g_pressMs.store(0); }

void SetAbortKeyLatchMs(int ms) { g_latchMs.store(ms < 0 ? 0 : ms); }

bool AbortKeyHeld() { return g_held.load(); }

void SetAbortKeyHeld(bool held) { g_held.store(held); }

bool CheckAbortKey(Measurement& measurement, int key) {
  if (key != VK_ESCAPE) return false;
  // Let pending input reach its windows (and the watcher); nothing is dropped.
  if (qApp && QThread::currentThread() == qApp->thread()) QCoreApplication::processEvents();
  return AbortKeyLatched(measurement);
}

bool AbortKeyLatched(Measurement& measurement) {
  const int64_t pressed = g_pressMs.load();
  if (pressed == 0 || NowMs() - pressed > g_latchMs.load()) return false;
  g_pressMs.store(0);

  measurement.StopRequested = 1;
  measurement.StopMeasuring();
  return true;
}
