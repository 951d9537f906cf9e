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
// every wait: when it left its list, the run ends without touching it.
//
// A reading is run by step objects over the shared ProcedureSteps: the
// intake (SampleIntake), the light paths of double beam (LightPathSwitch),
// the push, delay, collection and wash (ReadingAcquisition) and the
// evaluation and storage (ReadingRecorder).  The procedure reaches the
// instrument through the Instrument it was handed, the main window through
// its panels and the page host, and the sample page's windows through
// IProcedurePage: it holds no widget.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/SampleRecords.h"
#include "measure/LightPathSwitch.h"
#include "measure/ProcedureSteps.h"
#include "measure/ReadingAcquisition.h"
#include "measure/ReadingRecorder.h"
#include "measure/SampleIntake.h"

class IMainWindowPanels;
class IProcedurePage;
class ISamplePageHost;
class Instrument;
class Method;
class Measurement;
class MeasurementRun;
class Session;

class MeasureProcedure {
 public:
  // `panels`: the main window's panels; `host`: what the run asks of the
  // main window and the other pages; `page`: the sample page's windows;
  // `run`: the run's logic (the row choice, the storage, the row's end).
  MeasureProcedure(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                   IMainWindowPanels& panels, ISamplePageHost& host, IProcedurePage& page, MeasurementRun& run);
  // The step objects keep references into this object.
  MeasureProcedure(const MeasureProcedure&) = delete;
  MeasureProcedure& operator=(const MeasureProcedure&) = delete;

  // Measures rows of `listType` and, while the sequence says so, the rows
  // after them.
  void MeasureSample(int listType);

  // Volumes (mL) of an intake: first carrier, second carrier, sample.
  struct Volumes {
    double first = 0, second = 0, sample = 0;
  };
  // Auto-dilution volumes for the multiple m (the part of the sample volume
  // that is sample); false when m is not finite or not in (0, 1], or a
  // volume is outside 0..65.535 mL.
  static bool DilutedVolumes(const Method& method, double m, Volumes* out);
  // The points kept with a reading: indexes 0, 20, 40, ... and the last.
  static TDoubleChannelDataList ThinCapture(const TDoubleChannelDataList& points) {
    return ReadingRecorder::ThinCapture(points);
  }
  // Program milliseconds the reference-light points are waited for: the
  // reading time plus the time-outs of the intake.
  int64_t ReferenceWaitLimitMs() const { return light_.ReferenceWaitLimitMs(); }
  // Program milliseconds an acquisition waits for a point before it takes
  // the link for lost: the reading time plus a margin.
  int64_t AcquisitionSilenceLimitMs() const { return acquisition_.SilenceLimitMs(); }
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

  ReadingEnd TakeReading(int listType, SAMPLE_PARAMS* row, int planned);
  // Before the intake: the last reading's points dropped, the progress and
  // the live display started, the busy window shown.
  void PrepareReading(int points);
  // After the intake: the plots ready for the push.
  void PrepareForPush();
  // After the wash: the row's spread, its end when it has all its readings,
  // the needle wash and the rack-change question.
  ReadingEnd FinishReading(int listType, SAMPLE_PARAMS* row, int planned);

  // Row set-up.
  bool EntryWash();
  // Vial position of the auto sampler, acknowledged within 5 s.
  bool SendVialPosition(int rack, int tray, int mode, int position);
  // A carrier blank takes its liquid from the carrier-blank position.
  void SetBlankVialPosition(int listType, SAMPLE_PARAMS* row);
  // The intake volumes of the row (auto-diluted standards and samples, the
  // method's own volumes when they were changed); false when they could not
  // be set or would be out of range (message 117).
  bool SetSampleVolumes(int listType, SAMPLE_PARAMS* row);
  // The rows of a list type until the sequence stops or a step fails;
  // false when the call returns at once.
  bool SetUpRow(int listType, SAMPLE_PARAMS* row);
  void CheckRackChange(bool complete, int notedPosition);
  // The tool bar and module bar back on: only once the run has ended.
  void EnableUserInterface();

  Method& method_;
  Measurement& measurement_;
  ISamplePageHost& host_;
  IProcedurePage& page_;
  MeasurementRun& run_;
  ProcedureSteps steps_;
  SampleIntake intake_;
  LightPathSwitch light_;
  ReadingAcquisition acquisition_;
  ReadingRecorder recorder_;
  TDoubleChannelDataList readingList_;
  bool lastAdvance_ = false;
  // The last volumes sent were not the method's own (an auto dilution).
  bool volumesChanged_ = false;
};
