// Replies of the speciation accessory (address 40).
#include "CommandTable.h"

namespace sim {

void RegisterAccessoryCommands(CommandTable& table) {
  // Link test of module 40: a plain acknowledgement.
  table.AddAccessory(40, 29, [](SimState&, const Frame&, Reply&) {});
}

}  // namespace sim
