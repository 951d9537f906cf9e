#pragma once
// The simulated instrument behind one pseudo-terminal master.
//
// Frames from the workstation are reassembled from the byte stream, logged
// on standard output ("RX <12 hex bytes>") and answered through the command
// table, with the fault rules applied.  With plausible timing the sampler,
// liquid-path and optics replies wait for the end of their step
// (ReplyTiming); the liquid model follows the needle and the loop, and a
// push gives a peak in the live points (LiquidModel, SignalModel).  A stop
// (command 0) cancels the steps still running and the pending peak.  Live points go out every
// `streamPeriodMs` program milliseconds while the stream is on.  Control
// lines (standard input, or the command line) change rules and state; each
// is acknowledged with "OK <line>" or "ERR <reason>".
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "FaultRules.h"
#include "LiquidModel.h"
#include "ReplyTiming.h"
#include "SignalModel.h"
#include "SimState.h"

namespace sim {

class Simulator {
 public:
  Simulator(int masterFd, double timeScale);

  // Bytes read from the line.
  void OnInput(const uint8_t* bytes, size_t n);
  // One control line; returns false when the simulator is to end.
  bool OnControlLine(const std::string& line);
  // Applies a "--name=spec" style option; false when not understood.
  bool ApplyOption(const std::string& name, const std::string& value, std::string* error);
  // Sends what is due at `nowNs` (monotonic); returns the wall-clock
  // nanoseconds until something is due next (capped).
  int64_t Service(int64_t nowNs);

  void SetTraceTx(bool on) { traceTx_ = on; }
  SimState& State() { return state_; }

 private:
  struct Pending {
    int64_t dueNs;
    std::vector<uint8_t> bytes;
    int holdMs = 0;  // wall milliseconds held up once the bytes are out
  };
  // A command whose reply waits for the end of its step (plausible timing).
  struct Step {
    int64_t dueNs;
    Frame request;
    Reply reply;
    std::string key;
  };

  void HandleFrame(const Frame& frame);
  void FinishStep(const Frame& request, const Reply& reply, const std::string& key);
  void StopSteps();
  void Print(const std::vector<std::string>& lines);
  void SendReply(Frame reply, const std::string& key);
  // `holdMs`: after writing the bytes the process is held up that long
  // (the rule "hold"), as a loaded machine would hold it.
  void Queue(int64_t dueNs, std::vector<uint8_t> bytes, int holdMs = 0);
  static void HoldUp(int holdMs);
  void Write(const std::vector<uint8_t>& bytes);
  int64_t ProgramMsToNs(int64_t ms) const;
  int64_t StreamPeriodNs() const;
  void SendLivePoint(int64_t nowNs);
  // The index of the live point due at `nowNs`: the points sent so far plus
  // those owed up to now.
  int64_t PointIndexDue(int64_t nowNs) const;
  // True when this process was held up (a busy machine) past the stream's
  // next point by more than a scheduling hiccup.
  bool HeldUp(int64_t nowNs) const;
  void SendReadbacks();

  int fd_;
  double timeScale_;
  bool traceTx_ = false;
  SimState state_;
  CommandTable table_;
  FaultRules rules_;
  std::vector<uint8_t> input_;
  std::deque<Pending> pending_;
  std::deque<Step> steps_;
  ReplyTiming timing_;
  LiquidModel liquid_;
  SignalModel signal_;
  int64_t pointIndex_ = 0;  // live points sent so far
  int64_t nextStreamNs_ = 0;
  int64_t jumpedNs_ = 0;  // moved on by "advance" since the last Service
  int64_t nextReadbackNs_ = 0;
  int64_t lastServiceNs_ = 0;
};

int64_t MonotonicNs();

}  // namespace sim
