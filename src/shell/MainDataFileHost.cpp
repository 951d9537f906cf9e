#include "shell/MainDataFileHost.h"


#include "core/Calibration.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "shell/MainForm.h"

void TMainDataFileHost::ShowProgress(int position, int maximum) { window_.ShowProgress(maximum, position); }

void TMainDataFileHost::RefreshAfterDataLoad() {
  window_.RefreshPagesFromMethod();
  if (window_.SampleForm) {
    window_.SampleForm->ResetAxes();
    window_.SampleForm->TileWindows();
  }
}

void TMainDataFileHost::FitCalibration() { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }

void TMainDataFileHost::AfterDataLoad() {
  if (!window_.SampleForm) return;
  window_.SampleForm->PageRunState().CurrentSample = nullptr;
  window_.SampleForm->PageRunState().LastSample = nullptr;
  window_.SampleForm->SampleFrame()->RepaintGrid();
}
