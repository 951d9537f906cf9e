#pragma once
// What the setup page needs of the main window and the other pages.  The
// setup page cannot link the shell or another page: the main window hands it
// an implementation when it makes the page; a test may hand it one with the
// defaults stated below.
#include <QString>

class ISetupPageHost {
 public:
  virtual ~ISetupPageHost() = default;

  // New measurement on the sample page; false when the user kept the old
  // results (Cancel at the unsaved-results question, or a failed save).
  // Default: true.
  virtual bool NewMeasurement() { return true; }
  // Makes `path` the main window's method file and reads it into the
  // program state (the setup loaders run from there); false when it is no
  // readable method file.  Default: false.
  virtual bool LoadMethodFile(const QString& /*path*/) { return false; }
  // The main window's caption for a file name.  Default: nothing.
  virtual void UpdateCaption(const QString& /*fileName*/) {}
  // A standard was measured or a curve file loaded since the last new
  // measurement.  Default: false.
  virtual bool StandardsDone() { return false; }
  // The result table adjusts its columns to the channel configuration.
  // Default: nothing.
  virtual void UpdateResultColumns() {}
  // The standards page hides its warning panel.  Default: nothing.
  virtual void HideStdWarningPanel() {}
  // The standards page shows the channels of the configuration.  Default:
  // nothing.
  virtual void ShowStandardsChannels() {}
  // The standards page's titles follow the concentration units.  Default:
  // nothing.
  virtual void RefreshStdTitles() {}
  // A line of the run log.  Default: nothing.
  virtual void RunLog(const QString& /*line*/) {}
};
