#include "shell/MainCurveFileHost.h"


#include "core/Calibration.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "setup/TSetupForm.h"
#include "shell/MainForm.h"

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
  if (window_.SetupForm) window_.SetupForm->LoadMeasureParams(window_.GetMethod().MeasureParams);
}

void TMainCurveFileHost::SetStandardsDone() {
  if (window_.SampleForm) window_.SampleForm->PageRunState().StandardsDone = 1;
}

void TMainCurveFileHost::TakeLastSampleAsCurrent() {
  if (!window_.SampleForm) return;
  // The standards were replaced: a last sample among them is gone.
  window_.SampleForm->PageRunState().CurrentSample =
      StillListed(window_.GetMeasurement(), window_.SampleForm->PageRunState().LastSample) ? window_.SampleForm->PageRunState().LastSample : nullptr;
  window_.SampleForm->PageRunState().LastSample = nullptr;
}

void TMainCurveFileHost::RestartAfterStandards(int listType) {
  if (!window_.SampleForm) return;
  window_.SampleForm->PageRunState().CurrentListType = listType;
  window_.SampleForm->PageRunState().CurrentSample = nullptr;
  window_.SampleForm->PageRunState().RemeasureBuffer = SAMPLE_PARAMS();
  window_.GetMeasurement().CurrentRepeat = 0;
  window_.GetMeasurement().CurrentStdIndex = 0;
}

void TMainCurveFileHost::ClearCurves() {
  if (window_.StdForm) window_.StdForm->ClearCurves();
}

void TMainCurveFileHost::FitCalibration() { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }

void TMainCurveFileHost::AfterCurveLoad() {
  if (!window_.SampleForm) return;
  // Records of the replaced standards are gone.
  if (!StillListed(window_.GetMeasurement(), window_.SampleForm->PageRunState().CurrentSample)) window_.SampleForm->PageRunState().CurrentSample = nullptr;
  if (!StillListed(window_.GetMeasurement(), window_.SampleForm->PageRunState().LastSample)) window_.SampleForm->PageRunState().LastSample = nullptr;
  window_.SampleForm->SampleFrame()->RepaintGrid();
}
