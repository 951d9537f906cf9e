#include "shell/ReferenceBeam.h"

#include <QString>

#include "core/Measurement.h"
#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"

namespace {
constexpr char _MessageTransfer5[] = "Reference beam failed.";
}

void CheckReferenceBeam(Instrument& instrument, Measurement& measurement, int channel) {
  if (AutoAdjustReferenceLight(instrument, measurement, channel) != 0) ShowError(QString::fromLatin1(_MessageTransfer5));
}
