// Processor cost of a whole automatic run: the staged program, started as
// the launcher starts it, works the demonstration's run (start-up, method,
// Apply, N unknowns on rack 2 and a sample blank, Auto, Save As, quit)
// through QELTO_TEST_SCRIPT against the simulator on a pseudo-terminal at a
// fixed time scale.  Both processes are the bench's own children, so wait4()
// gives each one's whole rusage (every thread, those that ended included).
// Reports the program's processor seconds (user + system) and voluntary
// context switches per push (one push per reading, counted from the
// simulator's LIQUID lines), beside the simulator's processor time in the
// same run, and the machine's load average before and after.
//
//   bench_whole_run [--unknowns=5] [--scale=0.1] [--display=:N] [--timeout=900]
//                   [--keep] [--program=DIR]
//
// Offscreen unless --display names an X server (e.g. a running Xvfb).
// --keep leaves the run's folder (script, logs, data file) and prints it.
// --program runs the program staged in DIR (an earlier build's
// stage/Software/Qelto, for a comparison) instead of this build's.
//
// Goal: at most 0.2 CPU-s per push, or at most 1.2x the simulator's
// processor time in the same run.
#include <QCoreApplication>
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int unknowns = std::max(1, Option(args, QStringLiteral("unknowns"), QStringLiteral("5")).toInt());
  const QString scale = Option(args, QStringLiteral("scale"), QStringLiteral("0.1"));
  const QString display = Option(args, QStringLiteral("display"), QString());
  const QString programDir = Option(args, QStringLiteral("program"), QStringLiteral(QELTO_PROGRAM_DIR));
  const qint64 timeoutMs = Option(args, QStringLiteral("timeout"), QStringLiteral("900")).toLongLong() * 1000;

  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  dir.setAutoRemove(!Flag(args, QStringLiteral("keep")));
  const QString link = dir.filePath(QStringLiteral("com1"));
  const QString simLog = dir.filePath(QStringLiteral("sim.log")), programLog = dir.filePath(QStringLiteral("qelto.log"));
  const QString presenterLog = dir.filePath(QStringLiteral("presenter.log"));

  for (const QString& name : QDir(programDir).entryList(QDir::Files)) {
    const QString from = programDir + u'/' + name, to = dir.filePath(name);
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 && !QFile::copy(from, to)) {
      std::fprintf(stderr, "cannot copy %s (build the Qelto target)\n", qPrintable(from));
      return 1;
    }
  }
  QDir(dir.path()).mkpath(QStringLiteral("Data"));
  QByteArray ini = ReadFile(QStringLiteral(QELTO_DEMO_DIR "/Qelto.ini"));
  if (ini.isEmpty()) {
    std::fprintf(stderr, "cannot read the demonstration's settings\n");
    return 1;
  }
  ini += "\n[SerialPorts]\nCOM1=" + QFile::encodeName(link) + "\n";
  if (!WriteFile(dir.filePath(QStringLiteral("Qelto.ini")), ini) ||
      !WriteFile(dir.filePath(QStringLiteral("solutions.txt")), Solutions(unknowns)) ||
      !WriteFile(dir.filePath(QStringLiteral("script.txt")), Script(unknowns)))
    return 1;

  ::setenv("QELTO_TIME_SCALE", qPrintable(scale), 1);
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
    return 1;
  }
  QElapsedTimer ready;
  ready.start();
  while (!ReadFile(simLog).startsWith("PTY ") && ready.elapsed() < 10000) QThread::msleep(20);
  if (!QFile::exists(link)) {
    std::fprintf(stderr, "simulator's line did not come up\n");
    ::kill(sim, SIGKILL);
    Reap(sim, 5000);
    return 1;
  }

  // The limits keep their whole length in wall time, as in the tests' whole
  // runs: a loaded machine slows the run down without a lost link.
  ::setenv("QELTO_REPLY_FLOOR_MS", "60000", 1);
  ::setenv("QELTO_SILENCE_FLOOR_MS", "60000", 1);
  ::setenv("QELTO_TEST_SCRIPT", qPrintable(dir.filePath(QStringLiteral("script.txt"))), 1);
  ::setenv("QELTO_PRESENTER_LOG", qPrintable(presenterLog), 1);
  if (display.isEmpty()) {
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
    return 1;
  }
  const Ended ran = Reap(program, timeoutMs);
  const double wallSeconds = wall.nsecsElapsed() / 1e9;
  ::kill(sim, SIGTERM);
  const Ended simEnded = Reap(sim, 5000);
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
  }
  if (pushes == 0) {
    std::fprintf(stderr, "the simulator saw no push\n");
    return 1;
  }

  const double user = Seconds(ran.usage.ru_utime), sys = Seconds(ran.usage.ru_stime), cpu = user + sys;
  const double simCpu = Seconds(simEnded.usage.ru_utime) + Seconds(simEnded.usage.ru_stime);
  std::printf("Whole automatic run: %d unknowns and a sample blank, time scale %s, %s, %.1f s of wall time\n",
              unknowns, qPrintable(scale), display.isEmpty() ? "offscreen" : qPrintable("X display " + display),
              wallSeconds);
  std::printf("  load average before %s, after %s\n", loadBefore.constData(), loadAfter.constData());
  std::printf("  pushes: %d\n", pushes);
  std::printf("  Qelto:     %.2f CPU-s (user %.2f, system %.2f: %.0f %% kernel), %ld voluntary and %ld involuntary switches,"
              " max RSS %.1f MiB\n",
              cpu, user, sys, cpu > 0 ? 100.0 * sys / cpu : 0.0, ran.usage.ru_nvcsw, ran.usage.ru_nivcsw,
              ran.usage.ru_maxrss / 1024.0);
  std::printf("  simulator: %.2f CPU-s\n", simCpu);
  std::printf("  per push:  %.3f CPU-s (goal <= 0.2), %.0f voluntary switches; %.2fx the simulator's CPU (goal <= 1.2)\n",
              cpu / pushes, double(ran.usage.ru_nvcsw) / pushes, simCpu > 0 ? cpu / simCpu : 0.0);
  if (!dir.autoRemove()) std::printf("  run folder kept: %s\n", qPrintable(dir.path()));
  return finished ? 0 : 2;
}
