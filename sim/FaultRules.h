#pragma once
// What the simulator does wrong on purpose, per command.
//
// A rule is keyed by the command it applies to: "38" for main-unit command
// 38, "40/29" for accessory module 40 command 29, "*" for every command;
// "34.2" for main-unit command 34 with first data byte 2 (before "34"),
// "8.2.0" for command 8 with data bytes 2 and 0 (before "8.2"); "40/3.3"
// for accessory module 40 command 3 with first data byte 3 (before "40/3").
// Specs (command line "--NAME=SPEC", control line "NAME SPEC"):
//   silent  KEY[:N]   no reply (N times, or always)
//   busy    KEY:N     answer status 1 N times, then normally
//   status  KEY:V     answer with status V
//   delay   KEY:MS    answer MS program milliseconds late
//   split   KEY:N     send the first N bytes, the rest 10 ms later
//   merge   KEY       send a data-stream frame and the reply in one write
//   garbage KEY:N     send N garbage bytes (never 0xFF) before the reply
//   decoy   KEY       send 0xFF 0x02 before the reply
//   corrupt KEY[:N]   wrong checksum (N times, or always)
//   hold    KEY:MS    once the next reply is out, the simulator is held up
//                     for MS milliseconds of wall time (reads nothing, sends
//                     nothing), as a loaded machine holds a process up; once
#include <map>
#include <string>

namespace sim {

struct FaultRule {
  int silent = 0;      // replies to drop; -1 = all
  int busy = 0;        // busy answers still to give
  int status = -1;     // forced status; -1 = none
  int delayMs = 0;
  int splitAt = 0;     // 0 = whole
  bool merge = false;
  int garbage = 0;
  bool decoy = false;
  int corrupt = 0;     // -1 = all
  int holdMs = 0;      // wall milliseconds held up after the reply
};

class FaultRules {
 public:
  // Applies one rule spec; false (and `error` filled) when it is malformed.
  bool Apply(const std::string& name, const std::string& spec, std::string* error);
  void Clear() { rules_.clear(); }
  // The rule for `key`, falling back to "*"; nullptr when none.
  FaultRule* Find(const std::string& key);

 private:
  std::map<std::string, FaultRule> rules_;
};

// "38" for a main-unit command, "40/29" for an accessory command.
std::string MainKey(int command);
std::string AccessoryKey(int module, int command);

}  // namespace sim
