#pragma once
// How the standards table asks the Set Tube dialog for a vial position.
//
// The table asks through this one function so that tests can answer it and
// so that the table does not depend on how the dialog is built.  The answer
// carries what the dialog leaves in its memory when it is confirmed: the start-position flag and the position entered.
#include <functional>

struct SampleEntryMemory;

struct SetTubeAnswer {
  bool Confirmed = false;  // OK with valid fields
  bool StartMode = true;   // 1 consecutive positions from a start, 0 one fixed position
  int Position = 0;        // the position entered
};

// The dialog's modes the standards table uses.
enum SetTubeMode : int {
  SetTubePositionMode = 2,     // start or fixed position
  SetTubeOnePositionMode = 3,  // one position, captioned "Position"
};

// Opens the Set Tube dialog over `entry` in `mode` with `positionLimit` as
// the upper limit of its position fields and returns its answer.
SetTubeAnswer AskSetTube(SampleEntryMemory& entry, int mode, int positionLimit);

// Replaces the dialog (tests): the function gets the mode and the limit and
// returns the answer.  An empty function restores the dialog.
void SetSetTubeAsker(std::function<SetTubeAnswer(int mode, int positionLimit)> asker);

// After a run of consecutive positions the dialog's stored position moves on
// to `position`, so the next start-position dialog opens there.
void AdvanceSetTubePosition(SampleEntryMemory& entry, int position);
