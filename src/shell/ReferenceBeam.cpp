#include "shell/ReferenceBeam.h"

#include <QString>

#include "foundation/MessageTable.h"
#include "link/InstrumentConnect.h"

namespace {
constexpr char _MessageTransfer5[] = "Reference beam failed.";
}

void CheckReferenceBeam(Instrument& instrument, int channel) {
  if (AutoAdjustReferenceLight(instrument, channel) != 0) ShowError(QString::fromLatin1(_MessageTransfer5));
}
