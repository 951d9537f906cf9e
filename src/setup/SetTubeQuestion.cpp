#include "setup/SetTubeQuestion.h"

namespace {

std::function<SetTubeAnswer(int, int)>& Asker() {
  static std::function<SetTubeAnswer(int, int)> asker;
  return asker;
}

// The Set Tube dialog itself is not part of the program yet: until it is,
// the question is answered as cancelled, so the commands that need a
// position change nothing.
SetTubeAnswer ShowSetTubeDialog(int /*mode*/, int /*positionLimit*/) { return {}; }

}  // namespace

SetTubeAnswer AskSetTube(int mode, int positionLimit) {
  if (Asker()) return Asker()(mode, positionLimit);
  return ShowSetTubeDialog(mode, positionLimit);
}

void SetSetTubeAsker(std::function<SetTubeAnswer(int, int)> asker) { Asker() = std::move(asker); }

void AdvanceSetTubePosition(int /*position*/) {}
