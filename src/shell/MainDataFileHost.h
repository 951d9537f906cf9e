#pragma once
// What the data file needs of the windows: the gauge, the pages shown again
// from the method and lists read.  The main window installs it on the
// sample page's file commands while it exists.
#include "core/DataFile.h"

class TMainForm;
struct MainPages;

class TMainDataFileHost : public IDataFileHost {
 public:
  // `pages`: the sample page, when built.
  TMainDataFileHost(TMainForm& window, MainPages& pages) : window_(window), pages_(pages) {}
  void ShowProgress(int position, int maximum) override;
  // The pages from the method read; the sample page resets its axes and
  // tiles its windows again.
  void RefreshAfterDataLoad() override;
  void FitCalibration() override;
  // The results grid repainted; the sample page's current and last sample
  // forgotten (their records went with the old lists).
  void AfterDataLoad() override;

 private:
  TMainForm& window_;
  MainPages& pages_;
};
