/*
 * Turns each accessory command into an eleven-byte frame and hands it to the link. The senders
 * choose module, command code and data bytes; the initializer-list overload copies these into a
 * seven-byte buffer, and the pointer overload adds the addresses and writes. Nothing is kept
 * between calls, and the link's result code is returned unchanged.
 */
#include "link/AccessoryCommands.h"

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

}  // namespace

int AccessoryCommands::SendCommand(int module, int command, const uint8_t* data, int len) {
  std::array<uint8_t, 11> bytes{};
  bytes[0] = kAccessoryAddress;
  bytes[1] = kWorkstationAddress;
  bytes[2] = Low(module);
  bytes[3] = Low(command);
  // Data starts after the four header bytes, which leaves room for seven; a larger len is cut, and
  // a null pointer or zero len leaves the zeros in place.
  if (len > 0 && data) std::copy_n(data, std::min(len, 7), bytes.begin() + 4);
  // The reply is matched by its module and its command echo; the link records
  // both once the exchange is this thread's.
  return link_.WriteExchangeFrame(bytes, module, command);
}

int AccessoryCommands::SendCommand(int module, int command, std::initializer_list<uint8_t> data, int len) {
  // The zeroed buffer lets len exceed the number of values listed: BeginGradient lists two and
  // passes 7, so d2 to d6 go out as 0.
  std::array<uint8_t, 7> buffer{};
  std::copy_n(data.begin(), std::min<size_t>(data.size(), buffer.size()), buffer.begin());
  return SendCommand(module, command, buffer.data(), len);
}

// ---- Module 40 ----

int AccessoryCommands::SetValve(int valve, int state) {
  return SendCommand(kBoard, Code(BoardCommand::SetValve), {Low(valve), Low(state)}, 2);
}
int AccessoryCommands::PeltierOn() { return SendCommand(kBoard, Code(BoardCommand::Peltier), {1}, 1); }
int AccessoryCommands::PeltierOff() { return SendCommand(kBoard, Code(BoardCommand::Peltier), {0}, 1); }
int AccessoryCommands::SetAutoStart(int value) { return SendCommand(kBoard, Code(BoardCommand::SetAutoStart), {Low(value)}, 1); }
int AccessoryCommands::StirOn() { return SendCommand(kBoard, Code(BoardCommand::Stir), {1}, 1); }
int AccessoryCommands::StirOff() { return SendCommand(kBoard, Code(BoardCommand::Stir), {0}, 1); }
int AccessoryCommands::UVLampOn() { return SendCommand(kBoard, Code(BoardCommand::UVLamp), {1}, 1); }
int AccessoryCommands::UVLampOff() { return SendCommand(kBoard, Code(BoardCommand::UVLamp), {0}, 1); }
int AccessoryCommands::CheckLink() { return SendCommand(kBoard, Code(BoardCommand::CheckLink), {}, 0); }

// ---- Module 90 ----

int AccessoryCommands::SetFlowRate(float flow, float fractionA, float fractionB) {
  // Each value travels as two bytes, high byte first: a flow of 1.5 becomes 1500, sent as 5 and
  // 220, and a fraction of 0.5 becomes 5000, sent as 19 and 136.
  const int f = Scaled(flow, 1000);
  const int a = Scaled(double(fractionA) * 100, 100);
  const int b = Scaled(double(fractionB) * 100, 100);
  return SendCommand(kPump, Code(ModuleCommand::SetFlowRate), {High(f), Low(f), High(a), Low(a), High(b), Low(b)}, 6);
}

int AccessoryCommands::SendPumpCommand30(float a, float b) {
  const int x = Scaled(double(a) * 100, 100);
  const int y = Scaled(double(b) * 100, 100);
  return SendCommand(kPump, Code(ModuleCommand::PumpCommand30), {High(x), Low(x), High(y), Low(y)}, 4);
}

int AccessoryCommands::StopPump() { return SendCommand(kPump, Code(ModuleCommand::StopPump), {}, 0); }

int AccessoryCommands::BeginGradient(int rows, int b) {
  // The first byte is b plus one, ahead of the row count: rows 5 with b 0 sends 1, then 5.
  return SendCommand(kPump, Code(ModuleCommand::BeginGradient), {Low(b + 1), Low(rows)}, 7);
}

int AccessoryCommands::EndGradient(int rows) { return SendCommand(kPump, Code(ModuleCommand::EndGradient), {Low(rows)}, 7); }

// ---- Module 50 ----

int AccessoryCommands::StartTwoPumpRun() { return SendCommand(kTwoPump, Code(ModuleCommand::StartTwoPumpRun), {}, 0); }
