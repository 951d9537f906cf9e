#pragma once
// The evaluation and storage of a collected reading: the live display
// stopped, the signals of the points (double-beam: against the reference,
// corrected), the first standard's reference level, the reading stored
// through the run with its thinned trace and a line in the repeat list; a
// spoiled reading is left out with a box.  After the wash, the spread of the
// row's readings.  GUI thread only; no widget.
#include "core/SampleRecords.h"

class MeasurementRun;
class ProcedureSteps;

class ReadingRecorder {
 public:
  ReadingRecorder(ProcedureSteps& steps, MeasurementRun& run) : steps_(steps), run_(run) {}

  // What is known of the reading being recorded.
  struct Reading {
    int listType = 0;
    SAMPLE_PARAMS* row = nullptr;
    int planned = 0;
    bool doubleBeam = false;
    bool firstStandard = false;
  };
  // Stores the reading of `points` (or leaves a spoiled one out); false
  // when the row ends here.
  bool Record(const Reading& reading, const TDoubleChannelDataList& points);
  // The standard deviation and relative one of each channel over the
  // readings the measurement holds of the row (Measurement::CurrentRepeat;
  // of RemeasureBuffer in a remeasure); the number of readings.
  int UpdateSpread(SAMPLE_PARAMS* row);

  // The points kept with a reading: indexes 0, 20, 40, ... and the last.
  static TDoubleChannelDataList ThinCapture(const TDoubleChannelDataList& points);

 private:
  void StopLiveDisplay();
  void LeaveOut(const SAMPLE_PARAMS* row);
  void Store(const Reading& reading, const TDoubleChannelDataList& points, const TDoubleChannelDataList& thinned);

  ProcedureSteps& steps_;
  MeasurementRun& run_;
};
