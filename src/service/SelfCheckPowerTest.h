#pragma once
// Module test 0, power: the analog and digital supply voltages read 30
// times a second apart, drawn as they come.
#include "service/SelfCheckProcedure.h"

class SelfCheckPowerTest : SelfCheckProcedure {
 public:
  explicit SelfCheckPowerTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();
};
