#pragma once
// The link against the simulator over a pseudo-terminal: the simulator, the
// link object connected to it, the receive thread and the reply-timeout
// thread.  Time runs at `scale` (0.1: a 1-s wait lasts 100 ms).
#include <QtTest>
#include <memory>

#include "../support/SimProcess.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "platform/SerialPortNames.h"

// Where the build puts the simulator; a test target gets the exact path from
// its CMakeLists (add_dependencies on qelto-sim and QELTO_SIM_PATH).
#ifndef QELTO_SIM_PATH
#define QELTO_SIM_PATH QELTO_BINARY_DIR "/sim/qelto-sim"
#endif

class LinkFixture {
 public:
  explicit LinkFixture(double scale, QStringList simArguments = {QStringLiteral("--no-stream")})
      : scale_(scale), sim_(QStringLiteral(QELTO_SIM_PATH), scale, simArguments) {}

  ~LinkFixture() { Shutdown(); }

  // Starts everything; false when something failed.
  bool Start() {
    Clock::SetTimeScale(scale_);
    if (!sim_.Start()) return false;
    SerialPortNames::SetMapping({{QStringLiteral("COM3"), sim_.PtyPath()}});
    link_ = std::make_unique<TVtComm32>();
    link_->SetBaudRate(38400);
    link_->SetByteSize(8);
    link_->SetStopBits(0);
    link_->SetParity(0);
    link_->SetPortA(QStringLiteral("COM3"));
    if (!link_->Open()) return false;
    link_->SetWaitComm();
    link_->Connected = true;
    thread_ = std::make_unique<TCommThread>(*link_);
    link_->StartTimeoutThread();
    return true;
  }

  // Stops the receive thread first, then frees the link (its destructor
  // joins the reply-timeout thread).
  void Shutdown() {
    if (thread_) thread_->Stop();
    thread_.reset();
    link_.reset();
    Clock::SetTimeScale(1.0);
  }

  TVtComm32& Link() { return *link_; }
  TCommThread& Thread() { return *thread_; }
  SimProcess& Sim() { return sim_; }
  std::unique_ptr<TCommThread>& ThreadPtr() { return thread_; }
  std::unique_ptr<TVtComm32>& LinkPtr() { return link_; }

  // Wall-clock milliseconds of `programMs` at the fixture's scale.
  int Real(int programMs) const { return int(programMs * scale_); }

 private:
  double scale_;
  SimProcess sim_;
  std::unique_ptr<TVtComm32> link_;
  std::unique_ptr<TCommThread> thread_;
};
