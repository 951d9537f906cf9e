#pragma once
// Interim senders of the main-unit commands the connect routines and the
// port dialog use, laid out like the link object's senders; they go once
// the link object has its own.
#include <cstdint>

#include "link/TVtComm32.h"

namespace ConnectSenders {

inline uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t High(int v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

inline int CheckFlowPath(TVtComm32& c, int t) {
  return c.SendCommand(148, {0, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}
inline int SetGasFlows(TVtComm32& c, int carrier, int shield) {
  return c.SendCommand(1, {High(carrier), Low(carrier), High(shield), Low(shield)}, 4);
}
inline int ReadLampInfo(TVtComm32& c, int channel, int item) {
  return c.SendCommand(34, {Low(channel), Low(item)}, 2);
}
inline int ReadBottlePressure(TVtComm32& c, int t) {
  return c.SendCommand(150, {0, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}
inline int ResetNeedle(TVtComm32& c) { return c.SendCommand(83, {0, 0, 0, 0, 0, 0, 0, 0xFF}, 8); }
inline int InitAutoSampler(TVtComm32& c, int t) {
  return c.SendCommand(65, {0, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}
inline int ReadLiquidLevels(TVtComm32& c, int t) {
  return c.SendCommand(151, {0, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}
inline int ReadInjectorLevels(TVtComm32& c, int t) {
  return c.SendCommand(82, {0, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}
inline int MoveReferenceLightMotor(TVtComm32& c, int channel, int direction, int steps, int t) {
  return c.SendCommand(177,
                       {Low(channel), Low(direction), High(steps), Low(steps), 0, 0, 0, Low(t)}, 8);
}
inline int IgniteOff(TVtComm32& c) { return c.SendCommand(17, {0}, 1); }

}  // namespace ConnectSenders
