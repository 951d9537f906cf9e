#pragma once
// Replies of the simulated instrument, one handler per command.
//
// A main-unit handler gets the received frame and a reply already laid out
// as "FF 01 <command> 00" with zero data; it fills the status (byte 3) and
// the data (bytes 4-10) or clears `send`.  An accessory handler gets
// "FF 28 <module> <command> 00" with zero data (status in byte 4, data from
// byte 5).  Commands without a handler are answered with status 0 and zero
// data.  The checksum is added afterwards.
#include <functional>
#include <map>

#include "SimFrame.h"
#include "SimState.h"

namespace sim {

struct Reply {
  Frame frame{};
  bool send = true;
};

using Handler = std::function<void(SimState&, const Frame& request, Reply& reply)>;

class CommandTable {
 public:
  void AddMain(int command, Handler h) { main_[command & 0xFF] = std::move(h); }
  void AddAccessory(int module, int command, Handler h) {
    accessory_[((module & 0xFF) << 8) | (command & 0xFF)] = std::move(h);
  }
  const Handler* Main(int command) const {
    auto it = main_.find(command & 0xFF);
    return it == main_.end() ? nullptr : &it->second;
  }
  const Handler* Accessory(int module, int command) const {
    auto it = accessory_.find(((module & 0xFF) << 8) | (command & 0xFF));
    return it == accessory_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int, Handler> main_;
  std::map<int, Handler> accessory_;
};

// Fill the table (MainUnitCommands.cpp, AccessoryCommands.cpp).
void RegisterMainUnitCommands(CommandTable& table);
void RegisterAccessoryCommands(CommandTable& table);
// The auto sampler's arm: jogs, zero reset and stored corrections
// (SamplerArm.cpp); registered after the main unit's commands.
void RegisterSamplerArmCommands(CommandTable& table);

}  // namespace sim
