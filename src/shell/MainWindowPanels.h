#pragma once
// The main window's panels as the pages see them (core/IMainWindowPanels.h).
// The main window installs one for its life.
#include "core/IMainWindowPanels.h"

class TMainForm;

class TMainWindowPanels : public IMainWindowPanels {
 public:
  explicit TMainWindowPanels(TMainForm& window) : window_(window) {}

  void SetLampPanelVisible(int channel, bool visible) override;
  void RefreshStatusPanels() override;
  void RefreshLampCurrents() override;
  void RefreshChannelColors() override;
  void RefreshSampleColumns() override;
  void ShowBusy(const QString& text, bool animate, int icon) override;
  void ShowStatus(const QString& text) override;
  void ShowProgress(int maximum, int position) override;
  void ShowProgressPosition(int position) override;

 private:
  TMainForm& window_;
};
