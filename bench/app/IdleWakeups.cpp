// Idle cost of the workstation: the staged program, started as the launcher
// starts it, its initialisation dialog's Start pressed, connected to the
// simulator without live stream and left alone once the start-up is over;
// then its threads are read from /proc/<pid>/task/*/{stat,schedstat,status}
// over a window of wall time.  Reports the wake-ups per second and the
// share of one core, per thread and in total.
//
// A wake-up is a voluntary switch: the thread went to sleep (a wait, a
// poll, a lock) and something woke it.  A thread preempted while it still
// had work is not woken when it runs again: those switches (involuntary)
// are shown beside, and the timeslices run (schedstat, both kinds) for
// comparison with earlier figures.  The benchmark is pinned to one core
// with the simulator, so every hand-over to another thread preempts the
// one handing over.
//
//   bench_idle [--seconds=30] [--settle=8]
//
// The default window holds two of the keep-alive's polls (one every 15 s):
// a shorter one holds one poll or none and gives the rate too high or too
// low.
//
// Goal: at most 3 wake-ups a second over all threads, at most 0.1 % of a
// core.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "support/SimulatorOnLink.h"

namespace {

struct ThreadSample {
  QString name;
  qint64 cpuNs = 0;      // schedstat: time on the processor
  qint64 slices = 0;     // schedstat: timeslices run (wake-ups and preemptions)
  qint64 voluntary = 0;  // status: voluntary switches (one per wake-up)
  qint64 preempted = 0;  // status: involuntary switches
};

QMap<QString, ThreadSample> Sample(qint64 pid) {
  QMap<QString, ThreadSample> out;
  const QString base = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    ThreadSample s;
    QFile stat(base + u'/' + tid + QStringLiteral("/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray line = stat.readAll();
      const int open = line.indexOf('('), close = line.lastIndexOf(')');
      if (open >= 0 && close > open) s.name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    }
    QFile sched(base + u'/' + tid + QStringLiteral("/schedstat"));
    if (!sched.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = sched.readAll().simplified().split(' ');
    if (fields.size() < 3) continue;
    s.cpuNs = fields[0].toLongLong();
    s.slices = fields[2].toLongLong();
    QFile status(base + u'/' + tid + QStringLiteral("/status"));
    if (status.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:")) s.voluntary = line.mid(24).trimmed().toLongLong();
        if (line.startsWith("nonvoluntary_ctxt_switches:")) s.preempted = line.mid(27).trimmed().toLongLong();
      }
    }
    out.insert(tid, s);
  }
  return out;
}

int Option(const QStringList& args, const QString& name, int fallback) {
  for (const QString& a : args)
    if (a.startsWith(QStringLiteral("--") + name + u'=')) return a.mid(name.size() + 3).toInt();
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int seconds = std::max(1, Option(args, QStringLiteral("seconds"), 30));
  const int settle = std::max(0, Option(args, QStringLiteral("settle"), 8));

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString link = dir.filePath(QStringLiteral("com1"));

  QProcess sim;
  if (!bench::StartSimulatorOnLink(sim, link)) return 1;

  // The program in a folder of its own, with its settings pointing at the
  // simulator's line.
  for (const QString& name : {QStringLiteral("Qelto"), QStringLiteral("libTamvek.so")}) {
    const QString from = QStringLiteral(QELTO_PROGRAM_DIR "/") + name, to = dir.filePath(name);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && !QFile::copy(from, to)) {
      std::fprintf(stderr, "cannot copy %s (build the Qelto target)\n", qPrintable(from));
      return 1;
    }
  }
  {
    QFile ini(dir.filePath(QStringLiteral("Qelto.ini")));
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("[System]\nPort=COM1\n\n[SerialPorts]\nCOM1=" + QFile::encodeName(link) + "\n");
  }
  // The analyst's start: the initialisation dialog's Start, then the
  // connect and the initialisation; the script then ends and its timer stops,
  // and what is measured is the main window, connected and idle.
  {
    QFile script(dir.filePath(QStringLiteral("script.txt")));
    if (!script.open(QIODevice::WriteOnly)) return 1;
    script.write("wait-window ASCInitForm\nclick ASCInitForm/btnStart\nwait-startup\n");
  }
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), dir.filePath(QStringLiteral("presenter.log")));
  env.insert(QStringLiteral("QELTO_TEST_SCRIPT"), dir.filePath(QStringLiteral("script.txt")));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(dir.path());
  program.setProcessChannelMode(QProcess::SeparateChannels);
  program.start(dir.filePath(QStringLiteral("Qelto")),
                {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")});
  if (!program.waitForStarted(10000)) {
    std::fprintf(stderr, "program did not start\n");
    return 1;
  }
  const qint64 pid = program.processId();

  // Let it connect, pass the initialisation and settle; everything the
  // simulator prints is counted.
  QByteArray simOut;
  QByteArray programErr;
  auto drain = [&](int ms, const std::function<bool()>& done = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done())) {
      sim.waitForReadyRead(50);
      // The program's output is read by the event loop's notifiers: the
      // wait above serves only the simulator's.
      QCoreApplication::processEvents();
      simOut += sim.readAll();
      programErr += program.readAllStandardError();
      program.readAllStandardOutput();
      if (program.state() != QProcess::Running) return false;
    }
    return true;
  };
  const auto started = [&] { return programErr.contains("wait-startup"); };
  if (!drain(180000, started) || !started()) {
    std::fprintf(stderr, "the start-up did not end:\n%s\n", programErr.constData());
    return 1;
  }
  if (!drain(settle * 1000)) {
    std::fprintf(stderr, "program ended early (exit code %d)\n", program.exitCode());
    return 1;
  }
  const int framesBefore = simOut.count("RX ");
  if (framesBefore == 0) std::fprintf(stderr, "warning: the program sent the simulator nothing: not connected?\n");

  const QMap<QString, ThreadSample> first = Sample(pid);
  QElapsedTimer window;
  window.start();
  drain(seconds * 1000);
  const QMap<QString, ThreadSample> last = Sample(pid);
  const double elapsed = window.nsecsElapsed() / 1e9;
  const int framesDuring = simOut.count("RX ") - framesBefore;

  std::printf("Idle and connected (simulator without stream), %.1f s after %d s to settle:\n", elapsed, settle);
  std::printf("  %-8s %-16s %12s %12s %10s %10s\n", "tid", "thread", "wake-ups/s", "preempted/s", "slices/s",
              "% core");
  qint64 slices = 0, voluntary = 0, preempted = 0, cpuNs = 0;
  for (auto it = last.cbegin(); it != last.cend(); ++it) {
    const ThreadSample before = first.value(it.key());  // a new thread counts from zero
    const qint64 ds = it->slices - before.slices, dc = it->cpuNs - before.cpuNs;
    const qint64 dv = it->voluntary - before.voluntary, dp = it->preempted - before.preempted;
    slices += ds;
    voluntary += dv;
    preempted += dp;
    cpuNs += dc;
    std::printf("  %-8s %-16s %12.1f %12.1f %10.1f %10.3f\n", qPrintable(it.key()), qPrintable(it->name),
                dv / elapsed, dp / elapsed, ds / elapsed, 100.0 * dc / (elapsed * 1e9));
  }
  const double wakeups = voluntary / elapsed, share = 100.0 * cpuNs / (elapsed * 1e9);
  std::printf("  total: %.1f wake-ups/s (goal <= 3), %.1f preempted/s, %.1f slices/s, %.3f %% of a core (goal <= 0.1), "
              "%d frames to the simulator\n",
              wakeups, preempted / elapsed, slices / elapsed, share, framesDuring);

  program.terminate();
  if (!program.waitForFinished(5000)) {
    program.kill();
    program.waitForFinished(5000);
  }
  sim.closeWriteChannel();
  sim.terminate();
  if (!sim.waitForFinished(5000)) sim.kill();
  return wakeups <= 3 && share <= 0.1 ? 0 : 3;
}
