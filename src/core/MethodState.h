#pragma once
// The program's method as one MethodBody, and the pieces of installing one
// that method and data files share.
#include <cstdint>

#include "core/MethodBodyCodec.h"

class Measurement;
class Method;

// The method body of the program's current state.
MethodBody CurrentMethodBody(Method& method, Measurement& measurement);

// ConcList from StdList: one row per standard with its rack, disk and cup and
// its concentrations.
void RebuildConcList(Measurement& measurement);
