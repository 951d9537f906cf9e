#pragma once
// What the method file commands need of the windows: the progress gauge,
// the caption, a new measurement before a method is read, the pages'
// refresh after it and the curves' fit.  The main window installs one for
// its life.
#include "shell/MethodFile.h"

class TMainForm;

class TMainMethodHost : public IMethodFileHost {
 public:
  explicit TMainMethodHost(TMainForm& window) : window_(window) {}
  void ShowProgress(int position, int maximum) override;
  void UpdateCaption(const QString& fileName) override;
  bool NewMeasurement() override;
  void RefreshAfterMethodLoad() override;
  void FitCalibration() override;

 private:
  TMainForm& window_;
};
