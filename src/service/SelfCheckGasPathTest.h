#pragma once
// Module test 5, gas path: bottle pressure, liquid levels, stirrer, and
// four valve tests that compare the bottle pressure with valves switched on
// and off.
#include "service/SelfCheckProcedure.h"

class SelfCheckGasPathTest : SelfCheckProcedure {
 public:
  explicit SelfCheckGasPathTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();

 private:
  // The valves switched to `state` one after the other; true when every
  // one was confirmed.
  bool SwitchValves(std::initializer_list<int> valves, int state);
  // One phase over `pane`: `started` says the valves were switched
  // (false: no steps run and the pane stays hidden unless `always`), then
  // `steps` progress steps of `stepPercent` each (Esc ends them), then the
  // bottle pressure is read into `pressure` and shown in the pane.
  void GasPhase(SelfCheckPane pane, bool started, bool always, int steps, int stepPercent, double* pressure);
};
