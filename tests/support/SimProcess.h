#pragma once
// Runs the instrument simulator (qelto-sim) for a test.
//
// Start() launches it and returns once it reported its pseudo-terminal.
// Control() sends one control line and waits for its acknowledgement;
// Query() sends one that answers with a line of its own.
// Received() gives the frames the simulator got from the workstation, as
// hex texts ("01 FF 26 ..."), in order.
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include "ChildProcess.h"

class SimProcess {
 public:
  // How long Start, Control and Query wait for the simulator's answer: a
  // safety net for a simulator that died, never a bound it must keep (a
  // loaded machine can hold a sanitized process up for seconds).
  static constexpr int kAnswerLimitMs = 30000;

  // `program`: path of qelto-sim; `timeScale` goes to QELTO_TIME_SCALE.
  // The periodic read-back frames are off unless the arguments ask for them
  // ("--readback-ms=MS"), so a test sees only the read-backs it sends.
  SimProcess(QString program, double timeScale, QStringList arguments = {})
      : program_(std::move(program)), arguments_(std::move(arguments)), timeScale_(timeScale) {
    bool readbacks = false;
    for (const QString& a : arguments_) readbacks = readbacks || a.startsWith(QLatin1String("--readback-ms"));
    if (!readbacks) arguments_.prepend(QStringLiteral("--readback-ms=0"));
  }

  ~SimProcess() { Stop(); }

  bool Start(int timeoutMs = kAnswerLimitMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QELTO_TIME_SCALE"), QString::number(timeScale_, 'g', 10));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testsupport::EndWithTest(process_);
    process_.start(program_, arguments_);
    if (!process_.waitForStarted(timeoutMs)) return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      Pump(20);
      for (const QString& line : lines_) {
        if (line.startsWith(QLatin1String("PTY "))) {
          ptyPath_ = line.mid(4).trimmed();
          return true;
        }
      }
    }
    return false;
  }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    if (!process_.waitForFinished(2000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }

  // Ends the simulator at once, as a crash or a pulled cable would.
  void Kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(2000);
  }

  QString PtyPath() const { return ptyPath_; }
  // The simulator's process id (to hold it up as a busy machine would).
  qint64 ProcessId() const { return process_.processId(); }

  // Sends a control line ("busy 38:1", "stream off", "clear", ...); true
  // when the simulator accepted it.
  bool Control(const QString& line, int timeoutMs = kAnswerLimitMs) {
    // A killed simulator answers nothing: no wait for it.
    if (process_.state() == QProcess::NotRunning) return false;
    const int from = lines_.size();
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      for (int i = from; i < lines_.size(); ++i) {
        if (lines_[i] == QLatin1String("OK ") + line) return true;
        if (lines_[i].startsWith(QLatin1String("ERR"))) return false;
      }
      Pump(20);
    }
    return false;
  }

  // Sends a control line that answers with a line of its own ("stats" ->
  // "STATS ...", "state" -> "STATE ...") and returns that answer (empty
  // when none came in time).
  QString Query(const QString& line, const QString& answerPrefix, int timeoutMs = kAnswerLimitMs) {
    Pump(0);
    const int from = lines_.size();
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
      for (int i = from; i < lines_.size(); ++i)
        if (lines_[i].startsWith(answerPrefix)) return lines_[i];
      Pump(20);
    }
    return {};
  }

  // Frames received from the workstation so far.
  QStringList Received() {
    Pump(0);
    QStringList frames;
    for (const QString& line : lines_)
      if (line.startsWith(QLatin1String("RX "))) frames << line.mid(3);
    return frames;
  }
  // Received frames whose command byte (byte 2) is `command`.
  int CountReceived(int command) {
    const QString code = QStringLiteral("%1").arg(command, 2, 16, QLatin1Char('0')).toUpper();
    int n = 0;
    for (const QString& f : Received())
      if (f.mid(6, 2) == code) ++n;
    return n;
  }
  // All output lines so far.
  QStringList Lines() {
    Pump(0);
    return lines_;
  }
  void ClearLines() {
    Pump(0);
    lines_.clear();
  }

 private:
  void Pump(int waitMs) {
    // Without a wait, take what the pipe holds now: a caller that runs no
    // event loop still sees every line, and the simulator never blocks on
    // a full pipe.
    if (waitMs > 0)
      process_.waitForReadyRead(waitMs);
    else
      while (process_.waitForReadyRead(0)) {
      }
    partial_ += QString::fromUtf8(process_.readAllStandardOutput());
    int nl;
    while ((nl = partial_.indexOf(QLatin1Char('\n'))) >= 0) {
      lines_ << partial_.left(nl);
      partial_.remove(0, nl + 1);
    }
  }

  QString program_;
  QStringList arguments_;
  double timeScale_;
  QProcess process_;
  QString partial_;
  QStringList lines_;
  QString ptyPath_;
};
