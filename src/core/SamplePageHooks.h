#pragma once
// What the sample page asks of the main window and of the other pages.  The
// sample page lives in a library that links neither the shell nor the other
// pages; the main window installs these routines when it creates the pages.
// A routine that is not installed does nothing (the defaults are stated with
// each member).  GUI thread only.
#include <QString>
#include <functional>

struct SamplePageHooks {
  // Enables or disables the main window's Stop button.
  std::function<void(bool on)> EnableStopButton;
  // Enables or disables the tool bar and module bar, clears the busy text
  // and restores the default cursor.
  std::function<void(bool on)> EnableToolBar;
  // After a new measurement emptied the lists: the method's sample grid, the
  // standards page (curves emptied, channels shown), the setup page
  // reloaded from the method variables (it sends the lamp currents), the
  // result columns, status and lamp-current panels, channel colours, axis
  // titles, setup element captions and plot colours.
  std::function<void()> RefreshAfterNewMeasurement;
  // The rest of a new measurement outside the sample page: the standards
  // page's curve-file header emptied, the setup page's instrument defaults
  // and page enabling reset, the caption back to the application title, the
  // busy text emptied.
  std::function<void()> ResetAfterNewMeasurement;
  // Results changed after they were last saved (a reading stored or
  // deleted, a row deleted, a standard excluded or included, a refit, a
  // correction factor, a dilution): the data file counts as unsaved again,
  // so New, Open and the close ask before the results go.
  std::function<void()> ResultsChanged;
  // A reading or a row was stored by the measurement run: as
  // ResultsChanged, and the emergency copy is written at once (default:
  // ResultsChanged).
  std::function<void()> ReadingStored;
  // The measurement run: the main menus on or off; whether the main
  // window's lamp-change command is active (default false); the switch to
  // the standards page after the refit; a line of the run log.
  std::function<void(bool on)> EnableMainMenus;
  std::function<bool()> LampChangeActive;
  std::function<void()> SelectStandardsPage;
  std::function<void(const QString& line)> RunLog;
  // The switch to the sample page (the measurement procedure); the
  // reference-beam check of channel 1, 2 or 3 (it shows its own failure
  // box); the Save command of the data file (the real-time scan).
  std::function<void()> SelectSamplePage;
  std::function<void(int channel)> CheckReferenceBeam;
  std::function<void()> SaveDataFile;
};

// Calls SamplePageServices().ResultsChanged when it is installed.
void NoteResultsChanged();
// Calls SamplePageServices().ReadingStored, or ResultsChanged without it.
void NoteReadingStored();

SamplePageHooks& SamplePageServices();
