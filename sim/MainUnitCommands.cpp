// Replies of the spectrometer's main unit (address 1).
#include "CommandTable.h"

namespace sim {

void RegisterMainUnitCommands(CommandTable& table) {
  // Link check: byte 5 injector sensors present, byte 6 auxiliary power on.
  table.AddMain(38, [](SimState& s, const Frame&, Reply& r) {
    r.frame[5] = s.injectorSensorsPresent ? 1 : 0;
    r.frame[6] = s.auxiliaryPowerOn ? 1 : 0;
  });
}

}  // namespace sim
