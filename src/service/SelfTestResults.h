#pragma once
// What the module tests of the self-diagnosis wizard measured; the
// diagnosis report is built from it.  All zero or false until a test fills
// its own members (a test that was not ticked or could not run leaves them
// so).  Run and Measured say which values were taken: a verdict is given
// only for what was measured, the others read "stopped" or "not tested".
#include <cstdint>

#include "core/SampleRecords.h"

// How a module test ended: not run (not ticked, or skipped after a stop),
// run to its end, or ended early by Stop.
enum class SelfTestRun : uint8_t { NotRun, Completed, Stopped };

struct SELF_TEST_RESULTS {
  // Per test, in the order of the wizard's list (power, light source,
  // atomizer, optics, signal processing, gas path).
  SelfTestRun Run[6] = {};
  // The items of a stopped test that were measured before the stop (in a
  // test run to its end every item counts as measured: an item whose
  // command failed keeps its "Abnormal").
  struct {
    bool LampChange = false;
    bool HeatOff = false, HeatOn = false, Temp100 = false, Temp200 = false, FurnaceMotor = false;
    bool LightPath = false, Optics = false, Background[3] = {};
    bool Hv = false, DacAdc = false, MeasParams = false, Height[9] = {};
    bool Pressure = false, Liquid = false, StirSpeed = false;
  } Measured;
  // Power samples taken.
  int PowerSampleCount = 0;
  // Power: per sample analog +5, +12, -12, digital +5, +400, digital +12 (V).
  double PowerSamples[30][6] = {};
  // Light source: per current step the read-backs: negative high voltage
  // (0.1 V), main current A, B, C, aux current A, B, C (0.1 mA).
  uint16_t LampCurrentSamples[5][7] = {};
  bool LampChangeOk = false;
  // Atomizer.
  bool HeatOffOk = false;
  bool HeatOnOk = false;
  int32_t Temp100[60] = {};
  int32_t Temp200[60] = {};
  bool Temp100Ok = false;
  bool Temp200Ok = false;
  bool FurnaceMotorOk = false;
  // Optics.
  bool LightPathOk = false;
  bool OpticsOk = false;
  bool BackgroundOk[3] = {};
  // Signal processing.
  double HvMeasured[9] = {};
  bool HvOk = false;
  bool DacAdcOk = false;
  bool MeasParamsOk = false;
  DOUBLE_CHANNEL_DATA_STRUCT FluorescenceByHeight[9];
  // Gas path.
  double Pressure = 0;
  bool LiquidOk = false;
  double StirSpeed = 0;
};
