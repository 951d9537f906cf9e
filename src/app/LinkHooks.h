#pragma once
// The instrument's part of the workstation's start-up and shutdown: the line
// settings, the receive thread and their teardown, for the one Instrument
// the program made.
#include "core/WorkstationLifecycle.h"

class Instrument;
class Measurement;
class Method;

WorkstationLinkHooks MakeLinkHooks(Instrument& instrument, Method& method, Measurement& measurement);
