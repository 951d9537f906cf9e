#pragma once
// What the simulated instrument remembers between commands.
#include <cstdint>

#include "ReplyLayouts.h"

namespace sim {

struct SimState {
  // Unsolicited live points (source 0xAA, kind 0).
  bool streamOn = true;
  int streamPeriodMs = 20;          // program milliseconds between points
  uint16_t streamSeq = 0;           // carried in bytes 9-10 of live frames
  uint16_t raw[3] = {1000, 1000, 1000};  // baseline reading per channel A, B, C

  // Link check (command 38) answer.
  bool injectorSensorsPresent = true;
  bool auxiliaryPowerOn = true;

  // Counters the control line "stats" reports.
  long framesReceived = 0;
  long badFramesReceived = 0;
  long repliesSent = 0;

  // Lamps, serial number, voltages, levels ... that the queries report.
  InstrumentData instrument;
};

}  // namespace sim
