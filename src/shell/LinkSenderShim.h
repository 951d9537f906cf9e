/*
 * Turns instrument actions into command numbers with data bytes, hands them to the link and
 * returns the link's integer result unchanged. Main-unit commands go through SendCommand with one,
 * two, four or eight data bytes. Accessory commands go through AccessoryCommand, which packs them
 * into an eleven-byte frame for WriteExchangeFrame. Arguments are cut to bytes or 16-bit words
 * here without a range check, so callers must keep them in range. The instrument generation is the
 * one piece of shared state read; it sets a mark byte in some of the wash commands and in the
 * exhaust command.
 */
#pragma once
// Interim senders for the main-unit commands that the shell's commands use,
// laid out like the link object's own senders; replaced by those once they
// are in the link object.
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "core/Globals.h"
#include "link/TVtComm32.h"

namespace Senders {

// The minimum is applied before the cut to one byte, so t must not exceed 255. With a minimum of
// 15, 5 becomes 15 and 200 stays 200, but 256 would be sent as 0.
inline uint8_t AtLeast(int t, int minimum) { return static_cast<uint8_t>((t < minimum ? minimum : t) & 0xFF); }
inline uint8_t GenerationMark() { return InstrumentGeneration.load() == 3 ? 0x55 : 0; }

inline int ReadSerialNumber(TVtComm32& c, int t) { return c.SendCommand(39, {0, 0, 0, 0, 0, 0, 0, uint8_t(t & 0xFF)}, 8); }
inline int SetGasFlows(TVtComm32& c, int carrier, int shield) {
  // Both flows travel as 16 bits, high byte first: a carrier of 300 is sent as 1, 44.
  return c.SendCommand(1, {uint8_t((carrier >> 8) & 0xFF), uint8_t(carrier & 0xFF), uint8_t((shield >> 8) & 0xFF),
                           uint8_t(shield & 0xFF)}, 4);
}
inline int IgniteOn(TVtComm32& c) { return c.SendCommand(17, {1}, 1); }
inline int IgniteOff(TVtComm32& c) { return c.SendCommand(17, {0}, 1); }
inline int HeaterOn(TVtComm32& c) { return c.SendCommand(18, {1}, 1); }
inline int HeaterOff(TVtComm32& c) { return c.SendCommand(18, {0}, 1); }
inline int LampsOn(TVtComm32& c) { return c.SendCommand(19, {1}, 1); }
inline int LampsOff(TVtComm32& c) { return c.SendCommand(19, {0}, 1); }
inline int StirOn(TVtComm32& c) { return c.SendCommand(113, {1}, 1); }
inline int StirOff(TVtComm32& c) { return c.SendCommand(113, {0}, 1); }
inline int CoolingOn(TVtComm32& c) { return c.SendCommand(114, {1}, 1); }
inline int CoolingOff(TVtComm32& c) { return c.SendCommand(114, {0}, 1); }
inline int SelectSampleLight(TVtComm32& c) { return c.SendCommand(178, {0, 0, 0, 0, 0, 0, 0, 8}, 8); }
inline int SelectReferenceLight(TVtComm32& c) { return c.SendCommand(178, {0, 1, 0, 0, 0, 0, 0, 8}, 8); }
inline int PowerOnWash(TVtComm32& c, int t) { return c.SendCommand(115, {0, 0, 0, 0, 0, GenerationMark(), 0, AtLeast(t, 15)}, 8); }
inline int MeasurementWash(TVtComm32& c, int t) { return c.SendCommand(120, {0, 0, 0, 0, 0, GenerationMark(), 0, AtLeast(t, 6)}, 8); }
inline int PowerOffWash(TVtComm32& c, int t) { return c.SendCommand(121, {0, 0, 0, 0, 0, GenerationMark(), 0, AtLeast(t, 15)}, 8); }
inline int InitMotor(TVtComm32& c, int mechanism, int t) { return c.SendCommand(122, {uint8_t(mechanism & 0xFF), 0, 0, 0, 0, 0, 0, uint8_t(t & 0xFF)}, 8); }
inline int FlowExhaust(TVtComm32& c, int a, int t) { return c.SendCommand(123, {uint8_t(a & 0xFF), 0, 0, 0, 0, GenerationMark(), 0, AtLeast(t, 20)}, 8); }
inline int SwitchValve(TVtComm32& c, int valve, int state) { return c.SendCommand(127, {uint8_t(valve & 0xFF), uint8_t(state & 0xFF)}, 2); }
inline int FirstFlowTestWash(TVtComm32& c, int t) { return c.SendCommand(130, {0, 0, 0, 0, 0, 0, 0, uint8_t(t & 0xFF)}, 8); }
inline int SecondFlowTestWash(TVtComm32& c, int t) { return c.SendCommand(131, {0, 0, 0, 0, 0, 0, 0, uint8_t(t & 0xFF)}, 8); }

// Accessory frames: 40, 255, module, command, then seven data bytes; the
// reply is matched by the module and the command.
inline int AccessoryCommand(TVtComm32& c, int module, int command, std::initializer_list<uint8_t> data) {
  // Zero-filled, so data bytes the caller leaves out are sent as 0; StopPump passes none and sends
  // seven zeros.
  std::array<uint8_t, 11> bytes{};
  bytes[0] = 40;
  bytes[1] = 255;
  bytes[2] = static_cast<uint8_t>(module & 0xFF);
  bytes[3] = static_cast<uint8_t>(command & 0xFF);
  size_t i = 4;
  for (uint8_t b : data) {
    // The frame has room for seven data bytes after the four header bytes; further ones are
    // dropped instead of written past the array.
    if (i > 10) break;
    bytes[i++] = b;
  }
  return c.WriteExchangeFrame(bytes, module, command);
}
inline uint16_t Scaled16(double value, double factor) {
  // Cuts toward zero and keeps the low 16 bits, so 65536 wraps to 0. The step through int64_t
  // matters because converting an out-of-range double straight to uint16_t is undefined.
  const double v = std::trunc(value * factor);
  return static_cast<uint16_t>(static_cast<int64_t>(v) & 0xFFFF);
}
inline int UVLampOn(TVtComm32& c) { return AccessoryCommand(c, 40, 8, {1}); }
inline int UVLampOff(TVtComm32& c) { return AccessoryCommand(c, 40, 8, {0}); }
inline int SetValve(TVtComm32& c, int valve, int state) {
  return AccessoryCommand(c, 40, 3, {uint8_t(valve & 0xFF), uint8_t(state & 0xFF)});
}
inline int SetFlowRate(TVtComm32& c, float flow, float a, float b) {
  // The flow is sent in thousandths: 1.5 becomes 1500, bytes 5 and 220. The other two values are
  // scaled by 10000 in total, so 0.5 becomes 5000 and anything from 6.5536 up wraps.
  const uint16_t f = Scaled16(flow, 1000), x = Scaled16(double(a) * 100, 100), y = Scaled16(double(b) * 100, 100);
  return AccessoryCommand(c, 90, 21, {uint8_t(f >> 8), uint8_t(f), uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)});
}
inline int SendPumpCommand30(TVtComm32& c, float a, float b) {
  const uint16_t x = Scaled16(double(a) * 100, 100), y = Scaled16(double(b) * 100, 100);
  return AccessoryCommand(c, 90, 30, {uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)});
}
inline int StopPump(TVtComm32& c) { return AccessoryCommand(c, 90, 11, {}); }
inline int StartTwoPumpRun(TVtComm32& c) { return AccessoryCommand(c, 50, 49, {}); }

}  // namespace Senders
