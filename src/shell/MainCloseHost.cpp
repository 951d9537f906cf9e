/*
 * Carries out the close sequence's requests by passing each one to its owner: the polling timer,
 * the start-up connection, the run state or the sample page's file commands. It keeps no state of
 * its own beyond the pointers given at construction, and the start-up connection may be null.
 */
#include "shell/MainCloseHost.h"

#include <QTimer>

#include "core/EmergencyFileWriter.h"
#include "foundation/Constants.h"
#include "foundation/StationFile.h"

#include "core/Measurement.h"
#include "link/InstrumentConnect.h"
#include "shell/FileCommands.h"
#include "shell/MainForm.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"

void TMainCloseHost::DisableTestTimer() { testTimer_->stop(); }

void TMainCloseHost::StopKeepAlive() {
  if (startup_) startup_->StopKeepAlive();
}

void TMainCloseHost::QuietKeepAlive() {
  // The connection can exist without a keep-alive thread, so both are checked.
  if (startup_ && startup_->KeepAlive()) startup_->KeepAlive()->Quiet();
}

void TMainCloseHost::ResetSamplerNeedle(const ExchangeStop* stop) {
  ::ResetSamplerNeedle(window_.GetInstrument(), window_.GetMethod(), stop);
}

// Sets the request flag and returns at once; it does not wait for the run to end.
void TMainCloseHost::RequestSampleStop() { window_.GetMeasurement().Run.StopRequest = 1; }

bool TMainCloseHost::SampleResultsSaved() { return window_.SampleFileCommands().File().Saved(); }

QString TMainCloseHost::SampleDataFileName() { return window_.SampleFileCommands().File().Head.GetFileName(); }

bool TMainCloseHost::SampleRewriteAllowed() { return !window_.SampleFileCommands().SaveAsFailed(); }

bool TMainCloseHost::WriteSampleDataFile() {
  return RewriteDataFile(window_.SampleFileCommands(), window_.GetSession());
}

bool TMainCloseHost::ConfirmDropResults() { return window_.SampleFileCommands().ConfirmDropResults(); }

void TMainCloseHost::ForgetEmergencyCopy() {
  Measurement& measurement = window_.GetMeasurement();
  // Lost data of an earlier run that were not restored stay for the next
  // start.
  if (measurement.KeepEmergencyFileAtExit.load()) return;
  EmergencyFileWriter& copy = window_.SampleEmergencyFile();
  // An inactive writer has no file of its own in use, so the default emergency name is removed
  // instead. The writer is stopped before its file is removed.
  const QString path = copy.Active() ? copy.Path() : EmergencyFileName();
  copy.Stop();
  StationFile::Remove(path, nullptr);
}
