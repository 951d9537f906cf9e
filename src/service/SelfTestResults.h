#pragma once
// What the module tests of the self-diagnosis wizard measured; the
// diagnosis report is built from it.  All zero or false until a test fills
// its own members (a test that was not ticked or could not run leaves them
// so).
#include <cstdint>

#include "core/SampleRecords.h"

struct SELF_TEST_RESULTS {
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
