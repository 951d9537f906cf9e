/*
 * Binds the save and open commands to the page slots, the File menu and the start-up as small
 * lambdas. These hold references, so the command objects must live as long as the bindings. The
 * start-up hooks share the same data file as the page commands, so what they read, rename or mark
 * unsaved is what a later save sees.
 */
#include "shell/FileCommands.h"

#include "core/EmergencyFileWriter.h"
#include "core/Session.h"
#include "shell/FailedSave.h"
#include "shell/PageCommands.h"
#include "shell/StartupConnection.h"

namespace {

constexpr int kSaveRight = 6;

// The slots that RemoveFileCommands empties; a slot newly bound in InstallFileCommands belongs
// here too, or its lambda stays behind.
constexpr PageOperation kFileOperations[] = {PageOperation::SampleSaveClick, PageOperation::SampleSaveAsClick,
                                             PageOperation::SampleOpenClick, PageOperation::StdSaveCurve,
                                             PageOperation::StdOpenCurve};

}  // namespace

void InstallFileCommands(DataFileCommands& data, CurveFileCommands& curves, EmergencyFileWriter& emergency,
                         PageServices& services, StartupHooks& hooks) {
  SetPageOperation(services, PageOperation::SampleSaveClick, [&data](QObject*) { data.SaveClick(); });
  SetPageOperation(services, PageOperation::SampleSaveAsClick, [&data](QObject*) { data.SaveAsClick(); });
  SetPageOperation(services, PageOperation::SampleOpenClick, [&data](QObject*) { data.OpenClick(); });
  SetPageOperation(services, PageOperation::StdSaveCurve, [&curves](QObject*) { curves.SaveCurveClick(); });
  SetPageOperation(services, PageOperation::StdOpenCurve, [&curves](QObject*) { curves.OpenCurveClick(); });
  services.OpenEmergencyFile = [&data] { data.OpenEmergencyFile(); };
  hooks.ReadDataFile = [&data](const QString& path) { return data.File().ReadDataFile(path); };
  // The restored lost data have no file: Save asks for a name, and they
  // count as unsaved until then (the close asks before they go).  Later
  // copies replace the file they came from.
  hooks.ForgetDataFileName = [&data, &emergency] {
    DataFile& file = data.File();
    // With an empty name SaveDataFile asks for one instead of writing to the old path.
    file.Head.SetFileName(QString());
    file.MarkUnsaved();
    emergency.Adopt();
  };
}

void RemoveFileCommands(PageServices& services) {
  for (PageOperation operation : kFileOperations) SetPageOperation(services, operation, {});
  services.OpenEmergencyFile = {};
}

bool RewriteDataFile(DataFileCommands& data, const Session& session) {
  // A missing right gives a plain false with no box, unlike SaveDataFile, which goes through
  // CheckPermission.
  if (!session.CurrentUserInfo.HasRight(kSaveRight)) return false;
  DataFile& file = data.File();
  QString error;
  if (file.WriteDataFile(file.Head, &error)) return true;
  file.MarkUnsaved();
  ReportFailedSave(file.Head.GetFileName(), error);
  return false;
}
