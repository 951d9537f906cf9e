#pragma once
// The one simulator fixture: a fresh Instrument (link/Instrument.h) bound to
// the instrument simulator over a real pseudo-terminal, with program time
// running at a small scale.
//
// Use:
//   SimInstrument sim(0.05);                  // 1 s of program time = 50 ms
//   QVERIFY(sim.Start());                      // simulator up, line open, threads running
//   sim.Control("silent 2:1");                 // simulator control line: drop one reply
//   auto r = sim.Link().Exchange([](LinkCommands& c) { return c.IgniteOn(); }, {.seconds = 3});
//   QVERIFY(SimInstrument::WaitFor([&] { return ...; }));   // wait on a condition
//   sim.Frames(17);                            // frames the simulator received with command 17
//
// Its Instrument's Status starts with the start values: a test never resets
// a record by hand; it hands Get() (the Instrument) to what it tests and
// sets status values through Status().  Renew()
// makes a fresh Instrument on the same simulator (one per test case without
// restarting the simulator).  The port name COM3 is mapped to the
// simulator's pseudo-terminal.
//
// Modes: Connected (the default) opens the line and marks the link
// connected, as after a connect; Unconnected leaves the port closed, as the
// start-up leaves it before the first connect (the connect routine opens it;
// contact may take up to a minute so a loaded machine never looks silent).
//
// Bound to an Instrument that exists already (a main window's, given to the
// constructor), Start sets up that Instrument's line instead of making one,
// and Shutdown stops and closes it without freeing it.
//
// A simulator that sends nothing unasked (--no-stream) leaves the line
// silent between the test's own exchanges.  At a small scale the link
// watchdog's 3 s of silence would pass in milliseconds, and once a connect
// has switched monitoring on it would send its link check again and again;
// one check whose reply a crowded machine holds up past the check's wait
// marks the link down in the middle of a test about something else.  So
// from Start to Shutdown the fixture keeps the silence at its whole length
// in wall time (the silence floor of foundation/Clock.h, as a whole
// scripted run has it): the watchdog checks no more often than at scale 1.
// A test about the watchdog says so with WatchSilence() before Start.
//
// The simulator's own command table is untouched by the program's: it is
// the independent check of every frame.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "FreshState.h"
#include "SimProcess.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "link/Instrument.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"
#include "support/LinkTestAccess.h"

// Where the build puts the simulator; a test target gets the exact path from
// its CMakeLists (add_dependencies on qelto-sim and QELTO_SIM_PATH).
#ifndef QELTO_SIM_PATH
#define QELTO_SIM_PATH QELTO_BINARY_DIR "/sim/qelto-sim"
#endif

class SimInstrument {
 public:
  enum Mode { Connected, Unconnected };
  static constexpr char kPort[] = "COM3";

  explicit SimInstrument(double scale, QStringList simArguments = {QStringLiteral("--no-stream")},
                         Mode mode = Connected, Instrument* existing = nullptr)
      : scale_(scale),
        mode_(mode),
        silentSim_(simArguments.contains(QStringLiteral("--no-stream"))),
        sim_(QStringLiteral(QELTO_SIM_PATH), scale, simArguments),
        existing_(existing) {}
  ~SimInstrument() { Shutdown(); }
  SimInstrument(const SimInstrument&) = delete;
  SimInstrument& operator=(const SimInstrument&) = delete;

  // Starts the simulator and a fresh Instrument; false when something failed.
  bool Start() {
    Clock::SetTimeScale(scale_);
    KeepWatchdogQuiet();
    if (!sim_.Start()) return false;
    SerialPortNames::SetMapping({{QString::fromLatin1(kPort), sim_.PtyPath()}});
    return MakeInstrument();
  }

  // The objects the Instruments Start and Renew make work on; set before
  // Start, they outlive the fixture.  Without them the fixture's Instrument
  // works on objects of the fixture's own.
  void UseState(::Method& method, ::Measurement& measurement, ::Session& session) {
    boundMethod_ = &method;
    boundMeasurement_ = &measurement;
    boundSession_ = &session;
  }
  void UseState(FreshState& state) { UseState(state.method, state.measurement, state.session); }

  // Starts the simulator for a test class whose cases bind objects of their
  // own (UseState, then Renew): the first Instrument works on objects of its
  // own and goes again at once.
  bool StartForCases() {
    FreshState state;
    UseState(state);
    const bool started = Start();
    Release();
    boundMethod_ = nullptr;
    boundMeasurement_ = nullptr;
    boundSession_ = nullptr;
    return started;
  }

  // A fresh Instrument (fresh Status) on the running simulator.
  bool Renew() {
    instrument_.reset();
    return MakeInstrument();
  }
  // Frees the Instrument and keeps the simulator running; Renew makes the
  // next one.  A test case's Method and Measurement, which the Instrument's
  // threads read and write, are made while there is none and freed after it.
  void Release() { instrument_.reset(); }

  // Stops the receive thread, closes the line and frees the Instrument (an
  // Instrument given to the constructor is only stopped and closed).
  void Shutdown() {
    instrument_.reset();
    if (existing_ && started_) {
      existing_->Stop();
      existing_->Close();
    }
    started_ = false;
    Clock::SetTimeScale(1.0);
    if (floorSet_) Clock::SetSilenceFloorMs(oldSilenceFloor_);
    floorSet_ = false;
  }

  // For tests of the link watchdog (before Start): a silent simulator's
  // silence is left at the fixture's scale, so the watchdog checks the
  // link as often as program time lets it.
  void WatchSilence() { watchSilence_ = true; }

  // Whether Start made or set up the Instrument (and Shutdown did not end it).
  bool Started() const { return started_; }

  // Sends one simulator control line (e.g. "silent 2:1", "clear", "lamp 1:3")
  // and waits for its acknowledgement.
  bool Control(const QString& line) { return sim_.Control(line); }
  bool Control(const char* line) { return sim_.Control(QString::fromLatin1(line)); }

  // Frames the simulator received with command `command` and, when given,
  // first data byte `d0`, as byte lists.
  QList<QList<int>> Frames(int command, int d0 = -1) {
    // The simulator answers control lines in order after the frames already
    // on the line: its acknowledgement means every frame is logged.
    sim_.Control(QStringLiteral("stats"));
    QList<QList<int>> out;
    for (const QString& line : sim_.Received()) {
      const QList<int> bytes = BytesOf(line);
      if (bytes.size() != 12 || bytes[2] != command) continue;
      if (d0 >= 0 && bytes[3] != d0) continue;
      out << bytes;
    }
    return out;
  }
  // Every frame the simulator received, in order, as byte lists.
  QList<QList<int>> AllFrames() {
    sim_.Control(QStringLiteral("stats"));
    QList<QList<int>> out;
    for (const QString& line : sim_.Received()) {
      const QList<int> bytes = BytesOf(line);
      if (bytes.size() == 12) out << bytes;
    }
    return out;
  }
  // The eight data bytes (3..10) of a frame.
  static QList<int> Data(const QList<int>& frame) { return frame.mid(3, 8); }
  // The bytes of one hex line of the simulator's log.
  static QList<int> BytesOf(const QString& hexLine) {
    QList<int> bytes;
    for (const QString& h : hexLine.split(QLatin1Char(' '), Qt::SkipEmptyParts)) bytes << h.toInt(nullptr, 16);
    return bytes;
  }
  // Forgets the frames received so far.
  void ClearFrames() {
    sim_.Control(QStringLiteral("stats"));
    sim_.ClearLines();
  }

  // Waits (pumping events) until `condition` holds; false after `timeoutMs`
  // wall-clock ms.  The limit is a safety net, never a measured bound.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
      if (timer.elapsed() > timeoutMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(2);
    }
    return true;
  }

  Instrument& Get() { return existing_ ? *existing_ : *instrument_; }
  TVtComm32& Link() { return Get().Link(); }
  TCommThread& Thread() { return Get().Thread(); }
  ::Status& Status() { return LinkTestAccess::WritableStatus(Get()); }
  SimProcess& Sim() { return sim_; }
  // Wall-clock milliseconds of `programMs` at the fixture's scale.
  int Real(int programMs) const { return int(programMs * scale_); }
  double Scale() const { return scale_; }

 private:
  // The least wall time of the watchdog's silence while the fixture runs a
  // silent simulator: more than any silence limit, so each lasts its whole
  // program length (see the top).
  static constexpr int64_t kQuietSilenceFloorMs = 60000;

  void KeepWatchdogQuiet() {
    if (!silentSim_ || watchSilence_ || floorSet_) return;
    oldSilenceFloor_ = Clock::SilenceFloorRealMs(std::numeric_limits<int64_t>::max());
    Clock::SetSilenceFloorMs(kQuietSilenceFloorMs);
    floorSet_ = true;
  }

  bool MakeInstrument() {
    if (!existing_) {
      if (!boundMethod_) {
        ownState_ = std::make_unique<FreshState>();
        UseState(*ownState_);
      }
      instrument_ = std::make_unique<Instrument>(*boundMethod_, *boundMeasurement_, *boundSession_);
    }
    started_ = true;
    TVtComm32& link = Get().Link();
    link.SetBaudRate(38400);
    link.SetByteSize(8);
    link.SetStopBits(0);
    link.SetParity(0);
    link.SetPortA(QString::fromLatin1(kPort));
    if (mode_ == Connected) {
      if (!link.Open()) return false;
      link.SetWaitComm();
      LinkTestAccess::SetConnected(link, true);
    } else {
      // Contact ends with the first good frame: a long contact time costs
      // nothing while the simulator answers.
      link.SetContactTime(60000);
    }
    Get().StartReceiving();
    link.StartReplyTimeouts();
    return true;
  }

  double scale_;
  Mode mode_;
  bool silentSim_;
  bool watchSilence_ = false;
  bool floorSet_ = false;
  int64_t oldSilenceFloor_ = 0;
  SimProcess sim_;
  Instrument* existing_;
  ::Method* boundMethod_ = nullptr;
  ::Measurement* boundMeasurement_ = nullptr;
  ::Session* boundSession_ = nullptr;
  bool started_ = false;
  // Declared before the Instrument, which works on them: freed after it.
  std::unique_ptr<FreshState> ownState_;
  std::unique_ptr<Instrument> instrument_;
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
      const QList<int> bytes = SimInstrument::BytesOf(line);
      if (bytes.size() == 12 && bytes[2] == command_) ++n;
    }
    while (ticks_.size() < n) ticks_ << Clock::TickCount();
  }

  SimProcess& sim_;
  int command_;
  QTimer timer_;
  QList<int64_t> ticks_;
};
