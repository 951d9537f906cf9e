// The auto sampler's arm as the adjustment tool moves it: a jog (69) moves
// it one step along its axis, the zero reset (70) and the washing-slot
// centring (68 area 5 position 0) bring it back to zero, command 51 stores a
// correction or restores the default ones, and 65 loads them.
#include <cstdio>
#include <sstream>

#include "CommandTable.h"

namespace sim {

namespace {

int ArmByte(const Frame& f, int n) { return f[3 + n]; }

// One "ARM ..." line after every command that moves the arm or changes its
// corrections, so a run log shows where the adjustment tool put it.
void ReportArm(const SimState& s) { std::printf("ARM %s\n", DescribeSamplerArm(s.arm).c_str()); }

}  // namespace

void RegisterSamplerArmCommands(CommandTable& table) {
  const Handler needle = table.Main(68) ? *table.Main(68) : Handler();
  const Handler offset = table.Main(51) ? *table.Main(51) : Handler();
  const Handler init = table.Main(65) ? *table.Main(65) : Handler();

  // Axis 0 (X): direction 0 right, 1 left; axis 1 (Y): direction 0 back,
  // 1 front.  An amount of 0 is one jog step.
  table.AddMain(69, [](SimState& s, const Frame& f, Reply&) {
    const int steps = ((ArmByte(f, 2) << 8) | ArmByte(f, 3)) ? ((ArmByte(f, 2) << 8) | ArmByte(f, 3)) : 1;
    const int delta = ArmByte(f, 1) ? -steps : steps;
    if (ArmByte(f, 0) == 0) s.arm.x += delta;
    if (ArmByte(f, 0) == 1) s.arm.y += delta;
    ++s.arm.jogs;
    ReportArm(s);
  });
  table.AddMain(70, [](SimState& s, const Frame&, Reply&) {
    s.arm.x = s.arm.y = 0;
    ++s.arm.resets;
    ReportArm(s);
  });
  table.AddMain(68, [needle](SimState& s, const Frame& f, Reply& r) {
    if (needle) needle(s, f, r);
    if (ArmByte(f, 0) == 5 && ArmByte(f, 1) == 0) {
      s.arm.x = s.arm.y = 0;
      ReportArm(s);
    }
  });
  table.AddMain(51, [offset](SimState& s, const Frame& f, Reply& r) {
    if (offset) offset(s, f, r);
    if (ArmByte(f, 0) == 3 && ArmByte(f, 1) == 1) {
      s.arm.correction[0] = s.arm.correction[1] = 0;
    } else if (ArmByte(f, 2) == 1 && (ArmByte(f, 3) == 0 || ArmByte(f, 3) == 1)) {
      const int magnitude = ((ArmByte(f, 5) << 8) | ArmByte(f, 6)) / 8;
      s.arm.correction[ArmByte(f, 3)] = ArmByte(f, 4) ? -magnitude : magnitude;
    }
    ReportArm(s);
  });
  table.AddMain(65, [init](SimState& s, const Frame& f, Reply& r) {
    if (init) init(s, f, r);
    ++s.arm.loads;
  });
}

std::string DescribeSamplerArm(const SamplerArmState& arm) {
  std::ostringstream out;
  out << "arm=" << arm.x << "," << arm.y << " jogs=" << arm.jogs << " resets=" << arm.resets
      << " correction=" << arm.correction[0] << "," << arm.correction[1] << " loads=" << arm.loads;
  return out.str();
}

}  // namespace sim
