#pragma once
// The lamp states of the channels (Measurement::LampStates).
#include <cstdint>

// Lamp state of each channel, the position of its element bar: 1 in use,
// 2 preheating, 3 stopped.
enum LampState : uint16_t { LampInUse = 1, LampPreheating = 2, LampStopped = 3 };
