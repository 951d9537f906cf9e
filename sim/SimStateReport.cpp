// The control line "state": what the commands have set, one line.
#include <sstream>

#include "SimState.h"

namespace sim {

namespace {

// Joins n values with commas and no trailing one; n = 0 gives an empty string. The cast makes
// uint8_t values print as numbers, since a stream would write them as characters. The caller must
// keep n within the array.
template <typename T>
std::string List(const T* values, int n) {
  std::ostringstream out;
  for (int i = 0; i < n; ++i) out << (i ? "," : "") << static_cast<int>(values[i]);
  return out.str();
}

}  // namespace

// Only reads the state. Heater, stirrer and height come from the instrument data, most other main
// unit values from its settings, and flags print as 0 or 1.
std::string DescribeState(const SimState& s) {
  const MainUnitSettings& u = s.unit;
  const AccessorySettings& a = s.accessory;
  const InstrumentData& d = s.instrument;
  std::ostringstream out;
  // Index 0 is copied but skipped by `valves + 1` below, so the printed list starts with MV1 and
  // has 11 entries.
  bool valves[12];
  for (int i = 0; i < 12; ++i) valves[i] = u.valve[i];
  // Single uint8_t fields need int() here for the same reason as in List. The "sa." prefix keeps
  // accessory keys such as valves apart from the main unit's, and the arm's text closes the line.
  out << "lamps=" << u.lampsOn << " currents=" << List(u.lampCurrent, 6)
      << " gas=" << u.carrierGas << "," << u.shieldGas << " ignite=" << u.ignited
      << " furnace=" << int(u.furnaceBrightness) << "," << int(u.furnaceTemperature)
      << " hv=" << u.highVoltage << " heater=" << d.heaterOn << " cooling=" << u.cooling
      << " stirrer=" << d.stirrerOn << " height=" << d.furnaceHeightTenths
      << " heightset=" << u.furnaceHeightSet << " zerooffset=" << u.furnaceZeroOffset
      << " light=" << u.lightPath << " refmotor=" << List(u.referenceMotor, 3)
      << " valves=" << List(valves + 1, 11) << " vial=" << u.vialPosition
      << " needle=" << u.needleArea << "," << u.needlePosition
      << " sampler=" << u.samplerInitialised << " volumes=" << List(u.volume, 3)
      << " wash=" << int(u.washVolume) << " step=" << u.lastLiquidStep
      << " motorinit=" << u.lastMotorInit << " stops=" << u.stops << " halts=" << u.halts
      << " sa.valves=" << List(a.valve, 16) << " sa.peltier=" << a.peltier
      << " sa.stir=" << a.stirring << " sa.uv=" << a.uvLamp << " sa.autostart=" << a.autoStart
      << " sa.flow=" << a.flow << "," << a.fractionA << "," << a.fractionB
      << " sa.pump=" << a.pumpRunning << " sa.twopump=" << a.twoPumpRun
      << " sa.gradient=" << a.gradientRowsWritten << "/" << a.gradientRows
      << " sa.gradientdone=" << a.gradientComplete << " " << DescribeSamplerArm(s.arm);
  return out.str();
}

}  // namespace sim
