/*
 * Answers whether a run is in progress from two values of the measurement, and supplies the
 * refusal text.
 */
#include "core/MeasurementActive.h"

#include "core/Measurement.h"

bool MeasurementActive(const Measurement& measurement) {
  // StopMeasuring zeroes the flag while the procedure may still be on the stack; RunDepth keeps
  // the answer true.
  return measurement.Measuring.load() != 0 || measurement.RunDepth > 0;
}

QString MeasurementActiveText() {
  return QStringLiteral("A measurement is running: the sample and standards tables cannot be changed now. "
                        "Stop the measurement first.");
}
