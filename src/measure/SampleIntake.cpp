/*
 * Runs the liquid intake of one reading in a fixed order: first carrier, sample, second carrier.
 * Take chooses the auto sampler's sequence or the manual one, and both describe each liquid
 * movement as a LiquidStep that TakeLiquid carries out. A false result ends the row and is passed
 * up at once; true means go on, even after a failure that was logged and shown. Stop checks sit
 * between the steps, and after a failed needle move or valve opening they come before the
 * messages, so a Stop there ends the intake without an error report.
 */
#include "measure/SampleIntake.h"

#include "core/Method.h"
#include "core/ReadingEvaluation.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/InstrumentConnect.h"
#include "measure/ProcedureSteps.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

// IsASC decides between the two sequences. The row is used by the auto sampler alone, because by
// hand the operator presents the liquid.
bool SampleIntake::Take(int listType, SAMPLE_PARAMS* row) {
  steps_.Busy(Text(kFirstCarrier));
  return steps_.GetMethod().MeasureParams.IsASC ? ByAutoSampler(listType, row) : ByHand();
}

// One opening of the injector valve for `seconds`, with its stop checks
// (`tag` and `tag` + " failed"); a failure is logged and shown and the
// intake goes on.  False when a Stop ends the intake.
bool SampleIntake::OpenInjectorValveStep(const char* tag, double seconds, const QString& logLine) {
  // Each check has its own tag, so a Stop before the opening can be told from one noticed after it
  // failed.
  if (steps_.Stopped(tag)) return false;
  if (!steps_.Link()
           .Exchange([&](LinkCommands& c) { return c.OpenInjectorValve(1, 0, seconds, 0); }, {.seconds = 3, .tries = 2})
           .Done()) {
    if (steps_.Stopped((QByteArray(tag) + " failed").constData())) return false;
    steps_.RunLog(logLine.arg(Text(kValveOpenFailed)));
    ShowError(Text(kValveOpenFailed));
  }
  return true;
}

// Each liquid is drawn in the same pattern: move the needle, open the injector valve where carrier
// liquid is used, then TakeLiquid. A needle move that fails both tries is reported and the
// sequence continues; a Stop, or a false from TakeLiquid, leaves the method early.
bool SampleIntake::ByAutoSampler(int listType, SAMPLE_PARAMS* row) {
  Method& method = steps_.GetMethod();
  const QString logLine = Text(kDoubleBeamLog);
  // Comes ahead of the first Stop check, so the reset is called even when the intake is stopped
  // right away.
  ResetSamplerNeedle(steps_.GetInstrument(), method);
  steps_.ShowWindowText(Text(kFirstCarrier));
  if (steps_.Stopped("needle to first carrier")) return false;
  if (!steps_.Link()
           .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(1, 10); }, {.seconds = 10, .tries = 2})
           .Done()) {
    if (steps_.Stopped("needle to first carrier failed")) return false;
    steps_.RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
    steps_.ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
  }
  if (!OpenInjectorValveStep("first carrier valve", method.FirstCarrierValveTime, logLine)) return false;
  // Scaled by 1000 before the cast, so fractions survive: a DelayB of 1.5 gives 1500. Casting
  // first would give 1000.
  Delay(int64_t(method.DelayB * 1000.0));
  if (steps_.Stopped("first carrier")) return false;
  if (!TakeLiquid(FirstCarrierStep(false))) return false;
  if (steps_.Stopped("sampling")) return false;
  steps_.Busy(Text(kSampling));
  steps_.ShowWindowText(Text(kSampling));
  // A vial needs rack, tray and cup all non-zero. Area 1, Disk 2, Cup 0 therefore draws carrier
  // liquid as the sample, just like a carrier blank. The list type is tested first, so the row is
  // not read for a carrier blank.
  const bool vial = listType != ListCarrierBlank && row->Area && row->Disk && row->Cup;
  if (vial) {
    if (steps_.Stopped("needle to vial")) return false;
    const int rack = row->Area, tray = row->Disk, cup = row->Cup;
    if (!steps_.Link()
             .Exchange([&](LinkCommands& c) { return c.MoveNeedle(rack, tray, cup, 2, 10); },
                       {.seconds = 10, .tries = 2})
             .Done()) {
      if (steps_.Stopped("needle to vial failed")) return false;
      steps_.RunLog(logLine.arg(Text(kNeedleToVialFailed)));
      steps_.ErrorBox(Text(kNeedleToVialFailed), MB_ICONINFORMATION);
    }
  } else {
    if (steps_.Stopped("needle to carrier as sample")) return false;
    if (!steps_.Link()
             .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(1, 10); }, {.seconds = 10, .tries = 2})
             .Done()) {
      // Goes before the Stop check, so the valve is switched to waste even when a Stop ends the
      // intake here.
      steps_.ValveToWaste();
      if (steps_.Stopped("needle to carrier as sample failed")) return false;
      steps_.RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
      steps_.ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
    }
    // Belongs to the carrier branch alone; a vial goes from the needle move straight to taking the
    // sample.
    if (!OpenInjectorValveStep("sample valve", method.SampleValveTime, logLine)) return false;
  }
  if (steps_.Stopped("sample")) return false;
  if (!TakeLiquid(SampleStep(false))) return false;
  steps_.Busy(Text(kSecondCarrier));
  steps_.ShowWindowText(Text(kSecondCarrier));
  if (steps_.Stopped("needle to second carrier")) return false;
  if (!steps_.Link()
           .Exchange([](LinkCommands& c) { return c.MoveNeedleToCarrier(2, 10); }, {.seconds = 10, .tries = 2})
           .Done()) {
    if (steps_.Stopped("needle to second carrier failed")) return false;
    steps_.RunLog(logLine.arg(Text(kNeedleToCarrierFailed)));
    steps_.ErrorBox(Text(kNeedleToCarrierFailed), MB_ICONSTOP);
  }
  if (!OpenInjectorValveStep("second carrier valve", method.SecondCarrierValveTime, logLine)) return false;
  Delay(int64_t(method.DelayB * 1000.0));
  if (steps_.Stopped("second carrier")) return false;
  return TakeLiquid(SecondCarrierStep(false));
}

// Follows the same three liquids, but WaitManualDelay takes the place of needle moves and valve
// openings. A failed wait is shown and the sequence goes on to the liquid step.
bool SampleIntake::ByHand() {
  if (steps_.Stopped("manual carrier ready")) return false;
  steps_.ShowWindowText(Text(kReadyCarrier));
  if (!steps_.WaitManualDelay()) ShowError(Text(kWaitingTimeError));
  if (steps_.Stopped("first carrier")) return false;
  steps_.ShowWindowText(Text(kFirstCarrier));
  if (!TakeLiquid(FirstCarrierStep(true))) return false;
  if (steps_.Stopped("manual sample")) return false;
  steps_.ShowWindowText(Text(kManualSample));
  steps_.Busy(Text(kManualSample));
  if (!steps_.WaitManualDelay()) {
    // Only the wait for the sample switches the valve to waste on failure; the waits before the
    // two carriers just report. As above, it precedes the Stop check.
    steps_.ValveToWaste();
    if (steps_.Stopped("manual sample failed")) return false;
    ShowError(Text(kWaitSampleFailed));
  }
  if (steps_.Stopped("sample")) return false;
  steps_.ShowWindowText(Text(kSampling));
  steps_.Busy(Text(kSampling));
  if (!TakeLiquid(SampleStep(true))) return false;
  if (steps_.Stopped("manual second carrier")) return false;
  steps_.ShowWindowText(Text(kManualSecondCarrier));
  steps_.Busy(Text(kManualSecondCarrier));
  if (!steps_.WaitManualDelay()) {
    if (steps_.Stopped("manual second carrier failed")) return false;
    ShowError(Text(kDelayTimeFailed));
  }
  if (steps_.Stopped("second carrier")) return false;
  steps_.ShowWindowText(Text(kSecondCarrier));
  steps_.Busy(Text(kSecondCarrier));
  return TakeLiquid(SecondCarrierStep(true));
}

// The run-log lines name the kind of intake; the auto sampler's sample step
// and the first carrier's time-out have texts of their own.
SampleIntake::LiquidStep SampleIntake::FirstCarrierStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  // The braces fill LiquidStep by position, so this order must follow the member order in the
  // header. The closing true and false are endOnNotTaken and spoilsReading: without a first
  // carrier the row ends, but the reading is not marked as spoiled.
  return {"first carrier",
          [](LinkCommands& c) { return c.TakeFirstCarrier(30); },
          30,
          QStringLiteral("return ") + kind + QStringLiteral("第一次进载液错误"),
          kind + (byHand ? QStringLiteral("第一次进载液超时错误") : QStringLiteral("等待第一次进载液超时错误")),
          kMsgStopFirstCarrierSend,
          kMsgFirstCarrierSendFailed,
          kMsgStopFirstCarrierWait,
          kMsgFirstCarrierWaitFailed,
          true,
          false};
}

SampleIntake::LiquidStep SampleIntake::SampleStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  const QString what = byHand ? QStringLiteral("进样") : QStringLiteral("进样品");
  // The exchange is given 50 seconds here against 30 for the carriers, although the command itself
  // carries the same 30. The closing flags are reversed from the first carrier: a failure spoils
  // the reading, and the row goes on.
  return {"sample",
          [](LinkCommands& c) { return c.TakeSample(30); },
          50,
          kind + what + QStringLiteral("错误"),
          kind + what + QStringLiteral("超时错误"),
          kMsgStopSampleSend,
          kMsgSampleSendFailed,
          kMsgStopSampleWait,
          kMsgSampleWaitFailed,
          false,
          true};
}

SampleIntake::LiquidStep SampleIntake::SecondCarrierStep(bool byHand) {
  const QString kind = byHand ? QStringLiteral("双光束手动测量中 ") : QStringLiteral("双光束测量中 ");
  // Both closing flags are false, so a failure here is reported but neither ends the row nor
  // spoils the reading.
  return {"second carrier",
          [](LinkCommands& c) { return c.TakeSecondCarrier(30); },
          30,
          kind + QStringLiteral("第二次进载液错误"),
          kind + QStringLiteral("第二次进载液超时错误"),
          kMsgStopSecondCarrierSend,
          kMsgSecondCarrierSendFailed,
          kMsgStopSecondCarrierWait,
          kMsgSecondCarrierWaitFailed,
          false,
          false};
}

// Separates two failures: a command that did not go out, and one that went out but did not finish
// in time. No number of tries is given, so the default of Exchange applies, unlike the two tries
// of needle moves and valve openings.
bool SampleIntake::TakeLiquid(const LiquidStep& step) {
  const ExchangeResult result = steps_.Link().Exchange(step.send, {.seconds = step.seconds});
  if (!result.WentOut()) {
    steps_.RunLog(step.notTakenLog);
    steps_.PairMessage(step.stopNotTaken, step.notTaken);
    // ErrorAndEnd takes over here, so the lines below are reached only by steps that let the row
    // continue.
    if (step.endOnNotTaken) {
      steps_.ErrorAndEnd("an intake command was not taken", step.tag);
      return false;
    }
    // The intake still returns true after this, so the second carrier follows even though the
    // reading is marked as spoiled.
    if (step.spoilsReading) steps_.SpoilReading(ProcedureSteps::Spoiled::Intake);
    steps_.RestoreCursor();
    return true;
  }
  if (!result.Done()) {
    // The command is already under way in this case, so the valve is turned to waste first, before
    // a Stop can leave the method.
    steps_.ValveToWaste();
    if (steps_.Stopped((QByteArray(step.tag) + " failed").constData())) return false;
    steps_.RunLog(step.timedOutLog);
    steps_.PairMessage(step.stopTimedOut, step.timedOut);
    if (step.spoilsReading) steps_.SpoilReading(ProcedureSteps::Spoiled::Intake);
    steps_.RestoreCursor();
  }
  return true;
}

