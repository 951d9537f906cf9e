/*
 * Layers settable read-backs over command handlers that are already in the table. Options turn
 * control text into the self-check state, and wrapped commands run the original handler first and
 * then adjust the reply or the instrument data. UpdateSelfCheckReadbacks is where the model
 * reaches the reported values, and it moves the atomizer temperature forward in time before
 * copying it. Registration skips a command that has no handler yet, so it must follow the
 * registration of the handlers it wraps.
 */
#include "SelfCheckModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CommandTable.h"
#include "Simulator.h"

namespace sim {

namespace {

// Moves the temperature in a straight line toward its target and stops there. With rate 2 and time
// scale 0.5, one wall second is two program seconds, a step of 4 degrees. A target nearer than the
// step is met exactly, because min and max cut the overshoot.
void AdvanceAtomizer(SimState& s, int64_t nowNs) {
  SelfCheckState& m = s.selfCheck;
  if (!m.atomizerModel) return;
  // A zero stamp means there is no earlier moment to measure from, so such a call only records the
  // time.
  if (m.atomizerMoving && m.atomizerUpdatedNs > 0 && nowNs > m.atomizerUpdatedNs) {
    // The lower bound on the scale keeps a zero time scale from dividing by zero.
    const double programSeconds = double(nowNs - m.atomizerUpdatedNs) / 1e9 / std::max(1e-9, m.timeScale);
    const double target = s.instrument.heaterOn
                              ? std::min<double>(s.unit.furnaceTemperature, m.atomizerLimit)
                              : m.atomizerAmbient;
    const double step = m.atomizerRate * programSeconds;
    if (m.atomizerTemp < target)
      m.atomizerTemp = std::min(target, m.atomizerTemp + step);
    else
      m.atomizerTemp = std::max(target, m.atomizerTemp - step);
  }
  // Stamped even while the temperature holds, so that time spent holding is not counted as
  // movement once a heater command starts the ramp.
  m.atomizerUpdatedNs = nowNs;
}

// The whole text must be one number within the inclusive range; "12x" fails because strtod stops
// at the x. On failure `out` keeps its value. Fractions pass, and callers that need an integer cut
// them off: "2.7" becomes 2.
bool ParseNumber(const std::string& text, double low, double high, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // NaN would slip through both range comparisons, as each is false for it, so isfinite has to
  // reject it.
  if (*end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
  *out = v;
  return true;
}

// Packs the valves into the key format of the valvePressure map: valves 1, 5 and 6 give 2 + 32 +
// 64 = 98. Index 0 is left out, so bit 0 stays clear.
uint32_t ValvesOn(const MainUnitSettings& u) {
  uint32_t set = 0;
  for (int v = 1; v < 12; ++v)
    if (u.valve[v]) set |= 1u << v;
  return set;
}

// Pressures travel as (kPa + 100) * 10.
uint16_t BottlePressureRaw(long kPa) {
  // 250 kPa becomes 3500. Anything below -100 kPa would go negative and is held at 0; the wide
  // type lets the upper limit be tested before narrowing.
  const long raw = (kPa + 100) * 10;
  return static_cast<uint16_t>(raw < 0 ? 0 : (raw > 0xFFFF ? 0xFFFF : raw));
}

}  // namespace

// Each wrapper captures its own copy of the old handler, so it does not depend on the pointer from
// Main after AddMain has run.
void RegisterSelfCheckCommands(CommandTable& table) {
  if (const Handler* h = table.Main(1)) {
    Handler gas = *h;
    table.AddMain(1, [gas](SimState& s, const Frame& f, Reply& r) {
      // Taken before the wrapped handler runs, since that may overwrite the flow with the newly
      // set one.
      const int before = s.instrument.gasFlow[0];
      gas(s, f, r);
      SelfCheckState& m = s.selfCheck;
      // The rise builds on the held value, or on the earlier flow when none is held. With a rise
      // of 50 and a flow of 400, the first command gives 450 and the second 500.
      if (m.carrierRise >= 0)
        m.carrierReadback = std::min(0xFFFF, (m.carrierReadback >= 0 ? m.carrierReadback : before) + m.carrierRise);
      else
        m.carrierReadback = -1;
      UpdateSelfCheckReadbacks(s, MonotonicNs());
    });
  }
  if (const Handler* h = table.Main(150)) {
    Handler pressure = *h;
    table.AddMain(150, [pressure](SimState& s, const Frame& f, Reply& r) {
      pressure(s, f, r);
      // Without rules the reply stays as the handler built it. With rules but no match for the
      // current valves, the bytes are still rewritten, with nothing added to the pressure.
      const auto& rules = s.selfCheck.valvePressure;
      if (rules.empty()) return;
      const auto it = rules.find(ValvesOn(s.unit));
      const long kPa = s.instrument.bottlePressureKPa + (it == rules.end() ? 0 : it->second);
      const uint16_t raw = BottlePressureRaw(kPa);
      r.frame[4] = static_cast<uint8_t>(raw >> 8);
      r.frame[5] = static_cast<uint8_t>(raw & 0xFF);
    });
  }
  if (const Handler* h = table.Main(3)) {
    Handler voltage = *h;
    table.AddMain(3, [voltage](SimState& s, const Frame& f, Reply& r) {
      voltage(s, f, r);
      const auto it = s.selfCheck.hvReadback.find(s.unit.highVoltage);
      // The handler has already run, so the voltage is set even though the answer is withheld.
      if (it != s.selfCheck.hvReadback.end() && it->second < 0) r.send = false;
      UpdateSelfCheckReadbacks(s, MonotonicNs());
    });
  }
  if (const Handler* h = table.Main(18)) {
    Handler heater = *h;
    table.AddMain(18, [heater](SimState& s, const Frame& f, Reply& r) {
      const int64_t now = MonotonicNs();
      // Time up to now must be settled before the handler can switch the heater, or the past
      // interval would be charged to the new target.
      AdvanceAtomizer(s, now);
      heater(s, f, r);
      s.selfCheck.atomizerMoving = true;
      UpdateSelfCheckReadbacks(s, now);
    });
  }
}

// Overrides only what has been configured: negative carrier and voltage entries and a disabled
// atomizer model leave the instrument data alone. Lamp read-backs are replaced only while the
// lamps are off.
void UpdateSelfCheckReadbacks(SimState& s, int64_t nowNs) {
  SelfCheckState& m = s.selfCheck;
  InstrumentData& d = s.instrument;
  if (m.carrierReadback >= 0) d.gasFlow[0] = static_cast<uint16_t>(m.carrierReadback);
  if (!s.unit.lampsOn) {
    for (SimLamp& l : d.lamp) {
      l.mainReadback = static_cast<uint16_t>(m.lampOffReadback);
      l.auxReadback = static_cast<uint16_t>(m.lampOffReadback);
    }
  }
  if (const auto it = m.hvReadback.find(s.unit.highVoltage); it != m.hvReadback.end() && it->second >= 0)
    d.highVoltageReadback = static_cast<uint16_t>(it->second);
  if (m.atomizerModel) {
    AdvanceAtomizer(s, nowNs);
    // Clamped before rounding so that the result fits 16 bits; 25.6 is reported as 26.
    d.atomizerTemperature = static_cast<uint16_t>(std::lround(std::clamp(m.atomizerTemp, 0.0, 65535.0)));
  }
}

// Values are parsed completely before anything is stored, so a bad one leaves the state as it was.
// `error` may be null.
int ApplySelfCheckOption(SimState& s, const std::string& name, const std::string& value,
                         std::string* error) {
  SelfCheckState& m = s.selfCheck;
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return 0;
  };
  double v = 0;
  if (name == "carrier-flow") {
    if (!ParseNumber(value, 0, 65535, &v)) return fail("bad carrier-flow");
    // Held in the model and also written to the instrument, so the value shows without waiting for
    // the next update.
    m.carrierReadback = int(v);
    s.instrument.gasFlow[0] = static_cast<uint16_t>(v);
    return 1;
  }
  if (name == "carrier-rise") {
    if (value == "follow") {
      // A held read-back survives this; the next command 1 releases it.
      m.carrierRise = -1;
      return 1;
    }
    if (!ParseNumber(value, 0, 65535, &v)) return fail("carrier-rise needs R or follow");
    m.carrierRise = int(v);
    return 1;
  }
  if (name == "sampler-present" || name == "accessory-present") {
    if (value != "0" && value != "1") return fail("needs 0 or 1");
    (name == "sampler-present" ? s.injectorSensorsPresent : s.auxiliaryPowerOn) = value == "1";
    return 1;
  }
  if (name == "serial-prefix" || name == "production-month") {
    if (!ParseNumber(value, 0, 255, &v)) return fail("bad serial byte");
    (name == "serial-prefix" ? s.instrument.serialPrefix : s.instrument.productionMonth) = static_cast<uint8_t>(v);
    return 1;
  }
  if (name == "stirrer-speed") {
    if (!ParseNumber(value, 0, 65535, &v)) return fail("bad stirrer-speed");
    s.instrument.stirrerSpeed = static_cast<uint16_t>(v);
    return 1;
  }
  if (name == "valve-pressure") {
    if (value == "clear") {
      m.valvePressure.clear();
      return 1;
    }
    const size_t colon = value.find(':');
    if (colon == std::string::npos) return fail("valve-pressure needs SET:KPA or clear");
    uint32_t set = 0;
    const std::string valves = value.substr(0, colon);
    if (valves != "none") {
      size_t start = 0;
      // The `<=` lets an empty piece after a trailing plus be visited, so "1+" is rejected by the
      // number check just as "1++5" is.
      while (start <= valves.size()) {
        const size_t plus = valves.find('+', start);
        const std::string one = valves.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        double valve = 0;
        if (!ParseNumber(one, 1, 11, &valve)) return fail("valves are 1 to 11 joined by +");
        set |= 1u << int(valve);
        if (plus == std::string::npos) break;
        start = plus + 1;
      }
    }
    if (!ParseNumber(value.substr(colon + 1), -6000, 6000, &v)) return fail("bad pressure");
    m.valvePressure[set] = int(v);
    return 1;
  }
  if (name == "hv-readback") {
    if (value == "clear") {
      m.hvReadback.clear();
      return 1;
    }
    const size_t colon = value.find(':');
    double set = 0;
    // The voltage is an integer map key, so a fractional one could never match and is refused.
    if (colon == std::string::npos || !ParseNumber(value.substr(0, colon), 0, 65535, &set) || set != std::floor(set))
      return fail("hv-readback needs V:M, V:silent or clear");
    const std::string measured = value.substr(colon + 1);
    if (measured == "silent") {
      m.hvReadback[int(set)] = -1;
      return 1;
    }
    if (!ParseNumber(measured, 0, 6553.5, &v)) return fail("bad hv-readback volts");
    // Stored in tenths: 280.5 V becomes 2805. The 6553.5 limit is what still fits 16 bits.
    m.hvReadback[int(set)] = int(std::lround(v * 10));
    UpdateSelfCheckReadbacks(s, MonotonicNs());
    return 1;
  }
  if (name == "lamp-off-readback") {
    if (!ParseNumber(value, 0, 65535, &v)) return fail("bad lamp-off-readback");
    m.lampOffReadback = int(v);
    UpdateSelfCheckReadbacks(s, MonotonicNs());
    return 1;
  }
  if (name == "atomizer-temp") {
    if (!ParseNumber(value, 0, 65535, &v)) return fail("bad atomizer-temp");
    m.atomizerModel = true;
    m.atomizerMoving = false;
    m.atomizerTemp = v;
    m.atomizerUpdatedNs = MonotonicNs();
    UpdateSelfCheckReadbacks(s, m.atomizerUpdatedNs);
    return 1;
  }
  if (name == "atomizer-rate" || name == "atomizer-ambient" || name == "atomizer-limit") {
    if (!ParseNumber(value, 0, 65535, &v)) return fail("bad atomizer value");
    // Settles the elapsed time under the old rate and targets, so the new value acts only from
    // this moment.
    AdvanceAtomizer(s, MonotonicNs());
    (name == "atomizer-rate" ? m.atomizerRate : name == "atomizer-ambient" ? m.atomizerAmbient : m.atomizerLimit) = v;
    return 1;
  }
  return -1;
}

}  // namespace sim
