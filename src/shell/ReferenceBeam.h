#pragma once
// The reference-beam check of the double-beam measurement.

class Instrument;
class Measurement;

// Adjusts the reference light of channel 1, 2 or 3; any fault of the
// adjustment shows "Reference beam failed." (the faults are not told apart).
void CheckReferenceBeam(Instrument& instrument, Measurement& measurement, int channel);
