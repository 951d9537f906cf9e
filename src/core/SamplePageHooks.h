#pragma once
// The setup page's report that it changed the results (a sample row added,
// edited or deleted, sample blanks set): until the setup page emits its
// Measurement's ResultsChanged itself, the main window installs a routine
// that does.  Every other page emits Measurement::ResultsChanged.  A routine
// that is not installed does nothing.  GUI thread only.
#include <functional>

struct SamplePageHooks {
  std::function<void()> ResultsChanged;
};

// Calls SamplePageServices().ResultsChanged when it is installed.
void NoteResultsChanged();

SamplePageHooks& SamplePageServices();
