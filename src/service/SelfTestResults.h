#pragma once
// What the module tests of the self-diagnosis wizard measured; the
// diagnosis report is built from it.  All zero or false until a test fills
// its own members (a test that was not ticked or could not run leaves them
// so).  Run and Measured say which values were taken: a verdict is given
// only for what was measured, the others read "stopped", "not tested" or
// "not tested (link lost)", and a value not read is never printed.
#include <QString>
#include <cstdint>

#include "core/SampleRecords.h"

// How a module test ended: not run (not ticked, or skipped after a stop),
// run to its end, ended early by Stop, or ended (or skipped) because the
// link to the instrument was lost.
enum class SelfTestRun : uint8_t { NotRun, Completed, Stopped, LinkLost };

struct SELF_TEST_RESULTS {
  // Per test, in the order of the wizard's list (power, light source,
  // atomizer, optics, signal processing, gas path).
  SelfTestRun Run[6] = {};
  // The items whose values were read, or whose command failed while the
  // instrument was there (the verdict "Abnormal" then stands); in every
  // kind of run only these give a verdict or a value.
  struct {
    bool LampChange = false;
    bool HeatOff = false, HeatOn = false, Temp100 = false, Temp200 = false, FurnaceMotor = false;
    bool LightPath = false, Optics = false, Background[3] = {};
    bool Hv = false, DacAdc = false, MeasParams = false, Height[9] = {};
    bool Pressure = false, Liquid = false, StirSpeed = false;
    bool Settings = false, Valve[4] = {};
    bool LampInfo[3] = {}, PowerSample[30] = {}, HvStep[9] = {};
  } Measured;
  // The items whose command was answered but whose value had no reading
  // newer than that command (the read-backs or the live stream stopped):
  // they read "not tested (no new reading)", and no value is printed for
  // them.
  struct {
    bool LampChange = false;
    bool HeatOff = false, HeatOn = false, Temp100 = false, Temp200 = false;
    bool Optics = false, Background[3] = {};
    bool Hv = false, HvStep[9] = {}, Height[9] = {};
  } Unread;
  // The link was lost during the module tests.
  bool LinkLost = false;
  // Where a stop left what it did not put back (empty: nothing to say).
  QString StopNote;
  // What a run left changed on the instrument, stopped or not (empty:
  // nothing).
  QString LeftNote;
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
  // The samples of each hold taken.
  int Temp100Count = 0;
  int Temp200Count = 0;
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
