#include "link/TSAComm32.h"

#include <algorithm>
#include <array>

#include "link/CommandCodes.h"
#include "link/LineValues.h"
#include "link/TVtComm32.h"

using LineValues::High;
using LineValues::Low;
using LineValues::Scaled;

namespace {

constexpr int kBoard = Code(AccessoryModule::Board);
constexpr int kPump = Code(AccessoryModule::Pump);
constexpr int kTwoPump = Code(AccessoryModule::TwoPump);
constexpr int kRowWaitSeconds = 3;

}  // namespace

TSAComm32::TSAComm32(TVtComm32* port) : port_(port) {}

int TSAComm32::WriteFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5,
                          uint8_t b6, uint8_t b7, uint8_t b8, uint8_t b9, uint8_t b10) {
  if (!port_) return LinkFailed;
  return port_->WriteFrame(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10);
}

int TSAComm32::SendCommand(int module, int command, const uint8_t* data, int len) {
  std::array<uint8_t, 11> bytes{};
  bytes[0] = destination_;
  bytes[1] = source_;
  bytes[2] = Low(module);
  bytes[3] = Low(command);
  if (len > 0 && data) std::copy_n(data, std::min(len, 7), bytes.begin() + 4);
  if (!port_) return LinkFailed;
  // The reply is matched by its module and its command echo; the link records
  // both once the exchange is this thread's.
  return port_->WriteExchangeFrame(bytes, module, command);
}

int TSAComm32::SendCommand(int module, int command, std::initializer_list<uint8_t> data, int len) {
  std::array<uint8_t, 7> buffer{};
  std::copy_n(data.begin(), std::min<size_t>(data.size(), buffer.size()), buffer.begin());
  return SendCommand(module, command, buffer.data(), len);
}

// ---- Module 40 ----

int TSAComm32::SetValve(int valve, int state) {
  return SendCommand(kBoard, Code(BoardCommand::SetValve), {Low(valve), Low(state)}, 2);
}
int TSAComm32::PeltierOn() { return SendCommand(kBoard, Code(BoardCommand::Peltier), {1}, 1); }
int TSAComm32::PeltierOff() { return SendCommand(kBoard, Code(BoardCommand::Peltier), {0}, 1); }
int TSAComm32::SetAutoStart(int value) { return SendCommand(kBoard, Code(BoardCommand::SetAutoStart), {Low(value)}, 1); }
int TSAComm32::StirOn() { return SendCommand(kBoard, Code(BoardCommand::Stir), {1}, 1); }
int TSAComm32::StirOff() { return SendCommand(kBoard, Code(BoardCommand::Stir), {0}, 1); }
int TSAComm32::UVLampOn() { return SendCommand(kBoard, Code(BoardCommand::UVLamp), {1}, 1); }
int TSAComm32::UVLampOff() { return SendCommand(kBoard, Code(BoardCommand::UVLamp), {0}, 1); }
int TSAComm32::CheckLink() { return SendCommand(kBoard, Code(BoardCommand::CheckLink), {}, 0); }

// ---- Module 90 ----

int TSAComm32::SetFlowRate(float flow, float fractionA, float fractionB) {
  const int f = Scaled(flow, 1000);
  const int a = Scaled(double(fractionA) * 100, 100);
  const int b = Scaled(double(fractionB) * 100, 100);
  return SendCommand(kPump, Code(ModuleCommand::SetFlowRate), {High(f), Low(f), High(a), Low(a), High(b), Low(b)}, 6);
}

int TSAComm32::SendPumpCommand30(float a, float b) {
  const int x = Scaled(double(a) * 100, 100);
  const int y = Scaled(double(b) * 100, 100);
  return SendCommand(kPump, Code(ModuleCommand::PumpCommand30), {High(x), Low(x), High(y), Low(y)}, 4);
}

int TSAComm32::StopPump() { return SendCommand(kPump, Code(ModuleCommand::StopPump), {}, 0); }

int TSAComm32::BeginGradient(int rows, int b) {
  return SendCommand(kPump, Code(ModuleCommand::BeginGradient), {Low(b + 1), Low(rows)}, 7);
}

int TSAComm32::WriteGradientRow(int row, int seconds, float a1, float a2, float a3, float a4,
                                float flow, int wordValue, int byteValue) {
  const int s1 = Scaled(a1, 100), s2 = Scaled(a2, 100), s3 = Scaled(a3, 100), s4 = Scaled(a4, 100);
  const int f = Scaled(flow, 1000);
  const std::array<std::array<uint8_t, 7>, 3> frames{{
      {High(seconds), Low(seconds), High(s1), Low(s1), High(s2), Low(s2), 0},
      {High(s3), Low(s3), High(s4), Low(s4), High(f), Low(f), 0},
      {High(wordValue), Low(wordValue), Low(byteValue), Low(row), 0, 0, 0},
  }};
  if (!port_) return LinkFailed;
  for (int i = 0; i < 3; ++i) {
    const auto send = [this, i, &frames](LinkCommands&) { return SendCommand(kPump, Code(ModuleCommand::GradientRowFirst) + i, frames[i].data(), 7); };
    if (!port_->Exchange(send, kRowWaitSeconds).Done()) return LinkFailed;
  }
  return LinkDone;
}

int TSAComm32::EndGradient(int rows) { return SendCommand(kPump, Code(ModuleCommand::EndGradient), {Low(rows)}, 7); }

// ---- Module 50 ----

int TSAComm32::StartTwoPumpRun() { return SendCommand(kTwoPump, Code(ModuleCommand::StartTwoPumpRun), {}, 0); }
