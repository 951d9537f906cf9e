#pragma once
// The objects a core class works on during one operation: those it was made
// with, or, for a class made through its old constructor (without them),
// views over the program-wide values made for that operation.  Goes with
// the old constructors.
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"

class StateInUse {
 public:
  StateInUse(Method* method, Measurement* measurement)
      : method(method ? *method : oldMethod_.emplace(Method::OldNames{})),
        measurement(measurement ? *measurement : oldMeasurement_.emplace(Measurement::OldNames{})) {}
  StateInUse(const StateInUse&) = delete;
  StateInUse& operator=(const StateInUse&) = delete;

 private:
  std::optional<Method> oldMethod_;
  std::optional<Measurement> oldMeasurement_;

 public:
  Method& method;
  Measurement& measurement;
};
