#pragma once
// Module test 5, gas path: bottle pressure, liquid levels, stirrer, and
// four valve tests that compare the bottle pressure with valves switched on
// and off.
#include <set>

#include "service/SelfCheckProcedure.h"

class SelfCheckGasPathTest : SelfCheckProcedure {
 public:
  explicit SelfCheckGasPathTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();

 private:
  void Steps();
  // The valves switched to `state` one after the other; true when every
  // one was confirmed.
  bool SwitchValves(std::initializer_list<int> valves, int state);
  // After a stop: every valve this test asked to open and has not closed
  // since is switched off.
  void CloseOpened();
  // One phase over `pane`: `started` says the valves were switched
  // (false: no steps run and the pane stays hidden unless `always`), then
  // `steps` progress steps of `stepPercent` each (Esc ends them), then the
  // bottle pressure is read into `pressure` and shown in the pane.  True
  // when the pressure was read.
  bool GasPhase(SelfCheckPane pane, bool started, bool always, int steps, int stepPercent, double* pressure);

  // The valves asked to open and not confirmed closed since.
  std::set<int> opened_;
};
