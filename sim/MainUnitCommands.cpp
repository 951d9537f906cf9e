// Replies of the spectrometer's main unit (address 1): every command the
// workstation sends is answered, and what it sets is kept so the queries and
// the read-backs report it.  Queries are answered by ReplyLayouts.
#include "CommandTable.h"

namespace sim {

namespace {

// Goes into byte 3 of the reply; the same value marks an empty lamp channel when query 34 reads
// it.
constexpr uint8_t kStatusNotAvailable = 18;

// Request data byte n (frame byte 3 + n); 16-bit values high byte first.
int D(const Frame& f, int n) { return f[3 + n]; }
// Bytes 0x01 0x2C give 300; the result runs from 0 to 65535 and is never negative.
int D16(const Frame& f, int n) { return (f[3 + n] << 8) | f[4 + n]; }

// Read-backs follow what was set: currents in 0.1 mA while the lamps are on,
// high voltage in 0.1 V, gas flows in mL/min.
void UpdateReadbacks(SimState& s) {
  // lampCurrent holds a main and an auxiliary current per channel, so channel B uses entries 2 and
  // 3. A main current of 60 mA reads back as 600, and as 0 once the lamps are off.
  for (int c = 0; c < 3; ++c) {
    SimLamp& l = s.instrument.lamp[c];
    l.mainReadback = s.unit.lampsOn ? static_cast<uint16_t>(s.unit.lampCurrent[2 * c] * 10) : 0;
    l.auxReadback = s.unit.lampsOn ? static_cast<uint16_t>(s.unit.lampCurrent[2 * c + 1] * 10) : 0;
  }
  s.instrument.highVoltageReadback = static_cast<uint16_t>(s.unit.highVoltage * 10);
  // Temperature and gas flows are copied without scaling, unlike the currents and the high
  // voltage.
  s.instrument.atomizerTemperature = s.unit.furnaceTemperature;
  s.instrument.gasFlow[0] = s.unit.carrierGas;
  s.instrument.gasFlow[1] = s.unit.shieldGas;
}

// The write side of query 34: the item numbers match LayoutLampInfo, but the data starts at frame
// byte 5 here and at byte 6 in that reply. It changes the instrument record directly, so the next
// query 34 returns the new values.
void WriteLampInfo(SimState& s, const Frame& f, Reply& r) {
  const int channel = D(f, 0);
  // The range test must come first, as it guards the index channel - 1. An empty channel refuses
  // every item, even a new element code, so this command cannot fit a lamp there.
  if (channel < 1 || channel > 3 || s.instrument.lamp[channel - 1].elementCode == 0) {
    r.frame[3] = kStatusNotAvailable;
    return;
  }
  SimLamp& l = s.instrument.lamp[channel - 1];
  switch (D(f, 1)) {
    case 0:
      l.numberFirst = static_cast<uint8_t>(D(f, 2));
      l.numberSecond = static_cast<uint8_t>(D(f, 3));
      l.numberSerial = static_cast<uint16_t>(D16(f, 4));
      break;
    case 4:
      // Code 0 means no lamp and is ignored here like anything above 11, so this command cannot
      // empty a channel. The reply status is left alone in that case.
      if (D(f, 2) >= 1 && D(f, 2) <= 11) l.elementCode = static_cast<uint8_t>(D(f, 2));
      break;
    case 5:
      l.yearSince2000 = static_cast<uint8_t>(D(f, 2));
      l.month = static_cast<uint8_t>(D(f, 3));
      l.day = static_cast<uint8_t>(D(f, 4));
      break;
    case 8: l.mainCurrent = static_cast<uint8_t>(D(f, 2)); break;
    case 9: l.auxCurrent = static_cast<uint8_t>(D(f, 2)); break;
    case 10: l.highVoltage = static_cast<uint16_t>(D16(f, 2)); break;
    case 12: l.life = static_cast<uint16_t>(D16(f, 2)); break;
    case 14: l.usedTime = static_cast<uint16_t>(D16(f, 2)); break;
    // An unknown item changes nothing and is still acknowledged.
    default: break;
  }
}

// A command that only acknowledges, after `apply` changed the state.
template <typename F>
Handler Set(F apply) {
  // `apply` is captured by value because the handler outlives this call. The read-backs are
  // recomputed after each such command, even one that stores nothing, so the values InstrumentData
  // starts with last only until the first of them.
  return [apply](SimState& s, const Frame& f, Reply&) {
    apply(s.unit, f);
    UpdateReadbacks(s);
  };
}

}  // namespace

// Commands that only touch the unit settings go through Set. Those that need the instrument record
// or the reply bytes are plain handlers and do not refresh the read-backs. None of the codes here
// is in the query lists of ReplyLayouts.
void RegisterMainUnitCommands(CommandTable& table) {
  // Link check: byte 5 injector sensors present, byte 6 auxiliary power on.
  table.AddMain(38, [](SimState& s, const Frame&, Reply& r) {
    r.frame[5] = s.injectorSensorsPresent ? 1 : 0;
    r.frame[6] = s.auxiliaryPowerOn ? 1 : 0;
  });

  // Stop (d1-d3 = 1 1 1) or halt of the flow circuit (1 0 0).
  table.AddMain(0, Set([](MainUnitSettings& u, const Frame& f) {
    // The first data byte is 1 in both forms, so the third one tells them apart.
    if (D(f, 2) == 1) {
      ++u.stops;
    } else {
      ++u.halts;
    }
  }));

  // ---- Lamps and optical path ----
  table.AddMain(2, Set([](MainUnitSettings& u, const Frame& f) {
    for (int i = 0; i < 6; ++i) u.lampCurrent[i] = static_cast<uint8_t>(D(f, i));
  }));
  // The currents set by 2 are kept while the lamps are off, so switching them on again reports the
  // old values without another command 2.
  table.AddMain(19, Set([](MainUnitSettings& u, const Frame& f) { u.lampsOn = D(f, 0) != 0; }));
  table.AddMain(8, [](SimState& s, const Frame& f, Reply& r) { WriteLampInfo(s, f, r); });
  // Moves are relative and add up: channel 2, direction 1 and bytes 0x00 0x32 add 50 to
  // referenceMotor[1], and the same with direction 0 takes them off again.
  table.AddMain(177, Set([](MainUnitSettings& u, const Frame& f) {
    const int channel = D(f, 0);
    if (channel >= 1 && channel <= 3)
      u.referenceMotor[channel - 1] += D(f, 1) ? D16(f, 2) : -D16(f, 2);
  }));
  table.AddMain(178, Set([](MainUnitSettings& u, const Frame& f) { u.lightPath = D(f, 1); }));
  table.AddMain(179, Set([](MainUnitSettings& u, const Frame&) { u.opticalPathInitialised = true; }));

  // ---- Atomizer, gas and high voltage ----
  table.AddMain(1, Set([](MainUnitSettings& u, const Frame& f) {
    u.carrierGas = static_cast<uint16_t>(D16(f, 0));
    u.shieldGas = static_cast<uint16_t>(D16(f, 2));
  }));
  table.AddMain(3, Set([](MainUnitSettings& u, const Frame& f) {
    u.furnaceBrightness = static_cast<uint8_t>(D(f, 0));
    u.furnaceTemperature = static_cast<uint8_t>(D(f, 1));
    u.highVoltage = static_cast<uint16_t>(D16(f, 2));
  }));
  // The first of the three values also replaces the furnace brightness set by 3, so whichever
  // command came last counts.
  table.AddMain(23, Set([](MainUnitSettings& u, const Frame& f) {
    for (int i = 0; i < 3; ++i) u.brightness[i] = static_cast<uint8_t>(D(f, i));
    u.furnaceBrightness = u.brightness[0];
  }));
  table.AddMain(12, Set([](MainUnitSettings& u, const Frame& f) {
    const int gas = D(f, 0);
    // Gas 1 or 2 selects entry 0 or 1; another number is acknowledged without a change.
    if (gas == 1 || gas == 2) {
      u.gasZero[gas - 1] = static_cast<uint8_t>(D(f, 3));
      u.gasTerminal[gas - 1] = static_cast<uint8_t>(D(f, 4));
    }
  }));
  table.AddMain(17, Set([](MainUnitSettings& u, const Frame& f) { u.ignited = D(f, 0) != 0; }));
  // Written straight to the instrument record, where query 45 reads it.
  table.AddMain(18, [](SimState& s, const Frame& f, Reply&) { s.instrument.heaterOn = D(f, 0) != 0; });
  table.AddMain(104, Set([](MainUnitSettings& u, const Frame& f) {
    u.furnaceHeightSet = static_cast<uint16_t>(D16(f, 0));
  }));
  // 104 only stores the target height. It reaches the instrument, and so the answer to query 149,
  // when this command copies it.
  table.AddMain(124, [](SimState& s, const Frame&, Reply&) {
    s.instrument.furnaceHeightTenths = s.unit.furnaceHeightSet;
  });
  table.AddMain(105, Set([](MainUnitSettings& u, const Frame& f) {
    u.furnaceZeroOffset = static_cast<uint16_t>(D16(f, 0));
  }));

  // ---- Auto sampler and injector ----
  table.AddMain(65, Set([](MainUnitSettings& u, const Frame&) {
    u.samplerInitialised = true;
    u.needleArea = 0;
    u.needlePosition = 0;
  }));
  table.AddMain(49, Set([](MainUnitSettings& u, const Frame& f) { u.vialPosition = D(f, 1); }));
  // Shares area 0 with the rest position of 65; the position tells them apart, being 0 at rest and
  // the carrier liquid number here.
  table.AddMain(66, Set([](MainUnitSettings& u, const Frame& f) {
    u.needleArea = 0;
    u.needlePosition = D(f, 0);
  }));
  table.AddMain(68, Set([](MainUnitSettings& u, const Frame& f) {
    u.needleArea = D(f, 0);
    u.needlePosition = D(f, 1);
  }));
  // Acknowledged with nothing stored, like 70, 50 and 125.
  table.AddMain(69, Set([](MainUnitSettings&, const Frame&) {}));
  table.AddMain(70, Set([](MainUnitSettings&, const Frame&) {}));
  table.AddMain(51, Set([](MainUnitSettings& u, const Frame& f) {
    for (int i = 0; i < 7; ++i) u.samplerOffset[i] = static_cast<uint8_t>(D(f, i));
  }));
  table.AddMain(50, Set([](MainUnitSettings&, const Frame&) {}));

  // ---- Liquid path ----
  table.AddMain(97, Set([](MainUnitSettings& u, const Frame& f) {
    const int motor = D(f, 0);
    if (motor >= 0 && motor < 5) {
      u.motorSpeed[motor] = static_cast<uint16_t>(D16(f, 1));
      u.motorDirection[motor] = static_cast<uint8_t>(D(f, 3));
    }
  }));
  // The three volumes start at data bytes 1, 3 and 5. ReplyTiming reads them as first carrier,
  // second carrier and sample, so this order decides how long 116, 118 and 117 take.
  table.AddMain(99, Set([](MainUnitSettings& u, const Frame& f) {
    u.volumeMode = D(f, 0);
    for (int i = 0; i < 3; ++i) u.volume[i] = static_cast<uint16_t>(D16(f, 1 + 2 * i));
  }));
  table.AddMain(102, Set([](MainUnitSettings& u, const Frame& f) {
    const int valve = D(f, 0), phase = D16(f, 1);
    // Valves count from 0 here, unlike in 127. The phase takes two bytes, which puts the start at
    // data byte 3 and the stop at 5; a pair outside the table is dropped.
    if (valve >= 0 && valve < 12 && phase >= 0 && phase < 7) {
      u.valveStart[valve][phase] = static_cast<uint16_t>(D16(f, 3));
      u.valveStop[valve][phase] = static_cast<uint16_t>(D16(f, 5));
    }
  }));
  table.AddMain(103, Set([](MainUnitSettings& u, const Frame& f) { u.washVolume = static_cast<uint8_t>(D(f, 0)); }));
  table.AddMain(106, Set([](MainUnitSettings& u, const Frame& f) {
    for (int i = 0; i < 3; ++i) u.samplingMode[i] = static_cast<uint8_t>(D(f, i));
  }));
  table.AddMain(113, [](SimState& s, const Frame& f, Reply&) { s.instrument.stirrerOn = D(f, 0) != 0; });
  table.AddMain(114, Set([](MainUnitSettings& u, const Frame& f) { u.cooling = D(f, 0) != 0; }));
  // One handler serves all these steps because it takes the code from the request itself. The
  // counter lets a repeated step be told from a single one.
  for (int code : {115, 116, 117, 118, 119, 120, 121, 123, 130, 131}) {
    table.AddMain(code, Set([](MainUnitSettings& u, const Frame& f) {
      u.lastLiquidStep = f[2];
      ++u.liquidSteps;
    }));
  }
  table.AddMain(122, Set([](MainUnitSettings& u, const Frame& f) { u.lastMotorInit = D(f, 0); }));
  table.AddMain(125, Set([](MainUnitSettings&, const Frame&) {}));
  table.AddMain(127, Set([](MainUnitSettings& u, const Frame& f) {
    const int valve = D(f, 0);
    // The valve number is used as the index without subtracting 1, so entry 0 is not written. Only
    // the value 1 sets the entry; any other clears it.
    if (valve >= 1 && valve <= 11) u.valve[valve] = D(f, 1) == 1;
  }));
}

}  // namespace sim
