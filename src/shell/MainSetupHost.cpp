/*
 * Passes the setup page's requests on to the method file, its host and those standards and report
 * pages that are already built, holding only borrowed references and pointers to them.
 */
#include "shell/MainSetupHost.h"

#include "measure/TStdForm.h"
#include "report/TKVReportForm.h"
#include "shell/MainPages.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "foundation/RunLog.h"
#include "shell/SharedWindowRoutines.h"

TMainSetupHost::TMainSetupHost(MethodFile& file, IMethodFileHost& methodHost, const PageServices* services,
                               MainPages* pages)
    : services_(services), pages_(pages), file_(file), methodHost_(methodHost) {}

bool TMainSetupHost::NewMeasurement() { return methodHost_.NewMeasurement(); }

// The name is stored before the read, so it is already the new one while the load runs, and it is
// not put back here when the load returns false.
bool TMainSetupHost::LoadMethodFile(const QString& path) {
  file_.MethodFileName = path;
  return file_.LoadMethodFile(path);
}

void TMainSetupHost::UpdateCaption(const QString& fileName) { methodHost_.UpdateCaption(fileName); }

// False without services or with an unset callback; the tests run in that order, so an empty
// callback is never called.
bool TMainSetupHost::StandardsDone() {
  return services_ && services_->StandardsTouched && services_->StandardsTouched();
}

void TMainSetupHost::UpdateResultColumns() {
  // A report page built later takes the columns then.
  if (TKVReportForm* report = pages_ ? pages_->KVReportForm.Built() : nullptr) report->UpdateResultColumns();
}

void TMainSetupHost::ShowStandardsChannels() {
  // A standards page built later shows the channels of the method then.
  if (TStdForm* page = pages_ ? pages_->StdForm.Built() : nullptr) page->ShowChannels();
}
void TMainSetupHost::RefreshStdTitles() { ::RefreshStdTitles(pages_); }

void TMainSetupHost::RunLog(const QString& line) { RunLogText(line); }
