/*
 * Defines the interference test's shared atomics, both zero at start.
 */
#include "core/InterferenceTest.h"

std::atomic<int32_t> InterferenceLightOffMask{0};
std::atomic<uint8_t> InterferenceTestMode{0};
