// Senders of the main-unit commands.  Each lays out its values in the data
// bytes of a main-unit frame and writes it; none waits.
#include "core/Status.h"
#include "link/CommandCodes.h"
#include "link/LineValues.h"
#include "link/TVtComm32.h"

using LineValues::High;
using LineValues::Low;
using LineValues::Put16;
using LineValues::Scaled;
using LineValues::TimeAtLeast;

namespace {

// The vial position 4 is sent as 5.
int VialPosition(int position) { return position == 4 ? 5 : position; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

uint8_t TVtComm32::GenerationMarker() const {
  return status_ && status_->InstrumentGeneration.load() == 3 ? 0x55 : 0;
}

uint8_t LinkCommands::GenerationMarker() const { return link_.GenerationMarker(); }

int LinkCommands::SendCommand(MainCommand command, const uint8_t* data, int len) {
  return link_.SendCommand(command, data, len);
}

int LinkCommands::SendCommand(MainCommand command, std::initializer_list<uint8_t> data, int len) {
  return link_.SendCommand(command, data, len);
}

// A query or operation whose only value is the time byte.
#define TIMED_ONLY(name, code)                              \
  int LinkCommands::name(int t) {                              \
    const uint8_t data[8] = {0, 0, 0, 0, 0, 0, 0, Low(t)}; \
    return SendCommand(code, data, 8);                      \
  }

// A liquid-path step with the generation marker and a minimum time.
#define LIQUID_STEP(name, code, minimum)                                                 \
  int LinkCommands::name(int t) {                                                           \
    const uint8_t data[8] = {0, 0, 0, 0, 0, GenerationMarker(), 0, TimeAtLeast(t, minimum)}; \
    return SendCommand(code, data, 8);                                                   \
  }

// A switch: data byte 0 is 1 for on, 0 for off.
#define SWITCH(on, off, code)                               \
  int LinkCommands::on() { return SendCommand(code, {1}, 1); } \
  int LinkCommands::off() { return SendCommand(code, {0}, 1); }

// ---- Link, identity and state queries ----

TIMED_ONLY(CheckLink, MainCommand::CheckLink)
TIMED_ONLY(ReadSerialNumber, MainCommand::ReadSerialNumber)
TIMED_ONLY(ReadVersion, MainCommand::ReadVersion)
TIMED_ONLY(ReadAnalogVoltages, MainCommand::ReadAnalogVoltages)
TIMED_ONLY(ReadDigitalVoltages, MainCommand::ReadDigitalVoltages)
TIMED_ONLY(TestDacAdc, MainCommand::TestDacAdc)
TIMED_ONLY(ReadTemperatureHumidity, MainCommand::ReadTemperatureHumidity)
TIMED_ONLY(ReadHeaterState, MainCommand::ReadHeaterState)
TIMED_ONLY(ReadInjectorLevels, MainCommand::ReadInjectorLevels)
TIMED_ONLY(ReadStirrerState, MainCommand::ReadStirrerState)
TIMED_ONLY(CheckFlowPath, MainCommand::CheckFlowPath)
TIMED_ONLY(ReadFurnaceHeight, MainCommand::ReadFurnaceHeight)
TIMED_ONLY(ReadBottlePressure, MainCommand::ReadBottlePressure)
TIMED_ONLY(ReadLiquidLevels, MainCommand::ReadLiquidLevels)

// ---- Lamps and optical path ----

int LinkCommands::SetLampCurrents(int a1, int a2, int b1, int b2, int c1, int c2) {
  return SendCommand(MainCommand::SetLampCurrents, {Low(a1), Low(a2), Low(b1), Low(b2), Low(c1), Low(c2)}, 6);
}

SWITCH(LampsOn, LampsOff, MainCommand::Lamps)

int LinkCommands::ReadLampInfo(int channel, int item) {
  return SendCommand(MainCommand::ReadLampInfo, {Low(channel), Low(item)}, 2);
}

int LinkCommands::WriteLampInfo(int channel, int item, int p1, int p2, int p3) {
  uint8_t data[8] = {Low(channel), Low(item), 0, 0, 0, 0, 0, 0};
  switch (item) {
    case 0:  // lamp number in three parts
      data[2] = Low(p1);
      data[3] = Low(p2);
      Put16(data, 4, p3);
      break;
    case 4:  // element code
    case 8:  // recommended main current
    case 9:  // recommended auxiliary current
      data[2] = Low(p1);
      break;
    case 5:  // production date: the year's low byte + 48 is year - 2000
      data[2] = static_cast<uint8_t>(Low(p1) + 48);
      data[3] = Low(p2);
      data[4] = Low(p3);
      break;
    case 10:  // recommended negative high voltage
    case 12:  // rated life
    case 14:  // used time
      Put16(data, 2, p1);
      break;
    default:
      break;
  }
  return SendCommand(MainCommand::WriteLampInfo, data, 8);
}

int LinkCommands::MoveReferenceLightMotor(int channel, int direction, int steps, int t) {
  return SendCommand(MainCommand::MoveReferenceLightMotor, {Low(channel), Low(direction), High(steps), Low(steps), 0, 0, 0, Low(t)}, 8);
}

int LinkCommands::SelectSampleLight() { return SendCommand(MainCommand::SelectLight, {0, 0, 0, 0, 0, 0, 0, 8}, 8); }
int LinkCommands::SelectReferenceLight() { return SendCommand(MainCommand::SelectLight, {0, 1, 0, 0, 0, 0, 0, 8}, 8); }

int LinkCommands::InitOpticalPath(int t) {
  return SendCommand(MainCommand::InitOpticalPath, {0xFF, 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}

// ---- Atomizer, gas and high voltage ----

int LinkCommands::SetGasFlows(int carrier, int shield) {
  return SendCommand(MainCommand::SetGasFlows, {High(carrier), Low(carrier), High(shield), Low(shield)}, 4);
}

int LinkCommands::SetFurnaceAndHighVoltage(int brightness, int temperature, int voltage) {
  return SendCommand(MainCommand::SetFurnaceAndHighVoltage,
                     {Low(Clamp(brightness, 10, 255)), Low(Clamp(temperature, 50, 220)),
                      High(voltage), Low(voltage)},
                     4);
}

int LinkCommands::SetBrightness(int brightness, int b, int c) {
  return SendCommand(MainCommand::SetBrightness, {Low(brightness), Low(b), Low(c)}, 3);
}

int LinkCommands::WriteGasCalibration(int gas, int zero, int terminal) {
  return SendCommand(MainCommand::WriteGasCalibration, {Low(gas), 0, 0, Low(zero), Low(terminal)}, 5);
}

SWITCH(IgniteOn, IgniteOff, MainCommand::Ignite)
SWITCH(HeaterOn, HeaterOff, MainCommand::Heater)

int LinkCommands::SetFurnaceHeight(float height) {
  const int v = Scaled(height, 10);
  return SendCommand(MainCommand::SetFurnaceHeight, {High(v), Low(v)}, 2);
}

TIMED_ONLY(AdjustFurnaceHeight, MainCommand::AdjustFurnaceHeight)

int LinkCommands::SetFurnaceZeroOffset(int offset, int b) {
  return SendCommand(MainCommand::SetFurnaceZeroOffset, {High(offset), Low(offset), Low(b)}, 3);
}

// ---- Auto sampler and injector ----

TIMED_ONLY(InitAutoSampler, MainCommand::InitAutoSampler)

int LinkCommands::ResetNeedle() { return SendCommand(MainCommand::ResetNeedle, {0, 0, 0, 0, 0, 0, 0, 0xFF}, 8); }

int LinkCommands::SetVialPosition(int a, int position, int c, int d) {
  return SendCommand(MainCommand::SetVialPosition, {Low(a), Low(VialPosition(position)), Low(c), Low(d)}, 4);
}

int LinkCommands::MoveNeedleToCarrier(int position, int t) {
  return SendCommand(MainCommand::MoveNeedleToCarrier, {Low(position), 0, 0, 0, 0, 0, 0, TimeAtLeast(t, 10)}, 8);
}

int LinkCommands::MoveNeedle(int area, int position, int mode1, int mode2, int t) {
  return SendCommand(MainCommand::MoveNeedle, {Low(area), Low(VialPosition(position)), Low(mode1), Low(mode2), 0, 0, 0, TimeAtLeast(t, 10)},
      8);
}

int LinkCommands::JogAutoSampler(int axis, int direction, int steps, int t) {
  return SendCommand(MainCommand::JogAutoSampler, {Low(axis), Low(direction), High(steps), Low(steps), 0, 0, 0, TimeAtLeast(t, 6)},
                     8);
}

int LinkCommands::ResetInjector(int a, int b, int c, int t) {
  return SendCommand(MainCommand::ResetInjector, {Low(a), Low(b), Low(c), 0, 0, 0, 0, Low(t)}, 8);
}

int LinkCommands::SetSamplerOffset(int a, int b, int c, int d, int e, int f) {
  return SendCommand(MainCommand::SetSamplerOffset, {Low(a), Low(b), Low(c), Low(d), Low(e), High(f), Low(f)}, 7);
}

int LinkCommands::OpenInjectorValve(int a, int b, double x, double y) {
  const int sx = Scaled(x, 10), sy = Scaled(y, 10);
  return SendCommand(MainCommand::OpenInjectorValve, {Low(a), High(b), Low(b), High(sx), Low(sx), High(sy), Low(sy)}, 7);
}

// ---- Liquid path ----

int LinkCommands::SetMotorSpeed(int motor, int speed, int direction) {
  return SendCommand(MainCommand::SetMotorSpeed, {Low(motor), High(speed), Low(speed), Low(direction)}, 4);
}

int LinkCommands::SetVolumes(int mode, double first, double second, double third) {
  const int v1 = Scaled(first, 1000), v2 = Scaled(second, 1000), v3 = Scaled(third, 1000);
  return SendCommand(MainCommand::SetVolumes, {Low(mode), High(v1), Low(v1), High(v2), Low(v2), High(v3), Low(v3)}, 7);
}

int LinkCommands::SetValveTimes(int valve, int phase, double start, double stop) {
  const int s = Scaled(start, 1), e = Scaled(stop, 1);
  return SendCommand(MainCommand::SetValveTimes, {Low(valve), High(phase), Low(phase), High(s), Low(s), High(e), Low(e)}, 7);
}

int LinkCommands::SetWashVolume(int volume) { return SendCommand(MainCommand::SetWashVolume, {Low(volume)}, 1); }

int LinkCommands::SetSamplingMode(int a, int b, int c) {
  return SendCommand(MainCommand::SetSamplingMode, {Low(a), Low(b), Low(c)}, 3);
}

SWITCH(StirOn, StirOff, MainCommand::Stir)
SWITCH(CoolingOn, CoolingOff, MainCommand::Cooling)

LIQUID_STEP(PowerOnWash, MainCommand::PowerOnWash, 15)
LIQUID_STEP(TakeFirstCarrier, MainCommand::TakeFirstCarrier, 6)
LIQUID_STEP(TakeSample, MainCommand::TakeSample, 6)
LIQUID_STEP(TakeSecondCarrier, MainCommand::TakeSecondCarrier, 6)
LIQUID_STEP(PushSample, MainCommand::PushSample, 10)
LIQUID_STEP(MeasurementWash, MainCommand::MeasurementWash, 6)
LIQUID_STEP(PowerOffWash, MainCommand::PowerOffWash, 15)

int LinkCommands::InitMotor(int mechanism, int t) {
  return SendCommand(MainCommand::InitMotor, {Low(mechanism), 0, 0, 0, 0, 0, 0, Low(t)}, 8);
}

int LinkCommands::FlowExhaust(int a, int t) {
  return SendCommand(MainCommand::FlowExhaust, {Low(a), 0, 0, 0, 0, GenerationMarker(), 0, TimeAtLeast(t, 20)}, 8);
}

int LinkCommands::AdjustMotorSteps(int motor, int direction, int steps, int t) {
  return SendCommand(MainCommand::AdjustMotorSteps, {Low(motor), Low(direction), High(steps), Low(steps), 0, 0, 0, Low(t)}, 8);
}

int LinkCommands::SwitchValve(int valve, int state) {
  return SendCommand(MainCommand::SwitchValve, {Low(valve), Low(state)}, 2);
}

TIMED_ONLY(FirstFlowTestWash, MainCommand::FirstFlowTestWash)
TIMED_ONLY(SecondFlowTestWash, MainCommand::SecondFlowTestWash)

// ---- Stop ----

int LinkCommands::HaltFlowCircuit() { return SendCommand(MainCommand::Stop, {0, 1, 0, 0}, 4); }
