#include "core/WorkstationLifecycle.h"

#include <atomic>

#include <QDebug>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "foundation/StationFile.h"
#include "foundation/TreeFiles.h"
#include "foundation/Presenter.h"

namespace {

// A step of the teardown: its failure ends that step quietly.
void Quietly(const std::function<void()>& step) {
  if (!step) return;
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

bool StartWorkstation(Method& method, Measurement& measurement, const Session& session,
                      const WorkstationLinkHooks& link, QStringList* settingsNotes) {
  for (auto& row : measurement.MeasureStepCounts)
    for (int32_t& count : row) count = 0;

  const QStringList notes = LoadSettings(method, measurement, session);
  if (settingsNotes) *settingsNotes = notes;

  // One level each; a folder that cannot be made is not reported here (the
  // dialogs and writers that use it report their own failures).  The texts
  // are the tree's, which is written only when it is its own station.
  for (const QString& folder : {DataFolder(), StationIsTree() ? TextFolder() : QString(), TemporaryFolder()}) {
    if (!folder.isEmpty()) StationFile::MakeFolder(folder, nullptr);
  }

  if (link.CreateLink) link.CreateLink();
  if (link.StartReceiveThread) link.StartReceiveThread();
  if (link.CreateAccessoryLink) link.CreateAccessoryLink();
  return true;
}

void EndWorkstation(Method& method, Measurement& measurement, Session& session,
                    const WorkstationLinkHooks& link) {
  QString error;
  bool saved = false;
  try {
    saved = SaveSettings(method, measurement, &error);
  } catch (const std::exception& e) {
    error = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  if (!saved) {
    const QString text =
        QStringLiteral("The settings could not be saved to \"%1\".\n%2").arg(IniFileName(), error);
    qWarning().noquote() << text;
    PresentMessage(text, ApplicationTitle(), MB_OK | MB_ICONWARNING);
  }

  bool listsFreed = false;
  if (saved) {
    try {
      measurement.ClearSampleLists();
      measurement.SaSampleList.Clear();
      measurement.StdDeleteList.Clear();
      measurement.ConcList.Clear();
      session.UserList.Clear();
      listsFreed = true;
    } catch (...) {
    }
  }

  // The threads are stopped and joined before the objects they use go, and
  // this runs whatever happened above.
  Quietly(link.StopThreads);
  Quietly(link.FreeAccessoryLink);
  Quietly(link.CloseAndFreeLink);

  if (listsFreed && !measurement.KeepEmergencyFileAtExit.load()) {
    StationFile::Remove(EmergencyFileName(), nullptr);
  }
}
