#pragma once
// How long the simulated instrument takes before it answers a command.
//
// Instant (the default): every reply goes out at once.  Plausible: the auto
// sampler, the liquid path and the optics answer when their mechanical step
// is over, always well inside the time the workstation waits for them:
//
//   49 vial position            2 s          (the workstation waits 5 s)
//   65 sampler init / needle wash 3 s        (20 s)
//   66, 68 needle to carrier / vial 1.5, 1.8 s (10 s, two tries)
//   83 needle reset             1.2 s        (5 s)
//   116, 118 carrier intakes    0.5 s + volume / pump rate, at most 25 s (30 s)
//   117 sample intake           0.5 s + volume / pump rate, at most 45 s (50 s)
//   119 push                    20 s, the end of the push (40 s)
//   120 measurement wash        4 s          (30 s)
//   178 light path              1 s          (3 s, two tries)
//   179 optical path init       1.2 s        (20 s)
// Everything else (50, 97, 99, 102, 106, 113, 127 ...) answers at once.
// The durations are program milliseconds; the simulator scales them with
// QELTO_TIME_SCALE like every other wait.
#include <cstdint>
#include <string>

#include "SimFrame.h"
#include "SimState.h"

namespace sim {

class ReplyTiming {
 public:
  // Pump rate of the intakes, microlitres per second.
  static constexpr int kPumpRateUlPerS = 400;
  static constexpr int kIntakeBaseMs = 500;

  bool Plausible() const { return plausible_; }
  void SetPlausible(bool on) { plausible_ = on; }
  // "plausible" or "instant"; false for anything else.
  bool Apply(const std::string& value);

  // Program milliseconds before the reply to `request` (a main-unit frame)
  // goes out; 0 = at once.  `unit` gives the volumes last set by 99.
  int64_t DurationMs(const Frame& request, const MainUnitSettings& unit) const;

  // The same for plausible timing whatever the mode (the table above).
  static int64_t PlausibleMs(int command, const MainUnitSettings& unit);

 private:
  bool plausible_ = false;
};

}  // namespace sim
