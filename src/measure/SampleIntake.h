#pragma once
// The intake of a reading: the first carrier liquid, the sample (from its
// vial, or the carrier liquid for a carrier blank) and the second carrier
// liquid, by the auto sampler or by hand, with the needle moves and
// injector-valve openings between them.  A step whose command was not taken
// or that timed out sends its liquid to waste and goes on (only a first
// carrier that was not taken ends the row); a failed sample step leaves the
// reading spoiled.  GUI thread only; no widget.
#include <QString>

#include "core/SampleRecords.h"
#include "link/TVtComm32.h"

class ProcedureSteps;

class SampleIntake {
 public:
  explicit SampleIntake(ProcedureSteps& steps) : steps_(steps) {}

  // The whole intake of a reading of `row` (list type `listType`); false
  // when the row ends here (Stop, the close, a failure that ends the run).
  bool Take(int listType, SAMPLE_PARAMS* row);

 private:
  bool ByAutoSampler(int listType, SAMPLE_PARAMS* row);
  bool ByHand();
  bool OpenInjectorValveStep(const char* tag, double seconds, const QString& logLine);

  // A step of the intake that moves liquid (first carrier, sample, second
  // carrier) with its two failures: the command not taken, and no end of
  // the step within its time.  Only a first carrier that was not taken ends
  // the row at once; a step that timed out sends its liquid to waste.
  struct LiquidStep {
    const char* tag;
    TVtComm32::Sender send;
    int seconds;
    QString notTakenLog;
    QString timedOutLog;
    int stopNotTaken, notTaken, stopTimedOut, timedOut;  // message codes
    bool endOnNotTaken;
    // A failure leaves the reading without its sample: it is not used.
    bool spoilsReading;
  };
  static LiquidStep FirstCarrierStep(bool byHand);
  static LiquidStep SampleStep(bool byHand);
  static LiquidStep SecondCarrierStep(bool byHand);
  // False when the row ends here.
  bool TakeLiquid(const LiquidStep& step);

  ProcedureSteps& steps_;
};
