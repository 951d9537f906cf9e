/*
 * Gets a vial position either from an installed asker function or from the modal dialog.
 * AskSetTube chooses between them on each call, so installing or removing an asker takes effect at
 * the next question.
 */
#include "setup/SetTubeQuestion.h"

#include <QSpinBox>

#include "stationwidgets/SampleEntryMemory.h"
#include "stationwidgets/TSetCupForm.h"

namespace {

// Returned by reference so that SetSetTubeAsker can assign to the same object AskSetTube reads.
std::function<SetTubeAnswer(int, int)>& Asker() {
  static std::function<SetTubeAnswer(int, int)> asker;
  return asker;
}

// The Set Tube dialog, run modally; its position fields stop at the tray's
// tube count.  Closed without OK, the answer is "cancelled".
SetTubeAnswer ShowSetTubeDialog(SampleEntryMemory& entry, int mode, int positionLimit) {
  TSetCupForm form(entry);
  // A limit of 0 or less becomes 1, so the fields keep at least one position to offer.
  const int limit = positionLimit > 0 ? positionLimit : 1;
  form.StartPosEdit->setMaximum(limit);
  form.FixedPosEdit->setMaximum(limit);
  const int result = form.ShowForMode(mode);
  SetTubeAnswer answer;
  answer.Confirmed = result == QDialog::Accepted || form.Confirmed;
  // Leaves the default answer, with position 0, so callers must test Confirmed first.
  if (!answer.Confirmed) return answer;
  answer.StartMode = entry.CupStartMode != 0;
  answer.Position = entry.CupPosition;
  return answer;
}

}  // namespace

SetTubeAnswer AskSetTube(SampleEntryMemory& entry, int mode, int positionLimit) {
  if (Asker()) return Asker()(mode, positionLimit);
  return ShowSetTubeDialog(entry, mode, positionLimit);
}

void SetSetTubeAsker(std::function<SetTubeAnswer(int, int)> asker) { Asker() = std::move(asker); }

void AdvanceSetTubePosition(SampleEntryMemory& entry, int position) { entry.CupPosition = position; }
