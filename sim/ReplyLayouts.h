#pragma once
// What the simulated instrument reports about itself, and the reply frames
// that carry it, laid out byte for byte as the workstation reads them.
//
// Main-unit replies: FF 01 <command> <status> data from byte 4.
// Accessory replies: FF 28 <module> <command> <status> data from byte 5.
// Read-backs:        FF AA <kind> data from byte 3 (kinds 16, 32, 48).
// 16-bit values travel high byte first.
#include <cstdint>
#include <string>
#include <vector>

#include "SimFrame.h"

namespace sim {

class CommandTable;

// The lamp fitted in one channel.
struct SimLamp {
  uint8_t elementCode = 0;     // element index + 1 (1 "Zn" ... 11 "Bi"); 0 = no lamp
  uint8_t numberFirst = 0;     // lamp number "NN-NN-NNNN"
  uint8_t numberSecond = 0;
  uint16_t numberSerial = 0;
  uint8_t yearSince2000 = 0;   // production date
  uint8_t month = 1;
  uint8_t day = 1;
  uint8_t mainCurrent = 40;    // recommended currents, mA
  uint8_t auxCurrent = 40;
  uint16_t highVoltage = 280;  // recommended negative high voltage, V
  uint16_t life = 1000;        // rated life
  uint16_t usedTime = 0;
  // Currents the lamp draws now, 0.1 mA (the read-backs).
  uint16_t mainReadback = 400;
  uint16_t auxReadback = 400;
};

// One board of the speciation accessory (modules 50, 60, 70, 80).
struct SimModule {
  uint8_t state = 15;     // reply 41 byte 5: 15 = idle
  uint8_t flag1 = 0;
  uint8_t flag2 = 0;
  uint16_t value = 0;     // reply 170
  uint32_t value24 = 0;   // reply 44, 24 bits
};

struct InstrumentData {
  InstrumentData();

  SimLamp lamp[3];
  // Serial number (reply 39): "<prefix>A<model>-<batch>-<year><number>".
  uint16_t model = 1710;  // 1700 to 1710
  uint8_t serialPrefix = 36;
  uint8_t serialBatch = 7;
  uint8_t serialYear = 0;
  uint8_t serialNumber = 9;
  uint8_t productionMonth = 0;  // reply 39 byte 10 (0: not set)
  // Version (reply 40).
  uint8_t versionModel = 10;
  uint8_t firmwareTenths = 23;
  // Voltages in 0.01 V (reply 35: +5, +12, -12 as a magnitude; reply 36:
  // +5, +12) and the 400 V supply in volts (reply 36).
  uint16_t analog5 = 500, analog12 = 1200, analogMinus12 = 1200;
  uint16_t digital5 = 500, digital400 = 400, digital12 = 1200;
  double temperature = 25.0;  // degrees Celsius (reply 41)
  uint16_t humidity = 55;     // percent
  uint8_t status33 = 1;
  bool heaterOn = false;
  // Liquid levels (reply 151): bits 0-2 water, carrier, reducer low (set =
  // abnormal), bits 3-4 first and second waste bottle (set = normal).
  uint8_t levelBits = 0x18;
  bool injectorWasteOk = true;         // reply 82 byte 4 (0 = abnormal)
  bool injectorCarrierAbnormal = false;
  uint8_t needleState = 0;             // reply 83
  uint8_t sampleNumber[6] = {0, 0, 0, 0, 0, 0};  // reply 87
  uint16_t value146 = 0;               // 0.1 units (reply 146)
  bool stirrerOn = false;              // reply 147
  uint16_t stirrerSpeed = 0;
  uint16_t furnaceHeightTenths = 80;   // mm * 10 (reply 149)
  int bottlePressureKPa = 1;           // reply 150
  // Read-backs: high voltage 0.1 V, atomizer temperature, gas flows mL/min.
  uint16_t highVoltageReadback = 2800;
  uint16_t atomizerTemperature = 200;
  uint16_t gasFlow[2] = {400, 800};

  // Accessory main board (module 40).
  uint8_t accessorySerial[6] = {1, 20, 24, 3, 0, 12};  // reply 13
  uint16_t accessoryValue27 = 0;        // 0.1 units
  bool accessoryFlag28 = false;
  int accessoryPressureKPa = 0;         // reply 33
  // Reply 34: bits 6-2 reducer, water, carrier, oxidant, second carrier low
  // (set = abnormal); bits 1-0 second and first waste (set = normal).
  uint8_t accessoryLevelBits = 0x03;
  bool accessoryFlag35 = false;
  uint8_t accessoryValue45 = 0;         // reply 45 of any module
  SimModule module[4];                  // modules 50, 60, 70, 80
};

// Main unit: fills the status and the data of `reply` (already
// "FF 01 <command> 00 ...") for the query `request`.  Returns false for a
// command that is not a query (the reply is left as it is).
bool LayoutMainReply(const InstrumentData& d, const Frame& request, Frame& reply);

// Accessory: the same for "FF 28 <module> <command> 00 ...".
bool LayoutAccessoryReply(const InstrumentData& d, const Frame& request, Frame& reply);

// The three read-back frames (kinds 16, 32, 48), sealed.
std::vector<Frame> ReadbackFrames(const InstrumentData& d);

// Reading <-> raw value of reply 41's temperature.
uint16_t TemperatureRaw(double celsius);

// Adds a handler for every query that has none in `table` yet; the handlers
// answer from SimState::instrument.
void RegisterQueryReplies(CommandTable& table);

// Options of the simulated instrument:
//   model=1700..1710        model number in the serial number
//   lamp=CH:CODE            element code (0 none, 1-11) of channel 1-3
//   levels=BITS             liquid-level bits of reply 151 (decimal or 0x..)
//   pressure=KPA            bottle pressure
//   needle=STATE            needle state of reply 83 (0 at rest)
// Returns 1 when applied, 0 when the value is bad (`error` says why), -1
// when `name` is not one of these.
int ApplyInstrumentOption(InstrumentData& d, const std::string& name, const std::string& value,
                          std::string* error);

}  // namespace sim
