#pragma once
// What the sample page and its measurement run ask of the main window and of
// the other pages.  The sample page lives in a library that links neither the
// shell nor the other pages: the main window hands its implementation to the
// page when it makes it.  Every member does what is stated with it only when
// overridden; the defaults do nothing (LampChangeActive answers false).  A
// change of the results goes out as Measurement::ResultsChanged instead.
// GUI thread only.
#include <QString>

class ISamplePageHost {
 public:
  virtual ~ISamplePageHost() = default;

  // Enables or disables the main window's Stop button.
  virtual void EnableStopButton(bool /*on*/) {}
  // Enables or disables the tool bar and module bar, clears the busy text
  // and restores the default cursor.
  virtual void EnableToolBar(bool /*on*/) {}
  // After a new measurement emptied the lists: the method's sample grid, the
  // standards page (curves emptied, channels shown), the setup page
  // reloaded from the method variables (it sends the lamp currents), the
  // result columns, status and lamp-current panels, channel colours, axis
  // titles, setup element captions and plot colours.
  virtual void RefreshAfterNewMeasurement() {}
  // The rest of a new measurement outside the sample page: the standards
  // page's curve-file header emptied, the setup page's instrument defaults
  // and page enabling reset, the caption back to the application title, the
  // busy text emptied.
  virtual void ResetAfterNewMeasurement() {}
  // A reading or a row was stored by the measurement run: the data file
  // counts as unsaved again and the emergency copy is written at once.
  virtual void ReadingStored() {}
  // The measurement run: the main menus on or off; whether the main
  // window's lamp-change command is active; the switch to the standards
  // page after the refit; a line of the run log.
  virtual void EnableMainMenus(bool /*on*/) {}
  virtual bool LampChangeActive() { return false; }
  virtual void SelectStandardsPage() {}
  virtual void RunLog(const QString& /*line*/) {}
  // The switch to the sample page (the measurement procedure); the
  // reference-beam check of channel 1, 2 or 3 (it shows its own failure
  // box); the Save command of the data file (the real-time scan).
  virtual void SelectSamplePage() {}
  virtual void CheckReferenceBeam(int /*channel*/) {}
  virtual void SaveDataFile() {}
  // The page began (true) or ended showing live points (told on a change
  // only).  GUI thread.
  virtual void LiveShownChanged(bool /*shown*/) {}
};
