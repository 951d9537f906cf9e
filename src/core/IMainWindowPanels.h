#pragma once
// What the pages need of the main window's panels: the lamp panels and the
// status rows, the lamp-current panels, the channel colours, the sample
// columns, the busy text and the progress gauge.  The pages cannot link the
// shell: the main window hands its implementation to each page (and to the
// routines that show a busy text or the gauge) when it makes them.  A plain
// IMainWindowPanels does nothing.  GUI thread only.
#include <QString>

class IMainWindowPanels {
 public:
  virtual ~IMainWindowPanels() = default;

  // Shows or hides the lamp panel of channel 0 (A), 1 (B) or 2 (C).
  virtual void SetLampPanelVisible(int /*channel*/, bool /*visible*/) {}
  // Temperature panel and lamp panels from the method.
  virtual void RefreshStatusPanels() {}
  // Lamp-current panels from the method's lamp parameters.
  virtual void RefreshLampCurrents() {}
  // Every place that shows the channel colours.
  virtual void RefreshChannelColors() {}
  // Columns of the sample table and of the repeat list by the configuration.
  virtual void RefreshSampleColumns() {}
  // The `icon` of ShowBusy that stands for the program's own icon.
  static constexpr int kProgramIcon = 101;
  // Busy text of the status bar; an empty text shows the link state again.
  // With `animate`, `icon` (a tool image index, kProgramIcon, -1 for none)
  // becomes the busy picture.
  virtual void ShowBusy(const QString& /*text*/, bool /*animate*/ = false, int /*icon*/ = -1) {}
  // A line of the status bar's first panel that stays until the next one
  // (what the last action did).
  virtual void ShowStatus(const QString& /*text*/) {}
  // Maximum and position of the progress gauge.
  virtual void ShowProgress(int /*maximum*/, int /*position*/) {}
  // Position of the progress gauge alone (its maximum stays).
  virtual void ShowProgressPosition(int /*position*/) {}
};
