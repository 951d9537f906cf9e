#include "shell/FileCommands.h"

#include "core/Calibration.h"
#include "core/EmergencyFileWriter.h"
#include "core/Globals.h"
#include "core/Session.h"
#include "shell/PageCommands.h"
#include "shell/StartupConnection.h"

namespace {

constexpr int kSaveRight = 6;

class RefitHost : public IDataFileHost {
 public:
  void FitCalibration() override { ::FitCalibration(); }
};

class CurveRefitHost : public ICurveFileHost {
 public:
  void FitCalibration() override { ::FitCalibration(); }
};

RefitHost& DefaultDataHost() {
  static RefitHost host;
  return host;
}

CurveRefitHost& DefaultCurveHost() {
  static CurveRefitHost host;
  return host;
}

}  // namespace

DataFileCommands& SampleFileCommands() {
  static DataFileCommands commands(&DefaultDataHost());
  return commands;
}

EmergencyFileWriter& SampleEmergencyFile() {
  static EmergencyFileWriter writer(SampleFileCommands().File());
  return writer;
}

CurveFileCommands& StandardsFileCommands() {
  static CurveFileCommands commands(&DefaultCurveHost());
  return commands;
}

void SetFileHosts(IDataFileHost* dataHost, ICurveFileHost* curveHost) {
  SampleFileCommands().File().SetHost(dataHost ? dataHost : &DefaultDataHost());
  StandardsFileCommands().File().SetHost(curveHost ? curveHost : &DefaultCurveHost());
}

void InstallFileCommands(StartupHooks& hooks) {
  SetPageOperation(PageOperation::SampleSaveClick, [](QObject*) { SampleFileCommands().SaveClick(); });
  SetPageOperation(PageOperation::SampleSaveAsClick,
                   [](QObject*) { SampleFileCommands().SaveAsClick(); });
  SetPageOperation(PageOperation::SampleOpenClick, [](QObject*) { SampleFileCommands().OpenClick(); });
  SetPageOperation(PageOperation::StdSaveCurve,
                   [](QObject*) { StandardsFileCommands().SaveCurveClick(); });
  SetPageOperation(PageOperation::StdOpenCurve,
                   [](QObject*) { StandardsFileCommands().OpenCurveClick(); });
  PageCommandServices().OpenEmergencyFile = [] { SampleFileCommands().OpenEmergencyFile(); };
  hooks.ReadDataFile = [](const QString& path) {
    return SampleFileCommands().File().ReadDataFile(path);
  };
  // The restored lost data have no file: Save asks for a name, and they
  // count as unsaved until then (the close asks before they go).  Later
  // copies replace the file they came from.
  hooks.ForgetDataFileName = [] {
    DataFile& file = SampleFileCommands().File();
    file.Head.SetFileName(QString());
    file.MarkUnsaved();
    SampleEmergencyFile().Adopt();
  };
}

bool SampleResultsSaved() { return SampleFileCommands().File().Saved(); }

QString SampleDataFileName() { return SampleFileCommands().File().Head.GetFileName(); }

bool RewriteSampleDataFile(const Session& session) {
  if (!session.CurrentUserInfo.HasRight(kSaveRight)) return false;
  DataFile& file = SampleFileCommands().File();
  return file.WriteDataFile(file.Head);
}
