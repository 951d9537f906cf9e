// Delay from a Stop to the end of the light monitor's thread while it waits
// out a phase: the monitor looks at the stop request before every 100-ms
// sleep, so the delay stays under 100 ms of program time.  Each iteration
// starts a monitor, lets it wait a part of its phase, sets StopRequested and
// times the way to Ended(); the counter "program_ms" is that delay in
// program milliseconds (QELTO_TIME_SCALE applies).
//
//   taskset -c 3 ./bench_light_monitor_stop
//
// Goal: program_ms below 100.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "measure/LightMonitorThread.h"

namespace {

class NoWindows : public ILightMonitorWindows {
 public:
  void ShowBusyText(const QString&) override {}
  void AddLevelPoints(const std::vector<LightMonitor::LevelPoint>&) override {}
  void SetLevelAxes(const LightMonitor::LevelAxis (&)[3]) override {}
  void SetGauge(int) override {}
  void AddRow(const QStringList&) override {}
  void ShowError(const QString&) override {}
};

void BM_StopDuringPhase(benchmark::State& state) {
  Method method;
  Measurement measurement;
  Session session;
  Instrument instrument(method, measurement, session);  // never connected: the light switches fail at once
  NoWindows windows;
  std::atomic<uint8_t> running{0};
  std::atomic<int32_t> phase{0};
  std::atomic<uint8_t> onReference{0};
  LightMonitorThread monitor(instrument, method, measurement, session, windows, LightMonitorFlags{running, phase, onReference});
  double worst = 0;
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    measurement.StopRequested = 0;
    monitor.Reset();
    running = 1;
    monitor.Start(1800, 30, 7, 6);
    // Somewhere inside a 100-ms sleep of the phase wait.
    Clock::Sleep(250 + 37 * (runs % 3));
    QElapsedTimer timer;
    timer.start();
    measurement.StopRequested = 1;
    while (!monitor.Ended()) QThread::usleep(50);
    const double ms = timer.nsecsElapsed() / 1e6 / Clock::TimeScale();
    monitor.Join();
    worst = std::max(worst, ms);
    total += ms;
    ++runs;
  }
  state.counters["program_ms"] = runs ? total / runs : 0;
  state.counters["worst_program_ms"] = worst;
}
BENCHMARK(BM_StopDuringPhase)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
