#pragma once
// What the curve file needs of the windows: the gauge, the setup page's
// measurement parameters, the sample page's run position and the standards
// page's curves.  The main window installs it on the standards page's file
// commands while it exists.
#include "core/CurveFile.h"

class TMainForm;
struct MainPages;

class TMainCurveFileHost : public ICurveFileHost {
 public:
  // `pages`: the setup page's parameters and the sample page's grid.
  TMainCurveFileHost(TMainForm& window, MainPages& pages) : window_(window), pages_(pages) {}
  void ShowProgress(int position, int maximum) override;
  void ReloadMeasureParams() override;
  void SetStandardsDone() override;
  void TakeLastSampleAsCurrent() override;
  void RestartAfterStandards(int listType) override;
  void ClearCurves() override;
  void FitCalibration() override;
  void AfterCurveLoad() override;

 private:
  TMainForm& window_;
  MainPages& pages_;
};
