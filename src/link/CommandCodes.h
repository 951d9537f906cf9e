#pragma once
// The command codes of the instrument line, named once.  The senders, the
// reply parsers and the frame dispatcher use these names; the byte each one
// stands for is fixed by the instrument.
//
//   main-unit frame:    <dest> <src> <MainCommand> d0 ... d7 <sum>
//   accessory frame:    40 255 <AccessoryModule> <command of the module> ...
//   unsolicited frame:  FF AA <StreamKind> ...
#include <cstdint>

// Commands of the main unit (byte 2 of its frames; its replies echo it).
enum class MainCommand : uint8_t {
  Stop = 0,                       // stop of all runs (the flow circuit board: HaltFlowCircuit)
  SetGasFlows = 1,
  SetLampCurrents = 2,
  SetFurnaceAndHighVoltage = 3,
  WriteLampInfo = 8,
  WriteGasCalibration = 12,
  Ignite = 17,                    // on / off
  Heater = 18,                    // on / off
  Lamps = 19,                     // on / off
  SetBrightness = 23,
  ReadState = 33,
  ReadLampInfo = 34,
  ReadAnalogVoltages = 35,
  ReadDigitalVoltages = 36,
  TestDacAdc = 37,
  CheckLink = 38,
  ReadSerialNumber = 39,
  ReadVersion = 40,
  ReadTemperatureHumidity = 41,
  ReadHeaterState = 45,
  SetVialPosition = 49,
  OpenInjectorValve = 50,
  SetSamplerOffset = 51,
  InitAutoSampler = 65,
  MoveNeedleToCarrier = 66,
  MoveNeedle = 68,
  JogAutoSampler = 69,
  ResetInjector = 70,
  ReadInjectorLevels = 82,
  ResetNeedle = 83,
  ReadSampleNumber = 87,
  SetMotorSpeed = 97,
  SetVolumes = 99,
  SetValveTimes = 102,
  SetWashVolume = 103,
  SetFurnaceHeight = 104,
  SetFurnaceZeroOffset = 105,
  SetSamplingMode = 106,
  Stir = 113,                     // on / off
  Cooling = 114,                  // on / off
  PowerOnWash = 115,
  TakeFirstCarrier = 116,
  TakeSample = 117,
  TakeSecondCarrier = 118,
  PushSample = 119,
  MeasurementWash = 120,
  PowerOffWash = 121,
  InitMotor = 122,
  FlowExhaust = 123,
  AdjustFurnaceHeight = 124,
  AdjustMotorSteps = 125,
  SwitchValve = 127,
  FirstFlowTestWash = 130,
  SecondFlowTestWash = 131,
  ReadValue146 = 146,
  ReadStirrerState = 147,
  CheckFlowPath = 148,
  ReadFurnaceHeight = 149,
  ReadBottlePressure = 150,
  ReadLiquidLevels = 151,
  MoveReferenceLightMotor = 177,
  SelectLight = 178,              // sample or reference light
  InitOpticalPath = 179,
};

// Modules of the speciation accessory (byte 2 of its frames).
enum class AccessoryModule : uint8_t {
  Board = 40,    // valves, cooling, stirring, UV lamp, link test, sensors
  TwoPump = 50,  // two-pump run; also the first pump/valve board
  Board60 = 60,
  Board70 = 70,
  Board80 = 80,
  Pump = 90,     // pump and gradient program
};

// Commands of the accessory's main board (module 40).
enum class BoardCommand : uint8_t {
  SetValve = 3,
  Peltier = 4,          // on / off
  SetAutoStart = 5,
  Stir = 7,             // on / off
  UVLamp = 8,           // on / off
  ReadSerial = 13,
  ReadValue27 = 27,
  ReadFlag28 = 28,
  CheckLink = 29,
  ReadPressure = 33,
  ReadLevels = 34,
  ReadFlag35 = 35,
  ReadValue45 = 45,     // any module answers it
};

// Commands of the pump and valve boards (modules 50, 60, 70, 80, 90).
enum class ModuleCommand : uint8_t {
  StopPump = 11,
  ReadFlags13 = 13,
  EndGradient = 19,
  BeginGradient = 20,
  SetFlowRate = 21,
  PumpCommand30 = 30,
  ReadFlags41 = 41,
  ReadValue24 = 44,
  StartTwoPumpRun = 49,
  GradientRowFirst = 90,  // a gradient row is written as 90, 91, 92
  ReadValue170 = 170,
};

// Kinds of the unsolicited frames (byte 2).
enum class StreamKind : uint8_t {
  LivePoint = 0,
  LampCurrentsAB = 16,            // main and auxiliary current of A and B
  LampCurrentsC = 32,             // main and auxiliary current of C
  VoltageTemperatureGas = 48,     // high voltage, atomizer temperature, gas flows
};

constexpr uint8_t Code(MainCommand c) { return static_cast<uint8_t>(c); }
constexpr uint8_t Code(AccessoryModule m) { return static_cast<uint8_t>(m); }
constexpr uint8_t Code(BoardCommand c) { return static_cast<uint8_t>(c); }
constexpr uint8_t Code(ModuleCommand c) { return static_cast<uint8_t>(c); }
constexpr uint8_t Code(StreamKind k) { return static_cast<uint8_t>(k); }
