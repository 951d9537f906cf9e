/*
 * Brings the window up to date after a data file is read: the pages are refreshed from the method,
 * the calibration is fitted and the run's sample pointers are reset.
 */
#include "shell/MainDataFileHost.h"


#include "core/Calibration.h"
#include "core/Measurement.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"

// The file code gives the position first, while the window takes the maximum first.
void TMainDataFileHost::ShowProgress(int position, int maximum) { window_.ShowProgress(maximum, position); }

void TMainDataFileHost::RefreshAfterDataLoad() {
  window_.RefreshPagesFromMethod();
  // A sample page built later lays out and scales itself.
  if (TSampleForm* page = pages_.SampleForm.Built()) {
    page->ResetAxes();
    page->TileWindows();
  }
}

void TMainDataFileHost::FitCalibration() { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }

void TMainDataFileHost::AfterDataLoad() {
  RunState& run = window_.GetMeasurement().Run;
  // Both pointers are cleared ahead of the repaint, so it never runs with a pointer to a replaced
  // record.
  run.CurrentSample = nullptr;
  run.LastSample = nullptr;
  if (TSampleForm* page = pages_.SampleForm.Built()) page->SampleFrame()->RepaintGrid();
}
