#include "setup/SetTubeQuestion.h"

#include <QSpinBox>

#include "core/Measurement.h"
#include "stationwidgets/TSetCupForm.h"

namespace {

std::function<SetTubeAnswer(int, int)>& Asker() {
  static std::function<SetTubeAnswer(int, int)> asker;
  return asker;
}

// The Set Tube dialog, run modally; its position fields stop at the tray's
// tube count.  Closed without OK, the answer is "cancelled".
SetTubeAnswer ShowSetTubeDialog(Measurement& measurement, int mode, int positionLimit) {
  TSetCupForm form(measurement);
  const int limit = positionLimit > 0 ? positionLimit : 1;
  form.StartPosEdit->setMaximum(limit);
  form.FixedPosEdit->setMaximum(limit);
  const int result = form.ShowForMode(mode);
  SetTubeAnswer answer;
  answer.Confirmed = result == QDialog::Accepted || form.Confirmed;
  if (!answer.Confirmed) return answer;
  answer.StartMode = measurement.CupStartMode != 0;
  answer.Position = measurement.CupPosition;
  return answer;
}

}  // namespace

SetTubeAnswer AskSetTube(Measurement& measurement, int mode, int positionLimit) {
  if (Asker()) return Asker()(mode, positionLimit);
  return ShowSetTubeDialog(measurement, mode, positionLimit);
}

void SetSetTubeAsker(std::function<SetTubeAnswer(int, int)> asker) { Asker() = std::move(asker); }

void AdvanceSetTubePosition(Measurement& measurement, int position) { measurement.CupPosition = position; }
