#include "shell/MainSamplePageHost.h"

#include <QAction>

#include "core/EmergencyFileWriter.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/RunLog.h"
#include "link/InstrumentConnect.h"
#include "measure/TStdForm.h"
#include "setup/TSetupForm.h"
#include "shell/FileCommands.h"
#include "shell/InstrumentCommands.h"
#include "shell/InstrumentSwitches.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"
#include "shell/PageCommands.h"
#include "shell/ReferenceBeam.h"
#include "shell/SharedWindowRoutines.h"
#include "shell/StartupConnection.h"

void TMainSamplePageHost::LiveShownChanged(bool shown) {
  if (startup_) startup_->KeepAliveLiveShown = shown ? 1 : 0;
}

void TMainSamplePageHost::EnableStopButton(bool on) { stopButton_->setEnabled(on); }

void TMainSamplePageHost::EnableToolBar(bool on) { ::EnableToolBar(&window_, on); }

void TMainSamplePageHost::RefreshAfterNewMeasurement() {
  ::Method& method = window_.GetMethod();
  // Channels a connect over measured rows held back are the method's now.
  TakeReportedChannels(window_.GetInstrument(), method);
  // The whole setup page follows the method in force (restored from the
  // snapshot when a data file had replaced it) and the instrument's
  // channels and sampler (a connection over no measured rows ends with a
  // new measurement); the lamp currents go out again.
  if (TSetupForm* setup = pages_.SetupForm) {
    setup->InstrumentSettingsTab().LoadChannelSettings(method.ChannelParams);
    setup->InstrumentSettingsTab().LoadGasTemperature(method.SamplingParams);
    setup->InstrumentSettingsTab().LoadLampParams(method.LampParams);
    setup->MeasureSettingsTab().LoadVolumes(method.SamplingParams);
    setup->LoadMeasureParams(method.MeasureParams);
    setup->LoadConcUnits(method.StockParams);
    setup->ShowChannelControls();
    setup->LoadMeasureOptions(&method.SystemParams.IntTime);
    setup->InstrumentSettingsTab().UpdateLampCurrentControls();
  }
  window_.ClearStandardsCurves();
  if (TStdForm* standards = pages_.StdForm.Built()) standards->ShowChannels();
  RefreshSampleColumns(method, &pages_);
  window_.RefreshStatusPanels();
  window_.RefreshLampCurrents();
  RefreshChannelColors(method, &labels_, &pages_);
  RefreshAxisTitles(method, &pages_);
  RefreshSetupElements(method, &pages_);
  RefreshPlotColors(&pages_);
}

void TMainSamplePageHost::ResetAfterNewMeasurement() {
  // The new results belong to no file yet: Save asks for a name.
  FILE_HEAD& head = window_.SampleFileCommands().File().Head;
  head.SetFileName(QString());
  head.SetOperator(window_.GetSession().CurrentUserInfo.GetName());
  head.LoadedFlag = 0;
  // The parameter tabs are usable again; their texts stay the method's
  // just loaded (the instrument defaults would hide the values in force,
  // and the next Apply would send them).
  if (pages_.SetupForm) pages_.SetupForm->EnableParameterTabs();
  window_.UpdateCaption(QString());
  window_.ShowBusy(QString());
  // The emptied lists need no emergency copy.
  window_.SampleEmergencyFile().Schedule();
}

void TMainSamplePageHost::ReadingStored() {
  window_.SampleFileCommands().ResultsChanged();
  window_.SampleEmergencyFile().WriteNow();
}

void TMainSamplePageHost::EnableMainMenus(bool on) { window_.EnableMainMenus(on); }

bool TMainSamplePageHost::LampChangeActive() {
  return switches_.TurnLampBtn && ButtonImage(switches_.TurnLampBtn) == ImgLampChange;
}

void TMainSamplePageHost::SelectStandardsPage() { window_.SelectPage(PageStandards); }

void TMainSamplePageHost::RunLog(const QString& line) { RunLogText(line); }

void TMainSamplePageHost::SelectSamplePage() { window_.SelectPage(PageSample); }

void TMainSamplePageHost::CheckReferenceBeam(int channel) {
  const Measurement& measurement = window_.GetMeasurement();
  const Session& session = window_.GetSession();
  // The main window's Stop (or a close) ends the adjustment.
  ::CheckReferenceBeam(window_.GetInstrument(), window_.GetMeasurement(), channel, [&measurement, &session] {
    return measurement.StopRequested.load() != 0 || session.ExitRequested.load();
  });
}

void TMainSamplePageHost::SaveDataFile() { window_.SampleFileCommands().SaveClick(); }
