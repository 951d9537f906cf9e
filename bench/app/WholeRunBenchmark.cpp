// Processor cost of a whole automatic run: the staged program, started as
// the launcher starts it, works the demonstration's run (start-up, method,
// Apply, N unknowns on rack 2 and a sample blank, Auto, Save As, quit)
// through QELTO_TEST_SCRIPT against the simulator on a pseudo-terminal at a
// fixed time scale.  Both processes are the bench's own children, so wait4()
// gives each one's whole rusage (every thread, those that ended included).
// Reports the program's processor seconds (user + system) and voluntary
// context switches per push (one push per reading, counted from the
// simulator's LIQUID lines), beside the simulator's processor time in the
// same run (and the X server's, when the bench started it), and the
// machine's load average before and after.
//
//   bench_whole_run [--unknowns=5] [--scale=0.1] [--runs=1] [--screen=1400x900]
//                   [--offscreen | --display=:N] [--timeout=900] [--keep]
//                   [--program=DIR]
//
// The program shows its windows on an X display, as in the laboratory: a
// private Xvfb of --screen started for the run (the bench's own child, so
// its processor time is known too), or the X server --display names;
// --offscreen uses Qt's offscreen platform instead.  --runs repeats the run
// and prints the medians.  --keep leaves each run's folder (script, logs,
// data file) and prints it.  --program runs the program staged in DIR (an
// earlier build's stage/Software/Qelto, for a comparison) instead of this
// build's.
//
// Goals: at most 0.2 CPU-s per push; at most 1.5x the simulator's processor
// time in the same run.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

extern char** environ;

namespace {

QString Option(const QStringList& args, const QString& name, const QString& fallback) {
  for (const QString& a : args)
    if (a.startsWith(QStringLiteral("--") + name + u'=')) return a.mid(name.size() + 3);
  return fallback;
}

bool Flag(const QStringList& args, const QString& name) { return args.contains(QStringLiteral("--") + name); }

QByteArray LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The solutions: the demonstration's standards on rack 1, the unknowns on
// rack 2 from vial 1 (a few concentrations in turn).
QByteArray Solutions(int unknowns) {
  QByteArray s =
      "1 1 1    0    0    0\n"
      "1 1 2    1    0.2  0.5\n"
      "1 1 3    2    0.4  1\n"
      "1 1 4    4    0.8  2\n";
  static constexpr const char* kUnknowns[] = {"3.1 0.55 1.7", "2.4 0.9 1.3", "0.8 0.1 0.4", "1.6 0.3 0.9"};
  for (int i = 0; i < unknowns; ++i)
    s += "2 1 " + QByteArray::number(i + 1) + ' ' + kUnknowns[i % 4] + '\n';
  return s;
}

// The demonstration's script without its pauses for the eye.
QByteArray Script(int unknowns) {
  return QByteArray(
             "wait-window ASCInitForm\n"
             "click ASCInitForm/btnStart\n"
             "wait-startup\n"
             "answer-file run.met\n"
             "trigger SaveMethodItem\n"
             "answer-file run.met\n"
             "trigger OpenMethodItem\n"
             "trigger SetupBtn\n"
             "click SetupForm/MeasureButton\n"
             "set SetupForm/PageControl Sample settings\n"
             "set SetupForm/ComboBox2 32 Tubes\n"
             "wait-window SampleInfoForm\n"
             "set SampleInfoForm/SampleNumberEdit ") +
         QByteArray::number(unknowns) +
         "\n"
         "click SampleInfoForm/DetailedButton\n"
         "set SampleInfoForm/StartPosEdit 1\n"
         "click SampleInfoForm/Button1\n"
         "click SetupForm/SetBlankButton\n"
         "wait-window SampleBlankForm\n"
         "set SampleBlankForm/CheckList_add S.Blank1\n"
         "set SampleBlankForm/Blank1PosEdit 1\n"
         "click SampleBlankForm/ApplyBtn\n"
         "trigger SampleBtn\n"
         "trigger AutoStartBtn\n"
         "wait-run-end\n"
         "answer-file run.afd\n"
         "trigger SaveAsItem\n"
         "quit\n";
}

// Starts argv in dir with stdin from /dev/null and stdout (and stderr when
// told) into outPath.
pid_t Spawn(const QStringList& argv, const QString& dir, const QString& outPath, bool stderrToo) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const QByteArray out = QFile::encodeName(outPath);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (stderrToo) posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<QByteArray> bytes;
  for (const QString& a : argv) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> raw;
  for (QByteArray& b : bytes) raw.push_back(b.data());
  raw.push_back(nullptr);
  const QByteArray here = QDir::currentPath().toLocal8Bit();
  if (::chdir(QFile::encodeName(dir).constData()) != 0) return -1;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  if (::chdir(here.constData()) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

struct Ended {
  bool ok = false;
  int status = 0;
  rusage usage{};
};

// Waits for pid to end, at most timeoutMs (then kills it).
Ended Reap(pid_t pid, qint64 timeoutMs) {
  Ended e;
  QElapsedTimer t;
  t.start();
  for (;;) {
    const pid_t got = ::wait4(pid, &e.status, WNOHANG, &e.usage);
    if (got == pid) {
      e.ok = true;
      return e;
    }
    if (got < 0 && errno != EINTR) return e;
    if (t.elapsed() > timeoutMs) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &e.status, 0, &e.usage);
      return e;
    }
    QThread::msleep(100);
  }
}

double Seconds(const timeval& tv) { return tv.tv_sec + tv.tv_usec / 1e6; }

double Cpu(const rusage& u) { return Seconds(u.ru_utime) + Seconds(u.ru_stime); }

// A private X server: Xvfb picks a free display itself and writes its number
// to a pipe once it accepts clients (-displayfd).
struct XServer {
  pid_t pid = -1;
  QString display;
};

XServer StartXvfb(const QString& screen, const QString& logPath) {
  XServer x;
  int fds[2];
  if (::pipe(fds) != 0) return x;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const QByteArray out = QFile::encodeName(logPath);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  QByteArray fd = QByteArray::number(fds[1]), size = screen.toLatin1() + "x24";
  char xvfb[] = "Xvfb", screenOpt[] = "-screen", zero[] = "0", nolisten[] = "-nolisten", tcp[] = "tcp",
       displayfd[] = "-displayfd";
  char* argv[] = {xvfb, screenOpt, zero, size.data(), nolisten, tcp, displayfd, fd.data(), nullptr};
  const int rc = posix_spawnp(&x.pid, "Xvfb", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    x.pid = -1;
    return x;
  }
  QByteArray number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.isEmpty()) {
    ::kill(x.pid, SIGKILL);
    ::waitpid(x.pid, nullptr, 0);
    x.pid = -1;
    return x;
  }
  x.display = u':' + QString::fromLatin1(number);
  return x;
}

struct Figures {
  double cpuPerPush = 0, ratio = 0, switchesPerPush = 0, xPerPush = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Options {
  int unknowns = 5;
  QString scale, display, screen, programDir;
  bool offscreen = false, keep = false;
  qint64 timeoutMs = 0;
};

// One whole run; false when it did not finish.
bool RunOnce(const Options& o, Figures* figures) {
  QTemporaryDir dir;
  if (!dir.isValid()) return false;
  dir.setAutoRemove(!o.keep);
  const QString link = dir.filePath(QStringLiteral("com1"));
  const QString simLog = dir.filePath(QStringLiteral("sim.log")), programLog = dir.filePath(QStringLiteral("qelto.log"));
  const QString presenterLog = dir.filePath(QStringLiteral("presenter.log"));

  for (const QString& name : QDir(o.programDir).entryList(QDir::Files)) {
    const QString from = o.programDir + u'/' + name, to = dir.filePath(name);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && !QFile::copy(from, to)) {
      std::fprintf(stderr, "cannot copy %s (build the Qelto target)\n", qPrintable(from));
      return false;
    }
  }
  QDir(dir.path()).mkpath(QStringLiteral("Data"));
  QByteArray ini = ReadFile(QStringLiteral(QELTO_DEMO_DIR "/Qelto.ini"));
  if (ini.isEmpty()) {
    std::fprintf(stderr, "cannot read the demonstration's settings\n");
    return false;
  }
  ini += "\n[SerialPorts]\nCOM1=" + QFile::encodeName(link) + "\n";
  if (!WriteFile(dir.filePath(QStringLiteral("Qelto.ini")), ini) ||
      !WriteFile(dir.filePath(QStringLiteral("solutions.txt")), Solutions(o.unknowns)) ||
      !WriteFile(dir.filePath(QStringLiteral("script.txt")), Script(o.unknowns)))
    return false;

  XServer x;
  QString display = o.display;
  if (!o.offscreen && display.isEmpty()) {
    x = StartXvfb(o.screen, dir.filePath(QStringLiteral("xvfb.log")));
    if (x.pid < 0) {
      std::fprintf(stderr, "Xvfb did not start (install it, or run with --offscreen)\n");
      return false;
    }
    display = x.display;
  }
  auto endX = [&x]() -> double {
    if (x.pid < 0) return 0;
    ::kill(x.pid, SIGTERM);
    const Ended e = Reap(x.pid, 5000);
    x.pid = -1;
    return Cpu(e.usage);
  };

  ::setenv("QELTO_TIME_SCALE", qPrintable(o.scale), 1);
  const QByteArray loadBefore = LoadAverage();
  QElapsedTimer wall;
  wall.start();
  const pid_t sim = Spawn({QStringLiteral(QELTO_SIM_PATH), QStringLiteral("--link=") + link,
                           QStringLiteral("--timing=plausible"),
                           QStringLiteral("--solutions=") + dir.filePath(QStringLiteral("solutions.txt")),
                           QStringLiteral("--gain=40,400,80"), QStringLiteral("--noise=0.5")},
                          dir.path(), simLog, true);
  if (sim < 0) {
    std::fprintf(stderr, "simulator did not start\n");
    endX();
    return false;
  }
  QElapsedTimer ready;
  ready.start();
  while (!ReadFile(simLog).startsWith("PTY ") && ready.elapsed() < 10000) QThread::msleep(20);
  if (!QFile::exists(link)) {
    std::fprintf(stderr, "simulator's line did not come up\n");
    ::kill(sim, SIGKILL);
    Reap(sim, 5000);
    endX();
    return false;
  }

  // The limits keep their whole length in wall time, as in the tests' whole
  // runs: a loaded machine slows the run down without a lost link.
  ::setenv("QELTO_REPLY_FLOOR_MS", "60000", 1);
  ::setenv("QELTO_SILENCE_FLOOR_MS", "60000", 1);
  ::setenv("QELTO_TEST_SCRIPT", qPrintable(dir.filePath(QStringLiteral("script.txt"))), 1);
  ::setenv("QELTO_PRESENTER_LOG", qPrintable(presenterLog), 1);
  if (o.offscreen) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", qPrintable(display), 1);
  }
  const pid_t program = Spawn({dir.filePath(QStringLiteral("Qelto")), QStringLiteral("analyst"),
                               QStringLiteral("000000000"), QStringLiteral("/opt/Dorvi")},
                              dir.path(), programLog, true);
  if (program < 0) {
    std::fprintf(stderr, "program did not start\n");
    ::kill(sim, SIGKILL);
    Reap(sim, 5000);
    endX();
    return false;
  }
  const Ended ran = Reap(program, o.timeoutMs);
  const double wallSeconds = wall.nsecsElapsed() / 1e9;
  ::kill(sim, SIGTERM);
  const Ended simEnded = Reap(sim, 5000);
  const bool ownX = x.pid >= 0;
  const double xCpu = endX();
  const QByteArray loadAfter = LoadAverage();

  const QByteArray simOut = ReadFile(simLog);
  const int pushes = int(simOut.count("LIQUID step=push"));
  const QByteArray presenter = ReadFile(presenterLog);
  const bool finished = ran.ok && WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0 &&
                        QFile::exists(dir.filePath(QStringLiteral("run.afd"))) && !presenter.contains("script-error");
  if (!finished) {
    std::fprintf(stderr, "the run did not finish (status %d); presenter log:\n%s\nprogram output (tail):\n%s\n", ran.status,
                 presenter.constData(), ReadFile(programLog).right(3000).constData());
    dir.setAutoRemove(false);
    std::fprintf(stderr, "run folder kept: %s\n", qPrintable(dir.path()));
    return false;
  }
  if (pushes == 0) {
    std::fprintf(stderr, "the simulator saw no push\n");
    return false;
  }

  const double user = Seconds(ran.usage.ru_utime), sys = Seconds(ran.usage.ru_stime), cpu = user + sys;
  const double simCpu = Cpu(simEnded.usage);
  figures->cpuPerPush = cpu / pushes;
  figures->ratio = simCpu > 0 ? cpu / simCpu : 0.0;
  figures->switchesPerPush = double(ran.usage.ru_nvcsw) / pushes;
  figures->xPerPush = xCpu / pushes;
  std::printf("Whole automatic run: %d unknowns and a sample blank, time scale %s, %s, %.1f s of wall time\n",
              o.unknowns, qPrintable(o.scale),
              o.offscreen ? "offscreen"
                          : qPrintable((ownX ? QStringLiteral("own Xvfb %1 (%2)").arg(display, o.screen)
                                             : QStringLiteral("X display %1").arg(display))),
              wallSeconds);
  std::printf("  load average before %s, after %s\n", loadBefore.constData(), loadAfter.constData());
  std::printf("  pushes: %d\n", pushes);
  std::printf("  Qelto:     %.2f CPU-s (user %.2f, system %.2f: %.0f %% kernel), %ld voluntary and %ld involuntary switches,"
              " max RSS %.1f MiB\n",
              cpu, user, sys, cpu > 0 ? 100.0 * sys / cpu : 0.0, ran.usage.ru_nvcsw, ran.usage.ru_nivcsw,
              ran.usage.ru_maxrss / 1024.0);
  std::printf("  simulator: %.2f CPU-s\n", simCpu);
  if (ownX) std::printf("  X server:  %.2f CPU-s (%.3f a push)\n", xCpu, xCpu / pushes);
  std::printf("  per push:  %.3f CPU-s (goal <= 0.2), %.0f voluntary switches; %.2fx the simulator's CPU (goal <= 1.5)\n",
              figures->cpuPerPush, figures->switchesPerPush, figures->ratio);
  if (o.keep) std::printf("  run folder kept: %s\n", qPrintable(dir.path()));
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  Options o;
  o.unknowns = std::max(1, Option(args, QStringLiteral("unknowns"), QStringLiteral("5")).toInt());
  o.scale = Option(args, QStringLiteral("scale"), QStringLiteral("0.1"));
  o.display = Option(args, QStringLiteral("display"), QString());
  o.screen = Option(args, QStringLiteral("screen"), QStringLiteral("1400x900"));
  o.offscreen = Flag(args, QStringLiteral("offscreen"));
  o.keep = Flag(args, QStringLiteral("keep"));
  o.programDir = Option(args, QStringLiteral("program"), QStringLiteral(QELTO_PROGRAM_DIR));
  o.timeoutMs = Option(args, QStringLiteral("timeout"), QStringLiteral("900")).toLongLong() * 1000;
  const int runs = std::max(1, Option(args, QStringLiteral("runs"), QStringLiteral("1")).toInt());
  if (o.offscreen && !o.display.isEmpty()) {
    std::fprintf(stderr, "--offscreen and --display exclude each other\n");
    return 1;
  }

  std::vector<double> cpu, ratio, switches, xCpu;
  for (int i = 0; i < runs; ++i) {
    if (runs > 1) std::printf("Run %d of %d\n", i + 1, runs);
    Figures f;
    if (!RunOnce(o, &f)) return 2;
    cpu.push_back(f.cpuPerPush);
    ratio.push_back(f.ratio);
    switches.push_back(f.switchesPerPush);
    xCpu.push_back(f.xPerPush);
  }
  if (runs > 1) {
    const auto [lo, hi] = std::minmax_element(cpu.begin(), cpu.end());
    std::printf("Medians of %d runs: %.3f CPU-s a push (%.3f-%.3f), %.0f voluntary switches a push, %.2fx the simulator's CPU",
                runs, Median(cpu), *lo, *hi, Median(switches), Median(ratio));
    if (o.offscreen || !o.display.isEmpty()) std::printf("\n");
    else std::printf(", X server %.3f CPU-s a push\n", Median(xCpu));
  }
  const double medianCpu = Median(cpu), medianRatio = Median(ratio);
  std::printf("Goals: %.3f CPU-s a push (<= 0.2): %s; %.2fx the simulator (<= 1.5): %s\n", medianCpu,
              medianCpu <= 0.2 ? "met" : "missed", medianRatio, medianRatio <= 1.5 ? "met" : "missed");
  return 0;
}
