#pragma once
// The reference-beam check of the double-beam measurement.
#include <functional>

class Instrument;
class Measurement;

// Adjusts the reference light of channel 1, 2 or 3; any fault of the
// adjustment shows "Reference beam failed." (the faults are not told apart).
// Once `stop` says true no further move is begun (the main window's Stop
// cuts the move under way) and nothing is shown; the Stop stays live
// meanwhile.
void CheckReferenceBeam(Instrument& instrument, Measurement& measurement, int channel,
                        const std::function<bool()>& stop = {});
