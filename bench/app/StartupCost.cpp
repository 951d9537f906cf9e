// Start-up cost of the workstation against a minimal Qt Widgets program built
// in the same build: the staged program (started as the launcher starts it,
// connected to the simulator) and the minimal program are run in turn, each
// several times, and for each run the bench takes
//   - the processor time to the shown main window (all threads, up to the
//     turn of the event loop after the window's first paint), and
//   - the resident set 10 s after the start (VmRSS),
// and prints the medians and their ratios, with the shared libraries each
// process has mapped then.
//
// Both programs take the screen's free area as their window, on one screen
// of --screen (800x600 unless told: the offscreen platform's own screen),
// on each platform of --platforms: the offscreen platform, and an X display
// of the bench's own (an Xvfb of the same size) when Xvfb is installed.  The
// workstation's smallest window (about 983x796) is larger than 800x600: its
// bigger backing store counts against it, as it does on such a screen.
//
//   bench_startup [--runs=7] [--rss-after=10] [--screen=800x600]
//                 [--platforms=offscreen,x] [--libraries]
//
// Goal: at most 1.5x the processor time and 1.3x the resident set of the
// minimal program, on every platform measured.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "support/SimulatorOnLink.h"

namespace {

struct RunResult {
  bool ok = false;
  double cpuMs = 0;
  double rssMiB = 0;
  int libraries = 0;
};

int Option(const QStringList& args, const QString& name, int fallback) {
  for (const QString& a : args)
    if (a.startsWith(QStringLiteral("--") + name + u'=')) return a.mid(name.size() + 3).toInt();
  return fallback;
}

double RssMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).simplified().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Shared objects mapped by the process.
QSet<QByteArray> Libraries(qint64 pid) {
  QSet<QByteArray> out;
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const int slash = line.indexOf('/');
    if (slash < 0) continue;
    const QByteArray path = line.mid(slash);
    if (path.contains(".so")) out.insert(path);
  }
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Starts the program, waits for its shown-window line and reads its resident
// set at rssAfterMs from the start.
RunResult RunOnce(const QString& program, const QStringList& arguments, const QString& folder,
                  const QProcessEnvironment& platform, int rssAfterMs, QSet<QByteArray>* libraries) {
  RunResult result;
  const QString cpuFile = QDir(folder).filePath(QStringLiteral("shown-cpu.txt"));
  QFile::remove(cpuFile);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(platform);
  env.insert(QStringLiteral("QELTO_SHOWN_CPU_FILE"), cpuFile);
  env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), QDir(folder).filePath(QStringLiteral("presenter.log")));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) {
    std::fprintf(stderr, "%s did not start\n", qPrintable(program));
    return result;
  }
  const qint64 pid = process.processId();
  // The file is written in one go; a line end says it is complete.
  QByteArray cpu;
  while (clock.elapsed() < rssAfterMs) {
    if (process.state() != QProcess::Running) break;
    if (cpu.isEmpty()) {
      QFile f(cpuFile);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray text = f.readAll();
        if (text.endsWith('\n')) cpu = text.trimmed();
      }
    }
    QThread::msleep(20);
  }
  if (process.state() == QProcess::Running && !cpu.isEmpty()) {
    result.rssMiB = RssMiB(pid);
    const QSet<QByteArray> libs = Libraries(pid);
    result.libraries = int(libs.size());
    if (libraries) *libraries = libs;
    result.cpuMs = cpu.toLongLong() / 1e6;
    result.ok = result.rssMiB > 0;
  } else {
    std::fprintf(stderr, "%s ended or never showed its window (exit code %d)\n", qPrintable(program),
                 process.exitCode());
  }
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(5000);
  }
  return result;
}

// An X server of the bench's own: an Xvfb with one screen of the size
// asked, on the first free display number from 90.
class OwnXServer {
 public:
  bool Start(int width, int height) {
    for (int n = 90; n < 140; ++n) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        continue;
      server_.setProcessChannelMode(QProcess::MergedChannels);
      server_.setStandardOutputFile(QProcess::nullDevice());
      server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("%1x%2x24").arg(width).arg(height),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server_.waitForStarted(5000)) return false;
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < 10000 && server_.state() == QProcess::Running &&
             !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        QThread::msleep(20);
      if (server_.state() == QProcess::Running) {
        display_ = QStringLiteral(":%1").arg(n);
        return true;
      }
      server_.waitForFinished(1000);  // another took the number meanwhile
    }
    return false;
  }
  QString Display() const { return display_; }
  ~OwnXServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
  }

 private:
  QProcess server_;
  QString display_;
};

struct Series {
  std::vector<double> cpuQ, cpuM, rssQ, rssM;
  QSet<QByteArray> libsQ, libsM;
  int countQ = 0, countM = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int runs = std::max(1, Option(args, QStringLiteral("runs"), 7));
  const int rssAfterMs = 1000 * std::max(1, Option(args, QStringLiteral("rss-after"), 10));

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  QString screenOption, platformOption;
  for (const QString& a : args) {
    if (a.startsWith(QStringLiteral("--screen="))) screenOption = a.mid(9);
    if (a.startsWith(QStringLiteral("--platforms="))) platformOption = a.mid(12);
  }
  const QStringList size = (screenOption.isEmpty() ? QStringLiteral("800x600") : screenOption).split(u'x');
  const int screenWidth = size.value(0).toInt(), screenHeight = size.value(1).toInt();
  if (size.size() != 2 || screenWidth < 320 || screenHeight < 240) {
    std::fprintf(stderr, "--screen takes WIDTHxHEIGHT, e.g. 800x600\n");
    return 1;
  }
  const bool haveXvfb = !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
  const QStringList platforms = platformOption.isEmpty()
                                    ? (haveXvfb ? QStringList{QStringLiteral("offscreen"), QStringLiteral("x")}
                                                : QStringList{QStringLiteral("offscreen")})
                                    : platformOption.split(u',');
  for (const QString& p : platforms)
    if (p != QLatin1String("offscreen") && p != QLatin1String("x")) {
      std::fprintf(stderr, "--platforms takes offscreen and x, e.g. --platforms=offscreen,x\n");
      return 1;
    }
  if (!haveXvfb && platforms.contains(QStringLiteral("x")))
    std::fprintf(stderr, "Xvfb is not installed: no X display measured\n");

  // One offscreen screen of the chosen size.
  const QString screenFile = dir.filePath(QStringLiteral("screen.json"));
  {
    QFile json(screenFile);
    if (!json.open(QIODevice::WriteOnly)) return 1;
    json.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                   .arg(screenWidth)
                   .arg(screenHeight)
                   .toUtf8());
  }
  const QString link = dir.filePath(QStringLiteral("com1"));

  // The workstation in a folder of its own (the program and the libraries and
  // plug-ins staged beside it), its settings pointing at the simulator's line.
  const QDir stage(QStringLiteral(QELTO_PROGRAM_DIR));
  for (const QString& name : stage.entryList(QDir::Files)) {
    if (name != QLatin1String("Qelto") && !name.contains(QLatin1String(".so"))) continue;
    const QString from = stage.filePath(name), to = dir.filePath(name);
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
  const QString minimalFolder = dir.filePath(QStringLiteral("minimal"));
  QDir().mkpath(minimalFolder);

  bool met = true;
  for (const QString& platformName : platforms) {
    const bool x = platformName == QLatin1String("x");
    if (x && !haveXvfb) continue;
    OwnXServer server;
    QProcessEnvironment platform;
    if (x) {
      if (!server.Start(screenWidth, screenHeight)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
      }
      platform.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      platform.insert(QStringLiteral("DISPLAY"), server.Display());
    } else {
      platform.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenFile);
    }
    const QString where = x ? QStringLiteral("X display %1 (Xvfb)").arg(server.Display()) : QStringLiteral("offscreen");
    Series s;
    for (int i = 0; i < 2 * runs; ++i) {
      // Interleaved, each side first in turn.
      const bool workstation = (i % 2 == 0) == (i / 2 % 2 == 0);
      if (workstation) {
        QProcess sim;
        if (!bench::StartSimulatorOnLink(sim, link)) return 1;
        const RunResult r = RunOnce(dir.filePath(QStringLiteral("Qelto")),
                                    {QStringLiteral("analyst"), QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")},
                                    dir.path(), platform, rssAfterMs, &s.libsQ);
        sim.closeWriteChannel();
        sim.terminate();
        if (!sim.waitForFinished(5000)) sim.kill();
        if (!r.ok) return 1;
        s.cpuQ.push_back(r.cpuMs);
        s.rssQ.push_back(r.rssMiB);
        s.countQ = r.libraries;
      } else {
        const RunResult r = RunOnce(QStringLiteral(QELTO_MINIMAL_PATH), {}, minimalFolder, platform, rssAfterMs, &s.libsM);
        if (!r.ok) return 1;
        s.cpuM.push_back(r.cpuMs);
        s.rssM.push_back(r.rssMiB);
        s.countM = r.libraries;
      }
      std::fprintf(stderr, "%s run %d/%d %s: %.1f ms, %.1f MiB\n", qPrintable(platformName), i + 1, 2 * runs,
                   workstation ? "Qelto" : "minimal", workstation ? s.cpuQ.back() : s.cpuM.back(),
                   workstation ? s.rssQ.back() : s.rssM.back());
    }

    const double cq = Median(s.cpuQ), cm = Median(s.cpuM), rq = Median(s.rssQ), rm = Median(s.rssM);
    std::printf("Start-up, median of %d interleaved runs each (%s, screen %dx%d):\n", runs, qPrintable(where),
                screenWidth, screenHeight);
    std::printf("  %-34s %10s %10s %8s\n", "", "Qelto", "minimal", "ratio");
    std::printf("  %-34s %10.1f %10.1f %7.2fx  (goal <= 1.5)\n", "processor ms to the shown window", cq, cm, cq / cm);
    std::printf("  %-34s %10.1f %10.1f %7.2fx  (goal <= 1.3)\n", "resident MiB 10 s after the start", rq, rm, rq / rm);
    std::printf("  %-34s %10d %10d\n", "shared objects mapped", s.countQ, s.countM);
    // The spread shows how loaded the machine was.
    auto range = [](const std::vector<double>& v) {
      const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
      return QStringLiteral("%1-%2").arg(*lo, 0, 'f', 0).arg(*hi, 0, 'f', 0);
    };
    std::printf("  %-34s %10s %10s\n", "processor ms, fastest-slowest", qPrintable(range(s.cpuQ)),
                qPrintable(range(s.cpuM)));
    if (args.contains(QStringLiteral("--libraries"))) {
      QList<QByteArray> extra = (s.libsQ - s.libsM).values();
      std::sort(extra.begin(), extra.end());
      std::printf("Mapped by Qelto only:\n");
      for (const QByteArray& l : extra) std::printf("  %s\n", l.constData());
    }
    std::fflush(stdout);
    met = met && cq / cm <= 1.5 && rq / rm <= 1.3;
  }
  return met ? 0 : 3;
}
