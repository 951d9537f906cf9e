/*
 * Carries the speciation settings' requests to the sample page, the pump panel and the setup page,
 * and does nothing where the page or panel is absent.
 */
#include "shell/MainSpeciationHost.h"

#include <QLabel>

#include "core/Method.h"
#include "measure/TSampleForm.h"
#include "setup/TSetupForm.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"

void TMainSpeciationHost::TileSampleWindows() {
  if (TSampleForm* page = pages_.SampleForm.Built()) page->TileWindows();
}

void TMainSpeciationHost::ResetSampleAxes() {
  if (TSampleForm* page = pages_.SampleForm.Built()) page->ResetAxes();
}

void TMainSpeciationHost::ShowPumpPressurePanel(bool visible) {
  if (pumpPressurePanel_) pumpPressurePanel_->setVisible(visible);
}

// Copies the values out of the window's method, so the method must already hold the new ones when
// this is called.
void TMainSpeciationHost::SettingsApplied() {
  TSetupForm* const page = pages_.SetupForm;
  if (!page) return;
  const Method& method = window_.GetMethod();
  page->InstrumentSettingsTab().LoadGasTemperature(method.SamplingParams);
  page->InstrumentSettingsTab().LoadLampParams(method.LampParams);
  page->MeasureSettingsTab().ShowReadTime(method.MeasureParams.ReadTime);
}

void TMainSpeciationHost::LampStatesChanged() {
  if (TSetupForm* const page = pages_.SetupForm) page->InstrumentSettingsTab().ShowLampStates();
}
