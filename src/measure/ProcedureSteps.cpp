/*
 * Gives the parts of a row's measurement one shared way to check for a stop, talk to the
 * instrument, show messages and end a run. BeginRun clears the per-call state, SetRow names the
 * row, and Stopped is then asked before each step. A row that has left the lists and a failed step
 * both end in ErrorAndEnd, which sets the run state so that measuring ceases. The row is held by
 * address only, so it is looked up in the four lists before anything reads it.
 */
#include "measure/ProcedureSteps.h"

#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "measure/IProcedurePage.h"
#include "measure/ISamplePageHost.h"
#include "measure/MeasurementRun.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

// `onStopCheck` is kept as a reference, not copied, so the caller's function object must live as
// long as this one.
ProcedureSteps::ProcedureSteps(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                               IMainWindowPanels& panels, ISamplePageHost& host, IProcedurePage& page,
                               const std::function<void(const char* step)>& onStopCheck)
    : instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      panels_(panels),
      host_(host),
      page_(page),
      onStopCheck_(onStopCheck) {}

void ProcedureSteps::BeginRun() {
  rowLost_ = false;
  stopLogged_ = false;
  row_ = nullptr;
}

void ProcedureSteps::NoteCheck(const char* step) const {
  if (onStopCheck_) onStopCheck_(step);
}

// The test hook runs before the flags are read, so a stop it requests takes effect in this same
// check. Later checks of the same call still return true but log nothing more. Without a stop or a
// close, the answer depends on whether the row is still listed.
bool ProcedureSteps::Stopped(const char* step) {
  NoteCheck(step);
  const bool exiting = session_.ExitRequested.load();
  if (measurement_.StopRequested.load() != 0 || exiting) {
    if (!stopLogged_)
      qCDebug(lcMeasure).noquote() << "run stopped at" << step << "of" << MeasurementRun::RowForLog(measurement_, ListedRow())
                                    << (exiting ? "(the program closes)" : "(Stop)");
    stopLogged_ = true;
    return true;
  }
  return RowGone();
}

const SAMPLE_PARAMS* ProcedureSteps::ListedRow() const {
  if (!row_) return nullptr;
  for (const TSampleList* list :
       {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList, &measurement_.UnkList})
    if (list && list->IndexOf(row_) >= 0) return row_;
  return nullptr;
}

// Once a row is lost the answer stays true until BeginRun, although `row_` is null by then.
// Between rows, with nothing set, it is false.
bool ProcedureSteps::RowGone() {
  if (rowLost_) return true;
  if (!row_) return false;
  for (const TSampleList* list :
       {&measurement_.StdBlankList, &measurement_.StdList, &measurement_.UnkBlankList, &measurement_.UnkList})
    if (list && list->IndexOf(row_) >= 0) return false;
  // Only the address is compared: the row itself is never read again, and
  // the page forgets it too.
  if (measurement_.Run.CurrentSample == row_) measurement_.Run.CurrentSample = nullptr;
  if (measurement_.Run.LastSample == row_) measurement_.Run.LastSample = nullptr;
  // Set before the message box, so a check made while the box is open returns at the top and shows
  // no second message.
  rowLost_ = true;
  row_ = nullptr;
  RunLog(QStringLiteral("return row removed during the measurement"));
  if (!session_.ExitRequested.load()) ErrorBox(Text(kRowRemoved), MB_ICONSTOP);
  ErrorAndEnd("the row being measured was removed from the table");
  return true;
}

TVtComm32& ProcedureSteps::Link() const { return instrument_.Link(); }

void ProcedureSteps::ValveToWaste() {
  Link().Exchange([](LinkCommands& c) { return c.SwitchValve(9, 1); }, {.seconds = 3});
}

// The pause follows only a stop command that succeeded; after a failure the message is shown and
// the call returns at once.
void ProcedureSteps::SendStopCommand() {
  if (instrument_.Link().StopAll() != 0) {
    ShowMessageByCode(kMsgWrongCommand);
    return;
  }
  Clock::PauseWithoutInput(100);
}

void ProcedureSteps::PairMessage(int stopCode, int errorCode) {
  if (session_.ExitRequested.load()) return;
  ShowMessageByCode(measurement_.Run.StopPressed ? stopCode : errorCode);
}

// The seconds are widened to 64 bits before the multiplication, so a long delay cannot overflow: 5
// becomes 5000 ticks after now. DelayWhile may return early when the run ends, and the loop then
// comes round to the stop branch. With a delay of 0 the loop is never entered and the answer is
// true.
bool ProcedureSteps::WaitManualDelay() {
  const int64_t end = Clock::TickCount() + int64_t(method_.MeasureParams.ManualDelayTime) * 1000;
  while (Clock::TickCount() < end) {
    if (measurement_.Measuring.load() == 0 || session_.ExitRequested.load()) {
      SendStopCommand();
      measurement_.Live().EndReading();
      RestoreCursor();
      // While the program closes, the stop command is still sent but no message is shown that
      // would wait for an answer.
      if (!session_.ExitRequested.load()) ShowMessageByCode(kMsgStopDuringManualStep);
      return false;
    }
    // Until the end, or at once when the run is stopped or the program closes.
    Clock::DelayWhile(end - Clock::TickCount(), [this] {
      return measurement_.Measuring.load() != 0 && !session_.ExitRequested.load();
    });
  }
  return true;
}

void ProcedureSteps::ShowWindowText(const QString& text) { page_.ShowBusyText(text); }

void ProcedureSteps::ShowBusyWindow() { page_.ShowBusyWindow(); }

void ProcedureSteps::CloseBusyWindow() { page_.HideBusyWindow(); }

void ProcedureSteps::Busy(const QString& text) { panels_.ShowBusy(text); }

void ProcedureSteps::RunLog(const QString& line) { host_.RunLog(line); }

void ProcedureSteps::RestoreCursor() { page_.RestoreCursor(); }

void ProcedureSteps::ErrorBox(const QString& text, unsigned icon) {
  PresentMessage(text, Text(kErrorCaption), MB_OK | icon);
}

// The row is named through ListedRow, so one that was removed is logged as no row instead of being
// read.
void ProcedureSteps::ErrorAndEnd(const char* why, const char* detail) {
  qCDebug(lcMeasure).noquote().nospace() << "run aborted (" << MeasurementRun::RowForLog(measurement_, ListedRow())
                                          << " not stored): " << why << (detail ? " (" : "") << (detail ? detail : "")
                                          << (detail ? ")" : "");
  // A failed step ends the run: the Start loop must not try the row again
  // and again, and Start must be usable again.
  measurement_.Run.StopRequest = 1;
  measurement_.StopMeasuring();
  measurement_.Live().EndReading();
  measurement_.Live().StopCapture(CaptureList::Reading);
  // The tool bar comes back when the run has unwound (MeasureSample, Start).
  RestoreCursor();
}
