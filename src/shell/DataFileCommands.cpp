#include "shell/DataFileCommands.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "shell/FailedSave.h"

namespace {

constexpr int kMessageUnsaved = 28;
constexpr int kMessageUnreadable = 43;

FileDialogRequest Dialog(const QString& folder, const char* filter, const char* suffix) {
  FileDialogRequest r;
  r.directory = folder;
  r.filter = QString::fromLatin1(filter);
  if (suffix) r.defaultSuffix = QString::fromLatin1(suffix);
  return r;
}

}  // namespace

QString DataFileCommands::ForceDataExtension(const QString& fileName) {
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return ((dot > slash) ? fileName.left(dot) : fileName) + QString::fromLatin1(DataFile::kExtension);
}

bool DataFileCommands::IsNothingMeasured() const {
  if (NothingMeasured) return NothingMeasured();
  return !measurement_.HoldsResults();
}

bool DataFileCommands::SaveDataFile() {
  if (!CheckPermission(session_, kSaveRight)) return false;
  FILE_HEAD& head = file_.Head;
  const QString name = head.GetFileName();
  if (name.isEmpty() || QFileInfo(name).suffix().compare("tmp", Qt::CaseInsensitive) == 0) {
    const QString chosen = PresentSaveFile(Dialog(DataFolder(), kDataFilter, "afd"));
    if (chosen.isEmpty()) return false;
    file_.DisplayName = chosen;
    head.SetFileName(ForceDataExtension(chosen));
  }
  head.SetOperatorName(session_.CurrentUserInfo.GetName());
  head.SetTime(DateTimeToFileTime(QDateTime::currentDateTime()));
  head.SetLampParams(method_.LampParams);
  QString error;
  if (!file_.WriteDataFile(head, &error)) {
    // Whatever the file held before, these results are not in it.
    file_.MarkUnsaved();
    ReportFailedSave(head.GetFileName(), error);
    return false;
  }
  saveAsFailed_ = false;
  Caption(file_.DisplayName);
  AddOperationLog(QStringLiteral("save file ") + file_.DisplayName);
  return true;
}

bool DataFileCommands::SaveAsClick() {
  const FILE_HEAD before = file_.Head;
  file_.Head.SetFileName(QString());
  if (SaveDataFile()) return true;
  // A name chosen and not written: the results are in neither file, and
  // the old file is not rewritten behind the analyst's back at the close.
  if (!file_.Head.GetFileName().isEmpty()) saveAsFailed_ = true;
  file_.Head.AssignFileInfo(before);
  return false;
}

bool DataFileCommands::ConfirmDropResults() {
  if (file_.Saved() || IsNothingMeasured()) return true;
  switch (ShowMessageByCode(kMessageUnsaved)) {
    case IDYES:
      return SaveDataFile();
    case IDNO:
      return true;
    default:
      return false;
  }
}

void DataFileCommands::OpenClick() {
  if (!ConfirmDropResults()) return;
  const QString chosen = PresentOpenFile(Dialog(DataFolder(), kDataFilter, nullptr));
  if (chosen.isEmpty() || !CheckFileExists(chosen)) return;
  file_.DisplayName = chosen;
  if (!file_.ReadDataFile(chosen)) {
    ShowMessageByCode(kMessageUnreadable);
    return;
  }
  saveAsFailed_ = false;
  Caption(file_.DisplayName);
  AddOperationLog(QStringLiteral("open file ") + chosen);
}

void DataFileCommands::OpenEmergencyFile() {
  if (!ConfirmDropResults()) return;
  const QString chosen = PresentOpenFile(Dialog(QFileInfo(EmergencyFileName()).path(), kUrgencyFilter, nullptr));
  if (chosen.isEmpty()) return;
  if (!file_.ReadDataFile(chosen)) {
    // A missing file is named as such, not as one of an unknown format.
    if (CheckFileExists(chosen)) ShowMessageByCode(kMessageUnreadable);
    return;
  }
  // Lost data live in no data file: they count as unsaved until saved
  // under a name, so New, Open and the close ask before they go.
  file_.MarkUnsaved();
  Caption(file_.Head.GetFileName());
  AddOperationLog(QStringLiteral("Open the emergency.") + chosen);
}
