/*
 * Keeps the registered page pointer, not owned and null at first, and combines it with the
 * Measuring flag to tell whether a run is active.
 */
#include "core/ISamplePage.h"

#include "core/Measurement.h"

namespace {
ISamplePage*& Registered() {
  static ISamplePage* page = nullptr;
  return page;
}
}  // namespace

ISamplePage* SamplePage() { return Registered(); }

void SetSamplePage(ISamplePage* page) { Registered() = page; }

bool MeasurementActive(Measurement& measurement) {
  const ISamplePage* page = SamplePage();
  // Without a page the flag alone decides.
  return measurement.Measuring.load() != 0 || (page && page->RunOnStack());
}

QString MeasurementActiveText() {
  return QStringLiteral("A measurement is running: the sample and standards tables cannot be changed now. "
                        "Stop the measurement first.");
}
