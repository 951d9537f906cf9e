// Senders of the main-unit commands.  Each lays out its values in the data
// bytes of a main-unit frame and writes it; none waits.
#include "link/TVtComm32.h"

int TVtComm32::CheckLink(int t) {
  const uint8_t data[8] = {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(t & 0xFF)};
  return SendCommand(38, data, 8);
}
