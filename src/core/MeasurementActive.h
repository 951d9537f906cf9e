#pragma once
// Whether a measurement runs, for the commands that must not change the
// sample and standards tables meanwhile.  GUI thread only.
#include <QString>

class Measurement;

// A measurement runs: the Measuring flag is set, or the sample page's Start
// or procedure is on the stack (RunDepth above 0).  Rows of the sample and
// standards tables are then neither inserted, deleted nor reordered.
bool MeasurementActive(const Measurement& measurement);
// The text a command shows when it refuses for a running measurement.
QString MeasurementActiveText();
