#pragma once
// The measurement of rows on the sample page: the entry (a flow wash after a
// stopped run), the choice of the row, its vial position and intake volumes,
// and reading after reading the intake of the carrier liquids and the sample
// (by the auto sampler or by hand), the reference light in double-beam mode,
// the push, the delay, the acquisition of the live points, the storage of
// the reading, the wash and, once the row has all its readings, its result
// and the decision on the next row (MeasurementRun::CompleteRow).
//
// GUI thread.  Every wait keeps the event loop running, so Stop runs during
// the procedure; Stop only sets flags, and the procedure returns at its next
// stop check without any clean-up.  The tool bar and module bar stay off
// until the run has returned (a failure the procedure handles and goes on
// from never gives them back).  The row being measured is checked after
// every wait: when it left its list, the run ends without touching it.  The
// procedure reaches the instrument through the Instrument it was handed, the
// main window through the page hooks and panels, and its widgets through the
// sample page.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/SampleRecords.h"
#include "link/TVtComm32.h"

class IMainWindowPanels;
class ISamplePageHost;
class TSampleForm;
class TManualWarnForm;
class Instrument;
class Method;
class Measurement;
class Session;

class MeasureProcedure {
 public:
  // `panels`: the main window's panels; `host`: what the run asks of the
  // main window and the other pages.
  MeasureProcedure(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                   IMainWindowPanels& panels, ISamplePageHost& host, TSampleForm& page)
      : instrument_(instrument),
        method_(method),
        measurement_(measurement),
        session_(session),
        panels_(panels),
        host_(host),
        page_(page) {}

  // Measures rows of `listType` and, while the sequence says so, the rows
  // after them.
  void MeasureSample(int listType);

  // Waits ManualDelayTime seconds; false when the run was stopped meanwhile
  // (the stop command is sent, message 94 unless the program is exiting).
  bool WaitManualDelay();
  // Waits the whole seconds of DelayTime; true sets RunDisplay.  False when
  // the run was stopped meanwhile.  The acquisition begins at the end of the
  // delay (delayEnd_) however late this thread gets past it: the shaping
  // restarts with the first point from then on, and the acquisition takes
  // the points from then on.  The delay counts from `pushedAt` (the tick
  // just before the push was written) when given, else from now.
  bool WaitDelayTime(int64_t pushedAt = -1);
  // Vial position of the auto sampler, acknowledged within 5 s.
  bool SendVialPosition(int rack, int tray, int mode, int position);
  // A carrier blank takes its liquid from the carrier-blank position.
  void SetBlankVialPosition(int listType, SAMPLE_PARAMS* row);
  // The intake volumes of the row (auto-diluted standards and samples, the
  // method's own volumes when they were changed); false when they could not
  // be set or would be out of range (message 117).
  bool SetSampleVolumes(int listType, SAMPLE_PARAMS* row);

  // Volumes (mL) of an intake: first carrier, second carrier, sample.
  struct Volumes {
    double first = 0, second = 0, sample = 0;
  };
  // Auto-dilution volumes for the multiple m (the part of the sample volume
  // that is sample); false when m is not finite or not in (0, 1], or a
  // volume is outside 0..65.535 mL.
  static bool DilutedVolumes(const Method& method, double m, Volumes* out);
  // The points kept with a reading: indexes 0, 20, 40, ... and the last.
  static TDoubleChannelDataList ThinCapture(const TDoubleChannelDataList& points);
  // Program milliseconds the reference-light points are waited for: the
  // reading time plus the time-outs of the intake.
  int64_t ReferenceWaitLimitMs() const;
  // Program milliseconds an acquisition waits for a point before it takes
  // the link for lost: the reading time plus a margin.
  int64_t AcquisitionSilenceLimitMs() const;
  // What a close of the main window asks of a running measurement: stop at
  // the next check without boxes, the current wait of the sample page's
  // link aborted.
  void StopForClose();

  // ---- Test seams ----
  // Called at every stop check with the name of the step about to run, and
  // with "reference wait" as the wait for the reference points begins.
  std::function<void(const char* step)> OnStopCheck;

 private:
  enum class ReadingEnd { Return, NextReading, EndReadings };

  // Stop, the close, or the row being measured gone from the tables.
  bool Stopped(const char* step);
  // The row being measured is no longer in any list (compared by address,
  // never read): the run ends with a message, once.  Checked after every
  // wait before the row is touched again.
  bool RowGone();
  // The row being measured while it is still in a list, else null (for the
  // log, which must not read a removed row).
  const SAMPLE_PARAMS* ListedRow() const;
  ReadingEnd TakeReading(int listType, SAMPLE_PARAMS* row, int planned);
  bool IntakeByAutoSampler(int listType, SAMPLE_PARAMS* row);
  bool OpenInjectorValveStep(const char* tag, double seconds, const QString& logLine);
  bool IntakeByHand();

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
  bool EntryWash();
  bool FirstStandardReferenceAdjustment();
  bool WaitReferencePoints(int points);
  void AddRepeatLine(const double values[3]);
  void CheckRackChange(SAMPLE_PARAMS* row, bool complete, int notedPosition);

  // Instrument steps.
  void ValveToWaste();
  void SendStopCommand();
  void PairMessage(int stopCode, int errorCode);

  // Window and main-window texts.
  TManualWarnForm* BusyWindow();
  void ShowWindowText(const QString& text);
  void CloseBusyWindow();
  void Busy(const QString& text);
  void RunLog(const QString& line);
  void RestoreCursor();
  // The tool bar and module bar back on: only once the run has ended.
  void EnableUserInterface();
  void ErrorBox(const QString& text, unsigned icon);
  // Ends the run after a failed step; `why` (and `detail`, when given) go
  // to the log with the row.
  void ErrorAndEnd(const char* why, const char* detail = nullptr);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
  ISamplePageHost& host_;
  TSampleForm& page_;
  TDoubleChannelDataList readingList_;
  bool lastAdvance_ = false;
  // The row being measured (checked, never owned) and whether it went.
  SAMPLE_PARAMS* row_ = nullptr;
  bool rowLost_ = false;
  // The stop of this call of MeasureSample was logged.
  bool stopLogged_ = false;
  // Why the current reading is not used, if it is not.
  enum class Spoiled { No, Intake, Reference, Overrun };
  Spoiled spoiled_ = Spoiled::No;
  // Program tick at which the last delay ended.
  int64_t delayEnd_ = -1;
};
