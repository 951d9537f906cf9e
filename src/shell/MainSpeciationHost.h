#pragma once
// What the speciation settings ask of the sample page and the main window:
// the sample page's layout and axes, the second pump's pressure panel and
// the setup page's copy of the values they stored.  The main window
// installs one for its life.
#include "speciation/ISpeciationHost.h"

class QLabel;
class TMainForm;
struct MainPages;

class TMainSpeciationHost : public ISpeciationHost {
 public:
  // `pumpPressurePanel` (null: none) is the second pump's panel of the
  // status rows.
  TMainSpeciationHost(TMainForm& window, MainPages& pages, QLabel* pumpPressurePanel)
      : window_(window), pages_(pages), pumpPressurePanel_(pumpPressurePanel) {}
  // A sample page built later lays out and scales itself.
  void TileSampleWindows() override;
  void ResetSampleAxes() override;
  void ShowPumpPressurePanel(bool visible) override;
  // The setup page shows what the speciation settings stored, so its own
  // Apply never sends the values they replaced.
  void SettingsApplied() override;
  void LampStatesChanged() override;

 private:
  TMainForm& window_;
  MainPages& pages_;
  QLabel* pumpPressurePanel_;
};
