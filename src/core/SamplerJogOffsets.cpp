/*
 * Defines the two program-wide jog counters, both starting at zero.
 */
#include "core/SamplerJogOffsets.h"

int32_t JogOffsetX = 0;
int32_t JogOffsetY = 0;
