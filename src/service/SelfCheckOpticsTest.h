#pragma once
// Module test 3, optics: lamp currents and high voltage, the optical path,
// the background light of each channel in use and the difference between
// reference and sample light.
#include "service/SelfCheckProcedure.h"

class SelfCheckOpticsTest : SelfCheckProcedure {
 public:
  explicit SelfCheckOpticsTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();
};
