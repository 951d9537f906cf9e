#pragma once
// What the self-diagnosis wizard reads back from the instrument, made
// settable: the carrier gas read-back after command 1, the lamp read-backs
// while the lamps are off, and an atomizer temperature that follows the
// heater (18) and its set point (3) over program time.
//
// Control lines (see sim/README.md):
//   sampler-present 0|1   reply 38 byte 5 (auto sampler fitted)
//   accessory-present 0|1 reply 38 byte 6 (speciation accessory fitted)
//   serial-prefix N       byte 4 of reply 39 (the production year - 1991)
//   production-month M    byte 10 of reply 39 (0: not set)
//   stirrer-speed N       the stirrer speed of reply 147
//   valve-pressure SET:K  while exactly the valves SET ("1+5+6", "none") are on
//                         by command 127, reply 150 reports the bottle pressure
//                         plus K kPa; "valve-pressure clear" forgets them
//   carrier-flow F        the carrier read-back is F mL/min from now on
//   carrier-rise R|follow command 1 raises the carrier read-back by R from
//                         where it stood (0: it stays put) / follows the set flow
//   lamp-off-readback N   main and aux read-backs (0.1 mA) while the lamps are off
//   hv-readback V:M       while command 3 has set V volts, the high-voltage
//                         read-back reports M volts (0.1 V steps) instead of V
//   hv-readback V:silent  command 3 setting V volts gets no reply
//   hv-readback clear     forgets them
//   atomizer-temp T       the atomizer temperature is T and holds there until
//                         the next heater command (18)
//   atomizer-rate R       degrees per program second it moves (default 2)
//   atomizer-ambient A    where it goes with the heater off (default 25)
//   atomizer-limit L      the highest temperature the heater reaches (default 300)
#include <cstdint>
#include <map>
#include <string>

namespace sim {

class CommandTable;
struct SimState;

struct SelfCheckState {
  double timeScale = 1.0;         // wall seconds per program second
  // Carrier read-back: -1 follows the set flow; else this value.
  int carrierReadback = -1;
  int carrierRise = -1;           // -1: command 1 sets the flow it asks for
  int lampOffReadback = 0;        // 0.1 mA
  // Atomizer temperature model; off until "atomizer-temp" is given.
  bool atomizerModel = false;
  bool atomizerMoving = false;    // a heater command came since "atomizer-temp"
  double atomizerTemp = 25.0;
  double atomizerRate = 2.0;
  double atomizerAmbient = 25.0;
  double atomizerLimit = 300.0;
  int64_t atomizerUpdatedNs = 0;
  // Bottle pressure added while exactly this set of valves (bit n: valve n)
  // is on.
  std::map<uint32_t, int> valvePressure;
  // High-voltage read-back (0.1 V) by the voltage command 3 set, V; -1:
  // command 3 with that voltage is not answered.
  std::map<int, int> hvReadback;
};

// Wraps the handlers of commands 1, 3, 18 and 150 (call after the main
// unit's commands are registered).
void RegisterSelfCheckCommands(CommandTable& table);

// Brings the read-backs up to date at `nowNs` (before they are sent).
void UpdateSelfCheckReadbacks(SimState& s, int64_t nowNs);

// Applies one of the control lines above: 1 applied, 0 bad value (`error`
// says why), -1 not one of them.
int ApplySelfCheckOption(SimState& s, const std::string& name, const std::string& value,
                         std::string* error);

}  // namespace sim
