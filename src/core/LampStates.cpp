/*
 * Starts all three channels as in use, with an empty mask.
 */
#include "core/LampStates.h"

uint16_t LampStates[3] = {LampInUse, LampInUse, LampInUse};
int32_t LampChannelMask = 0;
