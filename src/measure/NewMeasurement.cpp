/*
 * Resets a measurement to its empty state in one pass. Two refusals come first, a run in progress
 * and then the guard, and nothing is changed until both have passed. After them the run counters,
 * the row lists, the pointers into those lists and the curve coefficients are cleared, and last
 * the page, when there is one, and the host bring the windows into line with the emptied data.
 */
#include "measure/NewMeasurement.h"

#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "core/MethodSnapshot.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "measure/ISamplePageHost.h"
#include "measure/TSampleForm.h"

namespace {
constexpr char _NewStr[] = "new";
}  // namespace

bool StartNewMeasurement(Method& method, Measurement& measurement, ISamplePageHost& host,
                         const std::function<bool()>& unsavedResultsGuard, TSampleForm* page) {
  RunState& run = measurement.Run;
  // The run holds rows of the lists: they are not emptied under it.
  if (measurement.RunDepth > 0 || measurement.Measuring.load() != 0) {
    ShowInfo(MeasurementActiveText());
    return false;
  }
  // Asked only after the check for a run, so the guard is not called for a request that is refused
  // anyway.
  if (unsavedResultsGuard && !unsavedResultsGuard()) return false;

  run.StandardsDone = 0;
  run.SampleBlanksDone = 0;
  run.WashPending = 0;
  run.BlankRetestMode = 0;
  run.BlankIntervalDue = 0;
  run.SamplesSinceBlank = 0;
  run.SamplesInPass = 0;
  measurement.ClearSampleLists();
  RebuildStdList(method, measurement);
  run.BlankReadingList.Clear();
  measurement.LocatePending = 0;
  // These point at rows of the lists emptied above and must not outlive them.
  run.CurrentSample = nullptr;
  run.LastSample = nullptr;
  measurement.CurrentSampleNo = 0;
  measurement.CurrentRepeat = 0;
  measurement.CurrentStdIndex = 0;
  run.CurrentListType = 0;
  run.SavedListType = 0;
  run.RemeasureMode = 0;
  run.BlankRemeasureMode = 0;
  run.RemeasureCount = 0;
  run.RemeasureBuffer = SAMPLE_PARAMS();
  run.StopPressed = 0;
  run.StopRequest = 0;
  run.StandardsFinished = 0;
  for (auto& coefficients : method.CurveCoef)
    for (int k = 0; k < 4; ++k) coefficients[k] = 0;

  // The flag decides whether the snapshot is put back, so it is tested before the next line clears
  // it.
  if (method.SystemParams.DataFileOpen) RestoreMethodSnapshot(method);
  method.SystemParams.DataFileOpen = 0;

  if (page) page->ClearForNewMeasurement();
  host.RefreshAfterNewMeasurement();
  if (page) page->ArrangeForNewMeasurement();

  run.ReferenceLevel = 0;
  for (double& level : run.ChannelReferenceLevel) level = 0;
  host.ResetAfterNewMeasurement();
  AddOperationLog(QString::fromLatin1(_NewStr));
  return true;
}
