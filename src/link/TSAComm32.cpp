/*
 * Sends one gradient row to the accessory as three frames, each its own exchange that must succeed
 * before the next is sent.
 */
#include "link/TSAComm32.h"

#include <array>

#include "link/CommandCodes.h"
#include "link/LineValues.h"
#include "link/TVtComm32.h"

using LineValues::High;
using LineValues::Low;
using LineValues::Scaled;

namespace {

constexpr int kPump = Code(AccessoryModule::Pump);
constexpr int kRowWaitSeconds = 3;

}  // namespace

TSAComm32::TSAComm32(TVtComm32* port) : port_(port) {}

int TSAComm32::WriteGradientRow(int row, int seconds, float a1, float a2, float a3, float a4,
                                float flow, int wordValue, int byteValue) {
  const int s1 = Scaled(a1, 100), s2 = Scaled(a2, 100), s3 = Scaled(a3, 100), s4 = Scaled(a4, 100);
  const int f = Scaled(flow, 1000);
  // The row number travels only in the last frame; it and byteValue get one byte each, so they
  // must fit 0 to 255.
  const std::array<std::array<uint8_t, 7>, 3> frames{{
      {High(seconds), Low(seconds), High(s1), Low(s1), High(s2), Low(s2), 0},
      {High(s3), Low(s3), High(s4), Low(s4), High(f), Low(f), 0},
      {High(wordValue), Low(wordValue), Low(byteValue), Low(row), 0, 0, 0},
  }};
  if (!port_) return LinkFailed;
  for (int i = 0; i < 3; ++i) {
    const auto send = [i, &frames](LinkCommands& c) {
      return c.Accessory().SendCommand(kPump, Code(ModuleCommand::GradientRowFirst) + i, frames[i].data(), 7);
    };
    // The link is released between exchanges, so another thread's command may fall between two
    // frames; on failure, frames already sent are not undone.
    if (!port_->Exchange(send, {.seconds = kRowWaitSeconds}).Done()) return LinkFailed;
  }
  return LinkDone;
}

