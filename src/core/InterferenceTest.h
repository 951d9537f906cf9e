#pragma once
// State of the channel-interference test, read by the measurement and set by
// the service tool window.
#include <atomic>
#include <cstdint>

// Channels whose light is off for the interference test: bit 0 A, bit 1 B,
// bit 2 C.
extern std::atomic<int32_t> InterferenceLightOffMask;
// 1 while the interference tool window is shown; the measurement reads it.
extern std::atomic<uint8_t> InterferenceTestMode;
