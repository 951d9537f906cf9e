/*
 * Runs the reference-light adjustment for one channel and reduces its result to one error message
 * or silence.
 */
#include "shell/ReferenceBeam.h"

#include <QString>

#include "core/Measurement.h"
#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"

namespace {
constexpr char _MessageTransfer5[] = "Reference beam failed.";
}

void CheckReferenceBeam(Instrument& instrument, Measurement& measurement, int channel,
                        const std::function<bool()>& stop) {
  const int result = AutoAdjustReferenceLight(instrument, measurement, channel, stop, nullptr, false);
  // An empty stop cannot be called, so it is tested first.
  if (result != 0 && !(stop && stop())) ShowError(QString::fromLatin1(_MessageTransfer5));
}
