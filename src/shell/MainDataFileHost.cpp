#include "shell/MainDataFileHost.h"


#include "core/Calibration.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "shell/MainForm.h"

void TMainDataFileHost::ShowProgress(int position, int maximum) { window_.ShowProgress(maximum, position); }

void TMainDataFileHost::RefreshAfterDataLoad() {
  window_.RefreshPagesFromMethod();
  if (SampleForm) {
    SampleForm->ResetAxes();
    SampleForm->TileWindows();
  }
}

void TMainDataFileHost::FitCalibration() { ::FitCalibration(); }

void TMainDataFileHost::AfterDataLoad() {
  if (!SampleForm) return;
  SampleForm->PageRunState().CurrentSample = nullptr;
  SampleForm->PageRunState().LastSample = nullptr;
  SampleForm->SampleFrame()->RepaintGrid();
}
