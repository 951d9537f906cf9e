#pragma once
// What the speciation settings ask of the main window and of the sample
// page.  The speciation library links neither the shell nor the measurement
// pages; the main window installs these routines when it creates the pages.
// A routine that is not installed does nothing.  GUI thread only.
#include <functional>

struct SpeciationHooks {
  // The sample page arranges its windows side by side (its Tile command).
  std::function<void()> TileSampleWindows;
  // The sample page sets its plots' ranges again (reading time changed).
  std::function<void()> ResetSampleAxes;
  // Shows or hides the main window's pressure panel of pump B.
  std::function<void(bool visible)> ShowPumpPressurePanel;
};

SpeciationHooks& SpeciationServices();
