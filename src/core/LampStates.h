#pragma once
// Lamp state of each channel and the mask of the channels in use, read by
// the setup page, the sample page and the main window.
#include <cstdint>

// Lamp state of each channel, the position of its element bar: 1 in use,
// 2 preheating, 3 stopped.
enum LampState : uint16_t { LampInUse = 1, LampPreheating = 2, LampStopped = 3 };
extern uint16_t LampStates[3];
// Channels whose lamp is in use: bit 0 A, bit 1 B, bit 2 C.  0 means no lamp
// is in use.
extern int32_t LampChannelMask;
