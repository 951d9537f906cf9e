#include "shell/MainCurveFileHost.h"


#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "setup/TSetupForm.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"

namespace {

// True when `sample` is a record of one of the lists still in memory.
bool StillListed(const Measurement& measurement, const SAMPLE_PARAMS* sample) {
  if (!sample) return false;
  for (const TSampleList* list :
       {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList}) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetItems(i) == sample) return true;
  }
  return false;
}

}  // namespace

void TMainCurveFileHost::ShowProgress(int position, int maximum) { window_.ShowProgress(maximum, position); }

void TMainCurveFileHost::ReloadMeasureParams() {
  if (pages_.SetupForm) pages_.SetupForm->LoadMeasureParams(window_.GetMethod().MeasureParams);
}

void TMainCurveFileHost::SetStandardsDone() { window_.GetMeasurement().Run.StandardsDone = 1; }

void TMainCurveFileHost::TakeLastSampleAsCurrent() {
  RunState& run = window_.GetMeasurement().Run;
  // The standards were replaced: a last sample among them is gone.
  run.CurrentSample = StillListed(window_.GetMeasurement(), run.LastSample) ? run.LastSample : nullptr;
  run.LastSample = nullptr;
}

void TMainCurveFileHost::RestartAfterStandards(int listType) {
  RunState& run = window_.GetMeasurement().Run;
  run.CurrentListType = listType;
  run.CurrentSample = nullptr;
  run.RemeasureBuffer = SAMPLE_PARAMS();
  window_.GetMeasurement().CurrentRepeat = 0;
  window_.GetMeasurement().CurrentStdIndex = 0;
}

void TMainCurveFileHost::ClearCurves() { window_.ClearStandardsCurves(); }

void TMainCurveFileHost::FitCalibration() { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }

void TMainCurveFileHost::AfterCurveLoad() {
  RunState& run = window_.GetMeasurement().Run;
  // Records of the replaced standards are gone.
  if (!StillListed(window_.GetMeasurement(), run.CurrentSample)) run.CurrentSample = nullptr;
  if (!StillListed(window_.GetMeasurement(), run.LastSample)) run.LastSample = nullptr;
  // A sample page built later shows the lists as they are.
  if (TSampleForm* page = pages_.SampleForm.Built()) page->SampleFrame()->RepaintGrid();
}
