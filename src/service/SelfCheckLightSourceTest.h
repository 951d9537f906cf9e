#pragma once
// Module test 1, light source: the lamp information of the channels in
// use, the lamp-current steps 20..60 mA read back, and the lamps switched
// off and on again.  A value judged or shown came after its step's command.
#include "service/SelfCheckProcedure.h"

class SelfCheckLightSourceTest : SelfCheckProcedure {
 public:
  explicit SelfCheckLightSourceTest(SelfCheckContext& context) : SelfCheckProcedure(context) {}
  void Run();
  // Reads the lamp information items of channel 1..3; 0 when every wait
  // succeeded or exactly six of the seven failed, -1 when Stop ended it,
  // else the number of failed waits.  `answered`: how many of the seven
  // were confirmed.
  int ReadAllLampItems(int channel, int* answered = nullptr);

 private:
  // Current step `k`: the read-backs that came since `asked` into its
  // sample and its row of the table.
  void ReadStep(int k, const ReadingMoment& asked);
};
