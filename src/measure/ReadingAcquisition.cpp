/*
 * Takes one reading through its cycle on the instrument, each step keeping its caller waiting
 * until the instrument answers, a time limit passes or the run stops. PushAndDelay takes the link
 * and fixes the tick at which the delay ends, Collect reads the points from that tick on, and
 * EndPush waits for the push's reply and lets the link go, so the three need this order and the
 * same hold. Some failures end the row, while others are only reported and let the rest of the
 * cycle run.
 */
#include "measure/ReadingAcquisition.h"

#include <algorithm>
#include <cmath>

#include "core/IMainWindowPanels.h"
#include "core/LiveRing.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Clock.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "measure/IProcedurePage.h"
#include "measure/MeasurementRun.h"
#include "measure/ProcedureSteps.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

int64_t ReadingAcquisition::SilenceLimitMs() const {
  // A negative ReadTime counts as 0, so the limit is at least the 10 s margin. A ReadTime of 3
  // gives (3 + 10) * 1000 = 13000 ms.
  return int64_t((std::max(0.0, double(steps_.GetMethod().MeasureParams.ReadTime)) + kAcquisitionMarginSeconds) *
                 1000.0);
}

bool ReadingAcquisition::WaitDelayTime(int64_t pushedAt) {
  Measurement& measurement = steps_.GetMeasurement();
  const Session& session = steps_.GetSession();
  // Fractions of a second are dropped and a negative delay counts as 0: with pushedAt at 5000 and
  // a DelayTime of 2.7 the delay ends at tick 7000.
  const double whole = std::floor(std::max(0.0, steps_.GetMethod().MeasureParams.DelayTime));
  const int64_t end = (pushedAt >= 0 ? pushedAt : Clock::TickCount()) + int64_t(whole) * 1000;
  delayEnd_ = end;
  // Set before the wait begins, so the restart point does not depend on when this thread wakes up.
  // A stop during the wait sets it back to -1, as Collect does after the acquisition.
  measurement.Live().RestartShapingAt(end);
  // The clock is read again after each wait because DelayWhile also comes back when the run is
  // stopped; the next pass then takes the stop branch. When the end has already passed, the loop
  // is skipped and the reading is shown at once.
  while (Clock::TickCount() < end) {
    if (measurement.Measuring.load() == 0 || session.ExitRequested.load()) {
      measurement.Live().RestartShapingAt(-1);
      steps_.SendStopCommand();
      measurement.Live().EndReading();
      steps_.RestoreCursor();
      return false;
    }
    // Until the end, or at once when the run is stopped or the program closes.
    Clock::DelayWhile(end - Clock::TickCount(), [&measurement, &session] {
      return measurement.Measuring.load() != 0 && !session.ExitRequested.load();
    });
  }
  measurement.Live().ShowReading();
  return true;
}

// Failure weighs differently by generation. Without a confirmed StirOn the row ends; on generation
// 3 a valve that did not open is only reported and the row goes on. Generation 3 without IsASC has
// nothing to start here.
bool ReadingAcquisition::StartStirring() {
  const Method& method = steps_.GetMethod();
  // Stirring (generation 3: the injector valve instead).
  if (steps_.GetInstrument().Status().InstrumentGeneration.load() != 3) {
    if (steps_.Stopped("stir on")) return false;
    if (!steps_.Link().Exchange([](LinkCommands& c) { return c.StirOn(); }, {.seconds = 5}).Done()) {
      steps_.ValveToWaste();
      steps_.RunLog(Text(kDoubleBeamLog).arg(Text(kStirOnFailed)));
      steps_.ErrorBox(Text(kStirOnFailed), MB_ICONSTOP);
      steps_.ErrorAndEnd("stirring did not start");
      return false;
    }
  } else if (method.MeasureParams.IsASC) {
    if (steps_.Stopped("stir valve")) return false;
    const double open = method.DelayB + 7.5;
    if (!steps_.Link()
             .Exchange([&](LinkCommands& c) { return c.OpenInjectorValve(1, 0, open, 0); }, {.seconds = 3, .tries = 2})
             .Done()) {
      // A stop is asked for first, so an exchange that failed while the run was being stopped ends
      // the row without the valve error.
      if (steps_.Stopped("stir valve failed")) return false;
      ShowError(Text(kValveOpenFailed));
    }
  }
  return true;
}

// On success the hold stays engaged, because the reply to the push is still due and EndPush waits
// for it. A stop before or during the delay also returns with the hold engaged; the link is then
// free only when the caller resets or destroys it.
bool ReadingAcquisition::PushAndDelay(LinkHold& hold) {
  Instrument& instrument = steps_.GetInstrument();
  Measurement& measurement = steps_.GetMeasurement();
  if (steps_.Stopped("push")) return false;
  hold.emplace(instrument.Link());
  // The peak follows the push by the instrument's clock: the delay counts
  // from the write, not from when this thread (held up on a busy machine)
  // gets to it.
  const int64_t pushedAt = Clock::TickCount();
  const int pushCode = instrument.Link().SendHeldPush(30);
  if (pushCode != LinkDone) {
    // No reply is awaited for a push that was not taken, so the link is given back here.
    hold.reset();
    steps_.ValveToWaste();
    steps_.RunLog(QStringLiteral("return 双光束测量中 推样失败"));
    if (steps_.GetMethod().MeasureParams.IsASC)
      steps_.PairMessage(kMsgStopSampleSend, kMsgSampleSendFailed);
    else
      steps_.PairMessage(kMsgStopManualPush, kMsgManualPushFailed);
    steps_.ErrorAndEnd("the push was not taken");
    return false;
  }
  // Begun only once the push was taken, so a refused push leaves no live reading to end.
  measurement.Live().BeginReading();
  steps_.Busy(Text(kPushing));
  if (steps_.Stopped("delay")) return false;
  if (!WaitDelayTime(pushedAt)) {
    measurement.Live().EndReading();
    steps_.PairMessage(kMsgStopDelay, kMsgDelayFailed);
    steps_.RunLog(QStringLiteral("return ecWaitDelayTime error"));
    return false;
  }
  return true;
}

bool ReadingAcquisition::Collect(TDoubleChannelDataList& points, int n) {
  Measurement& measurement = steps_.GetMeasurement();
  IMainWindowPanels& panels = steps_.Panels();
  steps_.Page().RestorePlotMenus();
  steps_.Busy(Text(kAcquisition));
  if (steps_.Stopped("acquisition")) return false;
  // The points from the end of the delay on, those the ring holds already
  // first: a GUI thread held up past the end (a busy machine) still reads
  // the moment the method asks for, not a later one.
  const CollectEnd collected = CollectLivePoints(
      measurement, points, n, SilenceLimitMs(),
      [&panels](int maximum, int position) { panels.ShowProgress(maximum, position); }, delayEnd_);
  // Done for every outcome, before the result is looked at, so that no restart point of this
  // reading is left for the next one.
  measurement.Live().RestartShapingAt(-1);
  panels.ShowProgress(n, 0);
  // Points overwritten before they were read are not the reading's: it is
  // left out like a reading whose intake did not complete.
  if (collected == CollectEnd::Overrun) {
    // The first cause is kept: a reading already spoiled by its intake or reference light is still
    // reported with that cause. Returning true lets the push end, the stirring off and the wash
    // follow.
    if (steps_.ReadingSpoiled() == ProcedureSteps::Spoiled::No) steps_.SpoilReading(ProcedureSteps::Spoiled::Overrun);
    return true;
  }
  // A stopped collection goes on like a complete one; ReadingRecorder::Record and EndPush ask for
  // a stop themselves before they do their work.
  if (collected == CollectEnd::Complete || collected == CollectEnd::Stopped) return true;
  measurement.Live().EndReading();
  steps_.RestoreCursor();
  steps_.RunLog(QStringLiteral("return  双光束测量中 采样失败"));
  // A Stop or the close ends the acquisition quietly, as at any other
  // step; only a failure is reported.
  if (measurement.Run.StopPressed || measurement.StopRequested.load() || steps_.GetSession().ExitRequested.load())
    return false;
  const QString& configured = steps_.GetMethod().SystemParams.Port;
  // The texts name the port, so an unset one is shown as a question mark instead of an empty pair
  // of brackets. The limit is given in seconds: 13000 ms appears as 13.
  const QString port = configured.isEmpty() ? QStringLiteral("?") : configured;
  if (collected == CollectEnd::LinkLost)
    steps_.ErrorBox(Text(kAcquisitionLinkLost).arg(port), MB_ICONSTOP);
  else if (collected == CollectEnd::NoPoints)
    steps_.ErrorBox(Text(kAcquisitionNoPoints).arg(port).arg(SilenceLimitMs() / 1000), MB_ICONSTOP);
  else
    ShowMessageByCode(kMsgAcquisitionFailed);
  steps_.ErrorAndEnd(collected == CollectEnd::LinkLost   ? "the link was lost during the acquisition"
                     : collected == CollectEnd::NoPoints ? "no points came during the acquisition"
                                                         : "the acquisition failed");
  return false;
}

bool ReadingAcquisition::EndPush(LinkHold& hold, const SAMPLE_PARAMS* row) {
  if (steps_.Stopped("push end")) return false;
  const bool pushEnded = steps_.GetInstrument().Link().WaitHeldPush(40).Done();
  // The link is given back whether or not the end came, ahead of every return below.
  hold.reset();
  // The row may have been removed during the wait. This has to be asked before `row` is read for
  // the log and for its SeqNo.
  if (steps_.RowGone()) return false;
  if (pushEnded) return true;
  steps_.ValveToWaste();
  steps_.RunLog(QStringLiteral("双光束测量中 等待推样完成超时"));
  steps_.PairMessage(kMsgStopPushEnd, kMsgPushEndFailed);
  steps_.RestoreCursor();
  // A reading that was not stored has nothing to take back.
  if (steps_.ReadingSpoiled() == ProcedureSteps::Spoiled::No) {
    qCDebug(lcMeasure).noquote() << "reading of" << MeasurementRun::RowForLog(steps_.GetMeasurement(), row)
                                  << "taken back: the end of the push did not come";
    steps_.Page().TakeBackLastReading(row->SeqNo);
    steps_.RestoreCursor();
  }
  // A missing push end costs this reading, not the row: the remaining steps still run.
  return true;
}

// Unlike the start, a failed StirOff is only reported and the row goes on. Generation 3 has no
// stirrer command here: with IsASC nothing is done, without it the user is asked to move the
// needle to the waste bottle and is given time for it.
bool ReadingAcquisition::StopStirring() {
  if (steps_.GetInstrument().Status().InstrumentGeneration.load() != 3) {
    if (steps_.Stopped("stir off")) return false;
    if (!steps_.Link().Exchange([](LinkCommands& c) { return c.StirOff(); }, {.seconds = 10}).Done()) {
      steps_.RunLog(Text(kDoubleBeamLog).arg(Text(kStirOffFailed)));
      steps_.ErrorBox(Text(kStirOffFailed), MB_ICONSTOP);
    }
  } else if (!steps_.GetMethod().MeasureParams.IsASC) {
    steps_.Busy(Text(kNeedleToWaste));
    steps_.ShowWindowText(Text(kNeedleToWaste));
    if (!steps_.WaitManualDelay()) {
      if (steps_.Stopped("waste failed")) return false;
      ShowError(Text(kDelayTimeFailed));
    }
    steps_.CloseBusyWindow();
  }
  return true;
}

// The needle is reset before the wash is sent. A failed wash is reported and the valve set to
// waste, but only a stop before the wash or a row that is gone ends the row.
bool ReadingAcquisition::Wash() {
  ResetSamplerNeedle(steps_.GetInstrument(), steps_.GetMethod());
  if (steps_.Stopped("wash")) return false;
  steps_.Busy(Text(kWashing));
  if (!steps_.Link().Exchange([](LinkCommands& c) { return c.MeasurementWash(30); }, {.seconds = 30}).Done()) {
    steps_.ValveToWaste();
    steps_.RunLog(QStringLiteral("双光束测量中 过程清洗失败"));
    steps_.PairMessage(kMsgStopWashWait, kMsgWashFailed);
    steps_.RestoreCursor();
  }
  return !steps_.RowGone();
}
