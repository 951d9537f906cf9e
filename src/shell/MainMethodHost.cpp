/*
 * Passes the method file commands' requests straight on to the main window or its services.
 */
#include "shell/MainMethodHost.h"

#include "core/Calibration.h"
#include "shell/MainForm.h"
#include "shell/PageCommands.h"

// The window takes the maximum first, so the two numbers change places here; both are ints, and
// the compiler would not notice a mix-up.
void TMainMethodHost::ShowProgress(int position, int maximum) { window_.ShowProgress(maximum, position); }

void TMainMethodHost::UpdateCaption(const QString& fileName) { window_.UpdateCaption(fileName); }

bool TMainMethodHost::NewMeasurement() {
  const PageServices& services = window_.PageCommandServices();
  // With no such service installed there is nothing to ask, and the answer is true.
  return services.NewMeasurement ? services.NewMeasurement() : true;
}

void TMainMethodHost::RefreshAfterMethodLoad() { window_.RefreshPagesFromMethod(); }

// The leading :: selects the free function; the bare name would find this member instead.
void TMainMethodHost::FitCalibration() { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }
