#pragma once
// The program's method as one MethodBody, and the pieces of installing one
// that method and data files share.
#include <cstdint>

#include "core/MethodBodyCodec.h"

class Measurement;
class Method;

// The method body of the program's current state.
MethodBody CurrentMethodBody(Method& method, Measurement& measurement);

// Stores a channel block into ChannelParams.  ChannelConfig and Element are
// read (and Element written) by worker threads while the GUI thread replaces
// the method: those members go through atomic references.
void StoreChannelParams(Method& method, const CHANNEL_PARAMS& from);
CHANNEL_PARAMS LoadChannelParams(Method& method);

// ConcList from StdList: one row per standard with its rack, disk and cup and
// its concentrations.
void RebuildConcList(Measurement& measurement);
