#pragma once
// The main window's panels as the pages see them (core/IMainWindowPanels.h).
// The main window installs one for its life.
#include "core/IMainWindowPanels.h"

class TMainForm;
struct MainPages;
struct StatusRowLabels;

class TMainWindowPanels : public IMainWindowPanels {
 public:
  // `labels`: the lamp panels and the title and current panels the
  // channel colours paint; `pages`: those the refreshers follow.
  TMainWindowPanels(TMainForm& window, const StatusRowLabels& labels, MainPages& pages)
      : window_(window), labels_(labels), pages_(pages) {}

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
  const StatusRowLabels& labels_;
  MainPages& pages_;
};
