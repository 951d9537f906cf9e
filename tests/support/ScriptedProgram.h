#pragma once
// The staged Qelto in a folder of its own, worked by a script
// (QELTO_TEST_SCRIPT) against a simulator, as an analyst would.
//
// MakeFolder() links the program into a new folder and writes the settings
// (the logical port COM1 on the simulator's line, plus `settings`) and the
// script; Run() starts it there and returns its exit code, the presenter log
// and the simulator's output.  The simulator's output is read all along so
// its pipe never fills; only a hang runs into the time limit.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <unistd.h>

#include "support/SimProcess.h"
#include "ChildProcess.h"

namespace scripted {

struct Run {
  int exitCode = -100;
  QStringList log;  // presenter log lines
  QStringList sim;  // simulator output lines
  // The frames the simulator received ("01 FF 03 ..."), in order.
  QStringList Frames() const {
    QStringList frames;
    for (const QString& line : sim)
      if (line.startsWith(QLatin1String("RX "))) frames << line.mid(3).trimmed();
    return frames;
  }
};

// The command byte of a received frame.
inline int CommandOf(const QString& frame) { return frame.mid(6, 2).toInt(nullptr, 16); }
// Its data bytes d0..d3 ("00 01 00 00").
inline QString DataOf(const QString& frame) { return frame.mid(9, 11); }
// The first of `frames`, from `from` on, of command `command` (and data
// d0..d3 `data` when given); -1 when there is none.
inline int FirstFrame(const QStringList& frames, int command, int from = 0, const QString& data = {}) {
  for (int i = std::max(from, 0); i < frames.size(); ++i)
    if (CommandOf(frames[i]) == command && (data.isEmpty() || DataOf(frames[i]) == data)) return i;
  return -1;
}

// One program time for the program and the simulator, on a socket the test
// names: both run at time scale 1; the program on its skipping program
// clock (QELTO_PROGRAM_CLOCK), where every wait of its own is skipped once
// everything waits, and each skip is told to the simulator (--clock), whose
// time moves on with it.  The waits for the instrument (its replies and the
// steps it times) and the program's limits (the watchdog's and the
// acquisition's silences) keep their whole length in wall time, so a loaded
// machine slows the run down without running into them.
struct SharedClock {
  explicit SharedClock(QString socketPath) : socket(std::move(socketPath)) {}
  QString SimArgument() const { return QStringLiteral("--clock=") + socket; }
  QString ProgramEnvironment() const { return QStringLiteral("QELTO_PROGRAM_CLOCK=") + socket; }
  QString socket;
};

// Environment entries that keep the program's limits at their whole length
// in wall time under a shrunk time scale: the waits for a reply and the
// acquisition's silence limit.  A loaded machine that holds the program or
// the simulator up for seconds then delays a run without the program taking
// it for a lost link; the waits themselves stay shrunk.
inline QStringList LimitsAtWholeLength() {
  return {QStringLiteral("QELTO_REPLY_FLOOR_MS=60000"), QStringLiteral("QELTO_SILENCE_FLOOR_MS=60000")};
}

// The analyst's start, the first lines of most scripts: the initialisation
// dialog's Start, then the connect and the initialisation.
inline constexpr char kStartup[] = "wait-window ASCInitForm\nclick ASCInitForm/btnStart\nwait-startup\n";
// After the start: the demonstration's method saved as run.met and opened
// again, and the setup page's measurement settings shown: a run of carrier
// blanks and standards (no samples) is ready.
inline constexpr char kDemonstrationMethod[] =
    "answer-file run.met\ntrigger SaveMethodItem\nanswer-file run.met\ntrigger OpenMethodItem\n"
    "trigger SetupBtn\nclick SetupForm/MeasureButton\n";

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QString MakeFolder(const QString& base, const QString& name, const QString& pty, const QByteArray& script,
                          const QByteArray& settings = {}) {
  const QString folder = base + QLatin1Char('/') + name;
  QDir().mkpath(folder);
  for (const QString& file : {QStringLiteral("Qelto"), QStringLiteral("libTamvek.so"), QStringLiteral("libQeltoExport.so"),
                              QStringLiteral("libQeltoCharts.so")}) {
    const QString from = QStringLiteral(QELTO_STAGE_DIR "/Software/Qelto/") + file;
    const QString to = folder + QLatin1Char('/') + file;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) QFile::copy(from, to);
  }
  WriteFile(folder + QStringLiteral("/Qelto.ini"),
            "[SerialPorts]\r\nCOM1=" + pty.toLocal8Bit() + "\r\n" + settings);
  WriteFile(folder + QStringLiteral("/script.txt"), script);
  return folder;
}

// The temporary folder a test's runs of the staged program are made in
// (MakeFolder(base_.path(), ...)).  Ready() first, in initTestCase: the
// folder was made and `file` of the staged program is there (its target was
// built).
class RunsFolder : public QTemporaryDir {
 public:
  bool Ready(const QString& file = QStringLiteral("Qelto")) const {
    return isValid() && QFile::exists(QStringLiteral(QELTO_STAGE_DIR "/Software/Qelto/") + file);
  }
};

// Says "now" to a script line `wait-file NAME` once the simulator has
// received each of `commands` at least once: a close or a Stop meant to come
// during an operation waits for the operation's commands, not for a pause
// that a loaded machine can outlast before the operation has sent anything.
// Give Watch() to RunProgram as its `whileRunning`; Said() tells afterwards
// whether the file was made.
class WhenReceived {
 public:
  WhenReceived(SimProcess& sim, QString path, QList<int> commands)
      : sim_(sim), path_(std::move(path)), commands_(std::move(commands)) {}
  std::function<void()> Watch() {
    return [this] {
      if (said_) return;
      for (int command : commands_)
        if (sim_.CountReceived(command) == 0) return;
      said_ = WriteFile(path_, "now");
    };
  }
  bool Said() const { return said_; }

 private:
  SimProcess& sim_;
  QString path_;
  QList<int> commands_;
  bool said_ = false;
};

// `answers`: QELTO_SCRIPTED_ANSWERS; `extraArguments` follow the user,
// rights and launcher arguments (e.g. "-d"); `environment`: NAME=VALUE
// entries added to the program's environment; `whileRunning` is called
// every 50 ms while the program runs (a test that looks at its files or at
// the simulator during the run, e.g. WhenReceived::Watch()).
inline Run RunProgram(SimProcess& sim, const QString& folder, double scale, const QString& answers = {},
                      const QStringList& extraArguments = {}, const QStringList& environment = {},
                      int limitMs = 600000, const std::function<void()>& whileRunning = {}) {
  Run run;
  const QString log = folder + QStringLiteral("/presenter.log");
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QELTO_PRESENTER_LOG"), log);
  env.insert(QStringLiteral("QELTO_TEST_SCRIPT"), folder + QStringLiteral("/script.txt"));
  env.insert(QStringLiteral("QELTO_TIME_SCALE"), QString::number(scale));
  if (answers.isEmpty())
    env.remove(QStringLiteral("QELTO_SCRIPTED_ANSWERS"));
  else
    env.insert(QStringLiteral("QELTO_SCRIPTED_ANSWERS"), answers);
  env.remove(QStringLiteral("QELTO_QUIT_AFTER_MS"));
  // The link says why an exchange failed or was refused (a few lines a run):
  // what a failed run's output needs to be understood.
  if (!env.contains(QStringLiteral("QT_LOGGING_RULES")))
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qelto.link.debug=true"));
  for (const QString& entry : environment) env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  testsupport::EndWithTest(process);
  process.start(folder + QStringLiteral("/Qelto"), QStringList{QStringLiteral("analyst"), QStringLiteral("000000000"),
                                                                folder + QStringLiteral("/Dorvi")} +
                                                       extraArguments);
  if (!process.waitForStarted(10000)) return run;
  QDeadlineTimer limit(limitMs);
  while (process.state() != QProcess::NotRunning && !limit.hasExpired()) {
    process.waitForFinished(50);
    sim.Lines();
    if (whileRunning) whileRunning();
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    run.exitCode = -300;
  } else {
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -200;
  }
  QFile logFile(log);
  if (logFile.open(QIODevice::ReadOnly | QIODevice::Text))
    run.log = QString::fromUtf8(logFile.readAll()).split(u'\n', Qt::SkipEmptyParts);
  run.sim = sim.Lines();
  return run;
}

}  // namespace scripted
