#pragma once
// Interim senders of the main-unit queries that the start-up configuration
// and the keep-alive thread use and that the link object does not offer yet,
// laid out like its own senders (d7 = time byte, len 8); replaced by the link
// object's senders once they are there.  None waits.
#include <cstdint>

#include "link/TVtComm32.h"

namespace ConnectionSenders {

inline int TimedQuery(TVtComm32& c, int command, int t) {
  return c.SendCommand(command, {0, 0, 0, 0, 0, 0, 0, uint8_t(t & 0xFF)}, 8);
}
inline int ReadSerialNumber(TVtComm32& c, int t) { return TimedQuery(c, 39, t); }
inline int ReadDigitalVoltages(TVtComm32& c, int t) { return TimedQuery(c, 36, t); }
inline int ReadHeaterState(TVtComm32& c, int t) { return TimedQuery(c, 45, t); }
inline int ReadStirrerState(TVtComm32& c, int t) { return TimedQuery(c, 147, t); }
inline int ReadFurnaceHeight(TVtComm32& c, int t) { return TimedQuery(c, 149, t); }
inline int IgniteOff(TVtComm32& c) { return c.SendCommand(17, {0}, 1); }
inline int LampsOn(TVtComm32& c) { return c.SendCommand(19, {1}, 1); }
inline int CoolingOn(TVtComm32& c) { return c.SendCommand(114, {1}, 1); }
inline int SetGasFlows(TVtComm32& c, int carrier, int shield) {
  return c.SendCommand(1, {uint8_t((carrier >> 8) & 0xFF), uint8_t(carrier & 0xFF), uint8_t((shield >> 8) & 0xFF),
                           uint8_t(shield & 0xFF)}, 4);
}
// Command 34: one item of the lamp information of channel 1..3.
inline int ReadLampInfo(TVtComm32& c, int channel, int item) {
  return c.SendCommand(34, {uint8_t(channel & 0xFF), uint8_t(item & 0xFF)}, 2);
}
// Command 8, item 14: the lamp's used time in d2-d3, high byte first.
inline int WriteLampUsedTime(TVtComm32& c, int channel, uint16_t value) {
  return c.SendCommand(8, {uint8_t(channel & 0xFF), 14, uint8_t(value >> 8), uint8_t(value & 0xFF), 0, 0, 0, 0}, 8);
}

}  // namespace ConnectionSenders
