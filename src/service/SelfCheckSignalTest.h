#pragma once
// Module test 4, signal processing: the negative high voltage against its
// read-back, the DAC/ADC check, the measurement settings and the
// fluorescence at each furnace height.  Every value judged or printed came
// after the command of its step.
#include "service/SelfCheckProcedure.h"

class SelfCheckSignalTest : SelfCheckProcedure {
 public:
  explicit SelfCheckSignalTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();

 private:
  void Steps();
  // The sample light was asked for (the command went out).
  bool sampleLightAsked_ = false;
};
