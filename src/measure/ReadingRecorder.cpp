/*
 * Turns the collected points of a reading into one value per channel and hands them to the run for
 * storing, or leaves the reading out when an earlier step spoiled it. Record ends the live display
 * first in both cases; then LeaveOut reports the cause, or Store computes the values, passes the
 * double-beam correction to the run as a callback and shows the result on the page. UpdateSpread
 * works on readings already stored, so it has to come after Record.
 */
#include "measure/ReadingRecorder.h"

#include <algorithm>

#include "core/DoubleBeamSignal.h"
#include "core/Measurement.h"
#include "core/Session.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "foundation/LogCategories.h"
#include "foundation/Presenter.h"
#include "measure/IProcedurePage.h"
#include "measure/ISamplePageHost.h"
#include "measure/MeasurementRun.h"
#include "measure/ProcedureSteps.h"
#include "measure/ProcedureTexts.h"

using namespace measure_procedure;

// 50 points give the indexes 0, 20, 40 and 49, so the trace reaches to the end of the reading. An
// empty list stays empty.
TDoubleChannelDataList ReadingRecorder::ThinCapture(const TDoubleChannelDataList& points) {
  TDoubleChannelDataList thinned;
  const int n = points.Count();
  for (int i = 0; i < n; i += kCaptureSpacing) thinned.Add(*points.GetItems(i));
  if (n > 0) thinned.Add(*points.GetItems(n - 1));
  return thinned;
}

void ReadingRecorder::StopLiveDisplay() {
  Measurement& measurement = steps_.GetMeasurement();
  measurement.Live().EndReading();
  steps_.Page().StopLiveDisplay();
}

bool ReadingRecorder::Record(const Reading& reading, const TDoubleChannelDataList& points) {
  StopLiveDisplay();
  if (steps_.ReadingSpoiled() != ProcedureSteps::Spoiled::No) {
    // The liquid path still ends as usual (push end, stirring, wash); only
    // the reading is left out.
    if (steps_.Stopped("signal")) return false;
    LeaveOut(reading.row);
    return true;
  }
  // The stored trace is the reading's own points, thinned: the points the
  // page was handed while the reading ran begin only when the window
  // thread got past the delay, later than the reading on a busy machine.
  const TDoubleChannelDataList thinned = ThinCapture(points);
  if (steps_.Stopped("signal")) return false;
  Store(reading, points, thinned);
  return true;
}

void ReadingRecorder::LeaveOut(const SAMPLE_PARAMS* row) {
  struct Why {
    const char* runLog;
    const char* debug;
    const char* text;
  };
  // Record calls this only for a spoiled reading, so the default case reports the reference light
  // and is not reached with Spoiled::No.
  const Why why = [this]() -> Why {
    switch (steps_.ReadingSpoiled()) {
      case ProcedureSteps::Spoiled::Intake:
        return {"intake", "the intake did not complete", kReadingDroppedIntake};
      case ProcedureSteps::Spoiled::Overrun:
        return {"points overwritten", "its points were overwritten before they were read", kReadingDroppedOverrun};
      default:
        return {"reference", "the reference light was not measured in time", kReadingDroppedReference};
    }
  }();
  steps_.RunLog(QStringLiteral("reading not used: %1").arg(QLatin1String(why.runLog)));
  qCDebug(lcMeasure).noquote() << "reading of" << MeasurementRun::RowForLog(steps_.GetMeasurement(), row)
                                << "not used:" << why.debug;
  // The log lines are written in any case, but no box is opened while the program closes, as it
  // would wait for an answer.
  if (!steps_.GetSession().ExitRequested.load()) steps_.ErrorBox(Text(why.text), MB_ICONWARNING);
}

void ReadingRecorder::Store(const Reading& reading, const TDoubleChannelDataList& points,
                            const TDoubleChannelDataList& thinned) {
  Measurement& measurement = steps_.GetMeasurement();
  IProcedurePage& page = steps_.Page();
  double values[3] = {0, 0, 0};
  if (reading.doubleBeam)
    DoubleBeamReadingSignal(measurement, points, values);
  else
    ComputeChannelSignals(steps_.GetMethod(), steps_.GetSession(), points, values);
  if (reading.firstStandard) {
    // The reference level is the mean of the last two standard blanks: of 5 blanks those at index
    // 3 and 4. A single blank counts alone, and without blanks the level is 0 instead of a
    // division by zero.
    const int blanks = measurement.StdBlankList.Count();
    for (int ch = 0; ch < 3; ++ch) {
      double sum = 0;
      int n = 0;
      for (int i = std::max(0, blanks - 2); i < blanks; ++i, ++n) sum += measurement.StdBlankList.GetItems(i)->RefIF[ch];
      measurement.Run.ChannelReferenceLevel[ch] = n ? sum / n : 0.0;
    }
  }
  // Read once before the reading is stored, so the correction gets the same answer whenever
  // StoreReading calls it.
  const bool firstOfRow = measurement.CurrentRepeat == 0;
  if (firstOfRow) page.ClearRepeatList();
  // The callback refers to locals of this call, so it must not be kept after StoreReading returns.
  // It leaves single-beam values as they are; for a double-beam reading `row` must be set, since
  // its RefIF is read.
  auto correct = [&](double v[3]) {
    if (!reading.doubleBeam) return;
    DoubleBeamReading beam;
    beam.ListType = reading.listType;
    for (int ch = 0; ch < 3; ++ch) {
      beam.Reference[ch] = reading.row->RefIF[ch];
      beam.ReferenceLevel[ch] = measurement.Run.ChannelReferenceLevel[ch];
    }
    beam.PlannedReadings = reading.planned;
    beam.FirstOfRow = firstOfRow;
    beam.Interference = measurement.InterferenceTestMode.load() != 0;
    CorrectDoubleBeamSignal(measurement, beam, v);
  };
  run_.StoreReading(reading.listType, reading.row, values, thinned, correct);
  steps_.Host().ReadingStored();
  // A remeasure shows the buffer's readings instead of the row's. Without either, nothing is
  // shown.
  const SAMPLE_PARAMS* target = measurement.Run.RemeasureMode ? &measurement.Run.RemeasureBuffer : reading.row;
  if (target) page.ShowReadings(*target, measurement.CurrentRepeat, values);
}

// The count is capped at kMaxReadings, the size of the local array. With fewer than two readings
// there is no spread to compute: SD and RSD keep what they held, and the count is still returned.
// Outside a remeasure `row` must not be null.
int ReadingRecorder::UpdateSpread(SAMPLE_PARAMS* row) {
  Measurement& measurement = steps_.GetMeasurement();
  SAMPLE_PARAMS& target = measurement.Run.RemeasureMode ? measurement.Run.RemeasureBuffer : *row;
  const int c = std::min<int>(measurement.CurrentRepeat, SAMPLE_PARAMS::kMaxReadings);
  if (c > 1) {
    for (int ch = 0; ch < 3; ++ch) {
      double x[SAMPLE_PARAMS::kMaxReadings];
      for (int i = 0; i < c; ++i) x[i] = target.Reading[ch][i];
      target.SD[ch] = float(StdDev(x, c));
      target.RSD[ch] = float(RSDPercent(x, c));
    }
  }
  return c;
}
