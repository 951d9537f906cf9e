#pragma once
// What the simulated instrument remembers between commands.
#include <cstdint>
#include <string>

#include "ReplyLayouts.h"
#include "SelfCheckModel.h"

namespace sim {

// What the main unit's commands set (the queries and the read-backs report
// part of it through `instrument`).
struct MainUnitSettings {
  bool lampsOn = true;
  uint8_t lampCurrent[6] = {60, 30, 60, 30, 60, 30};  // mA: main A, aux A, main B, aux B, ...
  uint16_t carrierGas = 400, shieldGas = 800;          // mL/min
  bool ignited = false;
  uint8_t furnaceBrightness = 0;
  uint8_t furnaceTemperature = 200;
  uint16_t highVoltage = 280;                          // negative high voltage, V
  uint8_t brightness[3] = {0, 0, 0};                   // command 23
  uint8_t gasZero[2] = {0, 0}, gasTerminal[2] = {0, 0};
  bool cooling = false;
  uint16_t furnaceHeightSet = 80;                      // mm * 10, moved to by command 124
  uint16_t furnaceZeroOffset = 0;
  int lightPath = 0;                                   // 0 sample light, 1 reference light
  bool opticalPathInitialised = false;
  int referenceMotor[3] = {0, 0, 0};                   // steps from the start, per channel
  // Auto sampler.
  bool samplerInitialised = false;
  int vialPosition = 0;                                // command 49
  int needleArea = 0, needlePosition = 0;              // command 68 (66: area 0)
  uint8_t samplerOffset[7] = {};
  // Liquid path.
  uint16_t motorSpeed[5] = {};
  uint8_t motorDirection[5] = {};
  uint16_t volume[3] = {};                             // uL: first carrier, second carrier, sample
  int volumeMode = 0;
  uint16_t valveStart[12][7] = {}, valveStop[12][7] = {};
  uint8_t washVolume = 0;
  uint8_t samplingMode[3] = {};
  bool valve[12] = {};                                 // MV1 .. MV11
  int lastLiquidStep = -1;                             // code of the last wash / take / push
  int liquidSteps = 0;
  int lastMotorInit = -1;
  int stops = 0, halts = 0;
};

// Where the auto sampler's arm stands after the adjustment commands, in jog
// steps from its zero position (x + right, y + back), and the corrections
// stored in the sampler (command 51 with 0, 0, 1, axis, sign, steps x 8).
struct SamplerArmState {
  int x = 0, y = 0;
  int jogs = 0;                  // jog commands (69) answered
  int resets = 0;                // zero resets (70)
  int correction[2] = {0, 0};    // stored X and Y corrections in jog steps
  int loads = 0;                 // settings loaded (65)
};

// What the accessory's commands set.
struct AccessorySettings {
  uint8_t valve[16] = {};
  bool peltier = false, stirring = false, uvLamp = false;
  int autoStart = 0;
  uint16_t flow = 0, fractionA = 0, fractionB = 0;     // flow mL/min * 1000, fractions * 10000
  uint16_t command30[2] = {0, 0};
  bool pumpRunning = false, twoPumpRun = false;
  int gradientRows = 0;                                // announced by begin
  int gradientRowsWritten = 0;
  bool gradientComplete = false;
  uint16_t lastRow[10] = {};                           // seconds, a1..a4, flow, word, byte, row
  // Every row received, by its row number (0..9): seconds, a1..a4, flow,
  // upper pressure, curve style.
  uint16_t gradientRow[10][8] = {};
};

struct SimState {
  // Unsolicited live points (source 0xAA, kind 0).
  bool streamOn = true;
  int streamPeriodMs = 20;          // program milliseconds between points
  uint16_t streamSeq = 0;           // carried in bytes 9-10 of live frames
  // Baseline reading per channel A, B, C: the workstation's default
  // filtering (raw * 0.1 / 3 - 100) shows it as 1.0.
  uint16_t raw[3] = {3030, 3030, 3030};
  // Read-back frames (kinds 16, 32, 48) every this many program ms; 0 = off.
  int readbackPeriodMs = 1000;
  // Also send them right before each reply to this command (-1: never), so
  // a test knows they arrived while the command's exchange waited.
  int readbackBeforeCommand = -1;

  // Link check (command 38) answer.
  bool injectorSensorsPresent = true;
  bool auxiliaryPowerOn = true;

  // Counters the control line "stats" reports.
  long framesReceived = 0;
  long badFramesReceived = 0;
  long repliesSent = 0;

  // Lamps, serial number, voltages, levels ... that the queries report.
  InstrumentData instrument;
  MainUnitSettings unit;
  AccessorySettings accessory;
  SamplerArmState arm;
  // What the self-diagnosis reads back (SelfCheckModel.h).
  SelfCheckState selfCheck;
};

// One line "key=value ..." of what the commands have set (control line
// "state").
std::string DescribeState(const SimState& s);
// The arm's part of it: "arm=x,y jogs=.. resets=.. correction=x,y loads=..".
std::string DescribeSamplerArm(const SamplerArmState& arm);

}  // namespace sim
