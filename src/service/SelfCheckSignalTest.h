#pragma once
// Module test 4, signal processing: the negative high voltage against its
// read-back, the DAC/ADC check, the measurement settings and the
// fluorescence at each furnace height.
#include "service/SelfCheckProcedure.h"

class SelfCheckSignalTest : SelfCheckProcedure {
 public:
  explicit SelfCheckSignalTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();
};
