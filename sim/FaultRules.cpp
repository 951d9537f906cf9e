#include "FaultRules.h"

#include <cstdlib>

namespace sim {
namespace {

bool ParseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -1 || v > 1000000) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

std::string MainKey(int command) { return std::to_string(command); }

std::string AccessoryKey(int module, int command) {
  return std::to_string(module) + "/" + std::to_string(command);
}

bool FaultRules::Apply(const std::string& name, const std::string& spec, std::string* error) {
  const size_t colon = spec.find(':');
  const std::string key = spec.substr(0, colon);
  const bool hasValue = colon != std::string::npos;
  int value = -1;
  if (key.empty() || (hasValue && !ParseInt(spec.substr(colon + 1), &value))) {
    if (error) *error = "bad rule: " + name + " " + spec;
    return false;
  }
  FaultRule& r = rules_[key];
  if (name == "silent") {
    r.silent = hasValue ? value : -1;
  } else if (name == "busy" && hasValue) {
    r.busy = value;
  } else if (name == "status" && hasValue) {
    r.status = value;
  } else if (name == "delay" && hasValue) {
    r.delayMs = value;
  } else if (name == "split" && hasValue && value > 0 && value < 12) {
    r.splitAt = value;
  } else if (name == "merge") {
    r.merge = true;
  } else if (name == "garbage" && hasValue) {
    r.garbage = value;
  } else if (name == "decoy") {
    r.decoy = true;
  } else if (name == "hold" && hasValue) {
    r.holdMs = value;
  } else if (name == "corrupt") {
    r.corrupt = hasValue ? value : -1;
  } else {
    if (error) *error = "bad rule: " + name + " " + spec;
    return false;
  }
  return true;
}

FaultRule* FaultRules::Find(const std::string& key) {
  auto it = rules_.find(key);
  if (it != rules_.end()) return &it->second;
  it = rules_.find("*");
  return it != rules_.end() ? &it->second : nullptr;
}

}  // namespace sim
