// Processor time of the busy window ("Please Wait...") while it is shown:
// the process's own time (getrusage) per second of wall time over a window,
// with the animation running and then with its timer stopped, alternated
// over several rounds; the medians are printed.
//
//   bench_busy_window [--seconds=5] [--rounds=3]
//
// Offscreen unless QT_QPA_PLATFORM says otherwise (e.g. xcb under Xvfb).
// Goal: the animation costs little more than the shown window alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "widgets/TManualWarnForm.h"

namespace {

int Option(const QStringList& args, const QString& name, int fallback) {
  for (const QString& a : args)
    if (a.startsWith(QStringLiteral("--") + name + u'=')) return a.mid(name.size() + 3).toInt();
  return fallback;
}

double CpuMs(bool kernelOnly = false) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const double sys = u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
  return kernelOnly ? sys : sys + u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
}

struct PerSecond {
  double cpuMs = 0, kernelMs = 0;
};

// Milliseconds of processor time (and of it in the kernel) per second
// while the event loop runs for `seconds`.
PerSecond CpuMsPerSecond(int seconds) {
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  const double before = CpuMs(), kernelBefore = CpuMs(true);
  QElapsedTimer wall;
  wall.start();
  loop.exec();
  const double s = wall.nsecsElapsed() / 1e9;
  return {(CpuMs() - before) / s, (CpuMs(true) - kernelBefore) / s};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int seconds = std::max(1, Option(args, QStringLiteral("seconds"), 5));
  const int rounds = std::max(1, Option(args, QStringLiteral("rounds"), 3));

  TManualWarnForm form;
  form.ShowText(QStringLiteral("Sampling..."));
  QTimer* animation = form.findChild<QTimer*>();
  if (!animation) {
    std::fprintf(stderr, "the busy window has no animation timer\n");
    return 1;
  }
  CpuMsPerSecond(1);  // shown, laid out, first frames drawn
  std::vector<double> running, stopped, runningKernel, stoppedKernel;
  for (int round = 0; round < rounds; ++round) {
    animation->start();
    const int frameBefore = form.AnimationFrame();
    const PerSecond on = CpuMsPerSecond(seconds);
    running.push_back(on.cpuMs);
    runningKernel.push_back(on.kernelMs);
    if (form.AnimationFrame() == frameBefore) std::fprintf(stderr, "warning: the animation did not move\n");
    animation->stop();
    const PerSecond off = CpuMsPerSecond(seconds);
    stopped.push_back(off.cpuMs);
    stoppedKernel.push_back(off.kernelMs);
  }
  const double on = Median(running), off = Median(stopped);
  std::printf("Busy window shown (%s), medians of %d rounds of %d s:\n", qPrintable(QGuiApplication::platformName()),
              rounds, seconds);
  std::printf("  animating        %6.2f ms of CPU per second (%.2f in the kernel)\n", on, Median(runningKernel));
  std::printf("  timer stopped    %6.2f ms of CPU per second (%.2f in the kernel)\n", off, Median(stoppedKernel));
  std::printf("  the animation    %6.2f ms of CPU per second\n", on - off);
  return 0;
}
