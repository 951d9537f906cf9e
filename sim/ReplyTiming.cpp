/*
 * Works out how long a reply is held back: Apply picks the mode, and DurationMs looks up the
 * command's time for main-unit requests in plausible mode.
 */
#include "ReplyTiming.h"

#include <algorithm>

namespace sim {

namespace {

int64_t IntakeMs(unsigned volumeUl, int64_t capMs) {
  // 1000 microlitres take 500 + 1000 * 1000 / 400 = 3000 ms. Multiplying before dividing keeps the
  // fraction of a second.
  const int64_t ms = ReplyTiming::kIntakeBaseMs +
                     static_cast<int64_t>(volumeUl) * 1000 / ReplyTiming::kPumpRateUlPerS;
  return std::min(ms, capMs);
}

}  // namespace

// An unknown word leaves the current mode unchanged.
bool ReplyTiming::Apply(const std::string& value) {
  if (value == "plausible") {
    plausible_ = true;
  } else if (value == "instant") {
    plausible_ = false;
  } else {
    return false;
  }
  return true;
}

int64_t ReplyTiming::PlausibleMs(int command, const MainUnitSettings& unit) {
  switch (command) {
    case 49: return 2000;
    case 65: return 3000;
    case 66: return 1500;
    case 68: return 1800;
    case 83: return 1200;
    case 116: return IntakeMs(unit.volume[0], 25000);  // first carrier
    // The sample is the third volume of 99, and the second carrier the second.
    case 117: return IntakeMs(unit.volume[2], 45000);  // sample
    case 118: return IntakeMs(unit.volume[1], 25000);  // second carrier
    case 119: return 20000;
    case 120: return 4000;
    case 178: return 1000;
    case 179: return 1200;
    default: return 0;
  }
}

int64_t ReplyTiming::DurationMs(const Frame& request, const MainUnitSettings& unit) const {
  if (!plausible_ || request[0] != kMainUnit) return 0;
  return PlausibleMs(request[2], unit);
}

}  // namespace sim
