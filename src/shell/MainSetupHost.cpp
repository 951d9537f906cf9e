#include "shell/MainSetupHost.h"

#include "measure/TStdForm.h"
#include "report/TKVReportForm.h"
#include "shell/MainForm.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "shell/RunLog.h"
#include "shell/SharedWindowRoutines.h"

TMainSetupHost::TMainSetupHost(MethodFile& file, IMethodFileHost& methodHost, TMainForm* window)
    : window_(window), file_(file), methodHost_(methodHost) {}

bool TMainSetupHost::NewMeasurement() { return methodHost_.NewMeasurement(); }

bool TMainSetupHost::LoadMethodFile(const QString& path) {
  file_.MethodFileName = path;
  return file_.LoadMethodFile(path);
}

void TMainSetupHost::UpdateCaption(const QString& fileName) { methodHost_.UpdateCaption(fileName); }

bool TMainSetupHost::StandardsDone() {
  if (!window_) return false;
  const PageServices& services = window_->PageCommandServices();
  return services.StandardsTouched && services.StandardsTouched();
}

void TMainSetupHost::UpdateResultColumns() {
  // A report page built later takes the columns then.
  if (TKVReportForm* report = window_ ? window_->KVReportForm.Built() : nullptr) report->UpdateResultColumns();
}

void TMainSetupHost::ShowStandardsChannels() {
  // A standards page built later shows the channels of the method then.
  if (TStdForm* page = window_ ? window_->StdForm.Built() : nullptr) page->ShowChannels();
}
void TMainSetupHost::RefreshStdTitles() { ::RefreshStdTitles(window_); }

void TMainSetupHost::RunLog(const QString& line) { RunLogText(line); }
