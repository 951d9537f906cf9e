#pragma once
// The program's link `Comm` bound to the instrument simulator over a
// pseudo-terminal, connected, with its receive and reply-timeout threads;
// time runs at `scale` (QELTO_TIME_SCALE of both sides).  Frames() reads
// what the simulator received; a FrameClock notes when each frame was
// first seen, for retry timings.
//
// The test target needs the simulator's path (QELTO_SIM_PATH, see the
// CMakeLists of tests/setup).
#include <QList>
#include <QTimer>
#include <memory>

#include "core/Clock.h"
#include "core/Globals.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/SimProcess.h"

class SimComm {
 public:
  static constexpr char kPort[] = "COM3";

  explicit SimComm(double scale, QStringList simArguments = {QStringLiteral("--no-stream")})
      : scale_(scale), sim_(QStringLiteral(QELTO_SIM_PATH), scale, std::move(simArguments)) {}
  ~SimComm() { Shutdown(); }

  // Starts the simulator and binds `Comm` to it; false when something
  // failed.
  bool Start() {
    Clock::SetTimeScale(scale_);
    if (!sim_.Start()) return false;
    SerialPortNames::SetMapping({{QString::fromLatin1(kPort), sim_.PtyPath()}});
    link_ = std::make_unique<TVtComm32>();
    link_->SetBaudRate(38400);
    link_->SetByteSize(8);
    link_->SetStopBits(0);
    link_->SetParity(0);
    link_->SetPortA(QString::fromLatin1(kPort));
    if (!link_->Open()) return false;
    link_->SetWaitComm();
    link_->Connected = true;
    thread_ = std::make_unique<TCommThread>(*link_);
    link_->StartTimeoutThread();
    Comm = link_.get();
    return true;
  }

  // Unbinds `Comm`, stops the receive thread, then frees the link.
  void Shutdown() {
    if (Comm == link_.get()) Comm = nullptr;
    if (thread_) thread_->Stop();
    thread_.reset();
    link_.reset();
    sim_.Stop();
    Clock::SetTimeScale(1.0);
  }

  TVtComm32& Link() { return *link_; }
  SimProcess& Sim() { return sim_; }
  double Scale() const { return scale_; }

  // Forgets the frames received so far.
  void ClearFrames() {
    sim_.Control(QStringLiteral("stats"));
    sim_.ClearLines();
  }

  // The 12 bytes of every frame received with command `command`, in order.
  QList<QList<int>> Frames(int command) {
    // The simulator answers a control line after the frames before it, so
    // its acknowledgement means every frame sent so far is logged.
    sim_.Control(QStringLiteral("stats"));
    QList<QList<int>> out;
    for (const QString& line : sim_.Received()) {
      const QList<int> bytes = BytesOf(line);
      if (bytes.size() == 12 && bytes[2] == command) out << bytes;
    }
    return out;
  }
  // The eight data bytes (3..10) of a frame.
  static QList<int> Data(const QList<int>& frame) { return frame.mid(3, 8); }

  static QList<int> BytesOf(const QString& hexLine) {
    QList<int> bytes;
    for (const QString& h : hexLine.split(QLatin1Char(' '), Qt::SkipEmptyParts)) bytes << h.toInt(nullptr, 16);
    return bytes;
  }

 private:
  double scale_;
  SimProcess sim_;
  std::unique_ptr<TVtComm32> link_;
  std::unique_ptr<TCommThread> thread_;
};

// Notes the program tick at which each received frame of `command` was
// first seen (polled every few milliseconds while the event loop runs, for
// example during an exchange's wait).
class FrameClock : public QObject {
 public:
  FrameClock(SimProcess& sim, int command) : sim_(sim), command_(command) {
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(2);
  }
  const QList<int64_t>& Ticks() {
    Poll();
    return ticks_;
  }

 private:
  void Poll() {
    int n = 0;
    for (const QString& line : sim_.Received()) {
      const QList<int> bytes = SimComm::BytesOf(line);
      if (bytes.size() == 12 && bytes[2] == command_) ++n;
    }
    while (ticks_.size() < n) ticks_ << Clock::TickCount();
  }

  SimProcess& sim_;
  int command_;
  QTimer timer_;
  QList<int64_t> ticks_;
};
