#pragma once
// The logic of a measurement run: Start, the numbering and preparation of
// rows, the decision after every finished row (which list comes next, the
// carrier-blank stability rule, the refit after the standards, the wash
// after a too concentrated sample, the blank-correction interval), the
// remeasure and carrier-blank retest entries and the drop of an interrupted
// remeasure.
//
// It works on the Measurement's run state and reaches the page, the link
// and the windows only through IRunPage, IRunLink and IRunWindows, so it runs
// without widgets.  "Last standard" and "last row" come from the list
// counts.  GUI thread only.
#include <QString>
#include <functional>

#include "core/SampleRecords.h"
#include "measure/IRunLink.h"
#include "measure/IRunPage.h"
#include "measure/IRunWindows.h"
#include "core/RunState.h"

class Method;
class Measurement;

class MeasurementRun {
 public:
  MeasurementRun(Method& method, Measurement& measurement, IRunPage& page, IRunLink& link, IRunWindows& windows);

  // Start of the sample page: refused while the lamp change is active and
  // without standards; otherwise measures rows until the last row of the
  // table is measured, the run is halted or the link is lost (one call of
  // MeasureSample when the run is not automatic or after a remeasure).
  void StartMeasure();

  // Called after the last reading of a row; true when the measurement goes
  // straight on with the next row.
  bool AdvanceSequence(int listType, SAMPLE_PARAMS* row);
  // Makes or numbers the next row of `listType`; true for list types 0..3.
  bool PrepareNextSample(int listType);
  // The new carrier-blank row of a carrier-blank remeasure: it takes the
  // number after the last carrier blank and every numbered row after it
  // moves one number on.
  SAMPLE_PARAMS InsertCarrierBlank();
  // Sets CurrentListType to the list of the row numbered CurrentSampleNo;
  // false when no list holds it.
  bool LocateCurrentRow();

  // Remeasure of one row (called with AutoRun set): a carrier blank is
  // measured again as a new carrier blank until stable.
  void RemeasureRow(SAMPLE_PARAMS* row);
  // Carrier-blank retest: carrier blanks until stable, then the run resumes
  // where it was.
  void StartBlankRetest();
  // Stop during a remeasure: the remeasure's readings are dropped.
  void DiscardInterruptedSample();

  // ---- Pieces of a row's measurement, shared with MeasureSample ----
  // Chooses the row to measure now for `listType` (a remeasured row, the row
  // numbered CurrentSampleNo, or a new or renumbered one) and clears a row
  // that already holds all its readings; null when there is none.
  SAMPLE_PARAMS* ChooseRow(int listType);
  // Readings planned for a row: carrier blank and sample blank 1, first
  // standard StdZeroRepeat, other standards StdRepeat, sample UnkRepeat
  // (RemeasureCount in a remeasure); at most 20.
  int PlannedReadings(int listType, const SAMPLE_PARAMS* row) const;
  // Stores one reading's signals: carrier-blank readings are noted, the
  // carrier blank subtracted and small signals scaled, the signals go into
  // the next reading slot of the row (of RemeasureBuffer in a remeasure) and
  // `capture` into its captures.  `correct`, when given, corrects the
  // signals after they were noted as a carrier-blank reading and before the
  // carrier blank is subtracted (the double-beam corrections).
  void StoreReading(int listType, SAMPLE_PARAMS* row, double values[3], const TDoubleChannelDataList& capture,
                    const std::function<void(double[3])>& correct = {});
  // The row has its planned readings: a remeasure's readings are taken over,
  // the result computed, the sequence advanced.  Returns AdvanceSequence's
  // answer.
  bool CompleteRow(int listType, SAMPLE_PARAMS* row, int planned);

  // What the remeasure and retest entries start: StartMeasure unless set
  // (the page routes them through its own Start).
  std::function<void()> StartEntry;

  // The automatic-run switch (MeasureParams.IsAutoRepeat).
  bool AutoRun() const;

  // Texts of the run.
  static QString CarrierBlankNo(int count);
  // A row as the log names it: its place in the table, its name and its
  // list ("row 4 \"Std2\" (standard)"); "no row" for null.
  static QString RowForLog(Measurement& measurement, const SAMPLE_PARAMS* row);

 private:
  void Start();
  void Message(int code) const;
  void RenumberAfterCarrierBlanks();
  bool CarrierBlankStable();
  int FirstUnmeasuredSampleKey() const;
  int LastRowKey() const;
  int LastStandardKey() const;
  int FirstSampleKey() const;
  bool AdvanceCarrierBlank();
  bool AdvanceStandard(SAMPLE_PARAMS* row);
  bool AdvanceSampleBlank(SAMPLE_PARAMS* row);
  bool AdvanceSample(SAMPLE_PARAMS* row);

  Method& method_;
  Measurement& measurement_;
  RunState& s_;
  IRunPage& page_;
  IRunLink& link_;
  IRunWindows& windows_;
};
