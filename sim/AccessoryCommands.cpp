// Replies of the speciation accessory (address 40): every command is
// acknowledged and what it sets is kept (control line "state" shows it).
#include "CommandTable.h"

namespace sim {

namespace {

constexpr uint8_t kModuleIdle = 15;
constexpr uint8_t kModuleRunning = 1;

// Request data byte n (frame byte 4 + n); 16-bit values high byte first.
int D(const Frame& f, int n) { return f[4 + n]; }
uint16_t D16(const Frame& f, int n) { return static_cast<uint16_t>((f[4 + n] << 8) | f[5 + n]); }

template <typename F>
Handler Set(F apply) {
  return [apply](SimState& s, const Frame& f, Reply&) { apply(s.accessory, f); };
}

// The row just completed by its third frame, under its row number.
void KeepGradientRow(AccessorySettings& a) {
  const int row = a.lastRow[8];
  if (row < 0 || row >= 10) return;
  for (int i = 0; i < 8; ++i) a.gradientRow[row][i] = a.lastRow[i];
}

}  // namespace

void RegisterAccessoryCommands(CommandTable& table) {
  // Module 40: valves, cooling, auto start, stirring, UV lamp, link test.
  table.AddAccessory(40, 3, Set([](AccessorySettings& a, const Frame& f) {
    if (D(f, 0) < 16) a.valve[D(f, 0)] = static_cast<uint8_t>(D(f, 1));
  }));
  table.AddAccessory(40, 4, Set([](AccessorySettings& a, const Frame& f) { a.peltier = D(f, 0) != 0; }));
  table.AddAccessory(40, 5, Set([](AccessorySettings& a, const Frame& f) { a.autoStart = D(f, 0); }));
  table.AddAccessory(40, 7, Set([](AccessorySettings& a, const Frame& f) { a.stirring = D(f, 0) != 0; }));
  table.AddAccessory(40, 8, Set([](AccessorySettings& a, const Frame& f) { a.uvLamp = D(f, 0) != 0; }));
  table.AddAccessory(40, 29, [](SimState&, const Frame&, Reply&) {});

  // Module 90: pump and gradient program.
  table.AddAccessory(90, 21, Set([](AccessorySettings& a, const Frame& f) {
    a.flow = D16(f, 0);
    a.fractionA = D16(f, 2);
    a.fractionB = D16(f, 4);
  }));
  table.AddAccessory(90, 30, Set([](AccessorySettings& a, const Frame& f) {
    a.command30[0] = D16(f, 0);
    a.command30[1] = D16(f, 2);
    a.pumpRunning = a.flow != 0;
  }));
  table.AddAccessory(90, 11, [](SimState& s, const Frame&, Reply&) {
    s.accessory.pumpRunning = false;
    s.accessory.twoPumpRun = false;
    s.instrument.module[0].state = kModuleIdle;
  });
  table.AddAccessory(90, 20, Set([](AccessorySettings& a, const Frame& f) {
    a.gradientRows = D(f, 1);
    a.gradientRowsWritten = 0;
    a.gradientComplete = false;
  }));
  table.AddAccessory(90, 90, Set([](AccessorySettings& a, const Frame& f) {
    a.lastRow[0] = D16(f, 0);
    a.lastRow[1] = D16(f, 2);
    a.lastRow[2] = D16(f, 4);
  }));
  table.AddAccessory(90, 91, Set([](AccessorySettings& a, const Frame& f) {
    a.lastRow[3] = D16(f, 0);
    a.lastRow[4] = D16(f, 2);
    a.lastRow[5] = D16(f, 4);
  }));
  table.AddAccessory(90, 92, Set([](AccessorySettings& a, const Frame& f) {
    a.lastRow[6] = D16(f, 0);
    a.lastRow[7] = static_cast<uint16_t>(D(f, 2));
    a.lastRow[8] = static_cast<uint16_t>(D(f, 3));
    ++a.gradientRowsWritten;
    KeepGradientRow(a);
  }));
  table.AddAccessory(90, 19, Set([](AccessorySettings& a, const Frame& f) {
    a.gradientComplete = D(f, 0) == a.gradientRows && a.gradientRowsWritten == a.gradientRows;
  }));

  // Module 50: two-pump run.
  // Module 50 reports itself busy (reply 41) while the two pumps run.
  table.AddAccessory(50, 49, [](SimState& s, const Frame&, Reply&) {
    s.accessory.twoPumpRun = true;
    s.accessory.pumpRunning = true;
    s.instrument.module[0].state = kModuleRunning;
  });
}

}  // namespace sim
