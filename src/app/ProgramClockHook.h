#pragma once
// QELTO_PROGRAM_CLOCK=<socket> (test hook, never set in normal use): the
// program runs at time scale 1 and its program time also skips, as in the
// tests' program clock (foundation/Clock.h, manual mode): whenever every thread
// that waits on the clock waits and no reply wait is open, a clock wait of
// the GUI thread moves on to the nearest deadline.  An hour of instrument
// waits passes in seconds while the replies keep their full wait.
//
// Each skip is told to the simulator listening at <socket> (qelto-sim
// --clock=<socket>): "advance MS", then "readback"; the program goes on once
// the read-backs of the new moment have arrived, so what it reads after a
// skip is what the instrument reports at that moment.
class Instrument;

// Nothing when the variable is unset; false when it is set and the socket
// cannot be reached (the program must not run on the real clock instead).
bool StartProgramClockFromEnvironment(Instrument& instrument);
