#pragma once
// What the speciation settings ask of the main window and of the sample
// page.  The speciation library links neither the shell nor the measurement
// pages: the main window hands its implementation to the settings window
// when it makes it.  Every member does nothing unless overridden.  GUI
// thread only.
class ISpeciationHost {
 public:
  virtual ~ISpeciationHost() = default;
  // The sample page arranges its windows side by side (its Tile command).
  virtual void TileSampleWindows() {}
  // The sample page sets its plots' ranges again (reading time changed).
  virtual void ResetSampleAxes() {}
  // Shows or hides the main window's pressure panel of pump B.
  virtual void ShowPumpPressurePanel(bool /*visible*/) {}
  // An apply sequence ended: the pages that show the values it stores
  // (gas flows, atomizer temperature, lamp currents, high voltage, reading
  // time) show them from the method now, so none of them sends the old
  // ones back.
  virtual void SettingsApplied() {}
  // A lamp-state bar of the speciation settings moved: the other pages'
  // bars show the new states.
  virtual void LampStatesChanged() {}
};
