#pragma once
// The auto sampler's position correction collected by the sampler
// adjustment tool: the net number of jog steps left/right (X) and
// front/back (Y) since the last zero reset, washing-slot centring or
// successful save.  Program-wide, so it survives closing and reopening the
// tool.  GUI thread only.
#include <cstdint>

extern int32_t JogOffsetX;  // + right, - left
extern int32_t JogOffsetY;  // + back, - front
