#pragma once
// The module tests of the wizard's page 3 without their widgets: each
// ticked test once, in the order of the list, a Stop ending the running
// test and skipping the ones after it, a lost link ending the running test
// and marking the ones after it; then the panes of the items that were not
// measured say "stopped", "not tested" or "not tested (link lost)".
#include "service/SelfCheckProcedure.h"

class SelfCheckModuleTests : SelfCheckProcedure {
 public:
  static constexpr int TestCount = 6;
  explicit SelfCheckModuleTests(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();

 private:
  void RunTest(int test);
  // The failure verdicts still unconfirmed at the end stand only when the
  // instrument answers.
  void ConfirmFailures();
  void ShowUnmeasured();
};
