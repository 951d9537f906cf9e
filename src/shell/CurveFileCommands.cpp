/*
 * Saves the standard curve to a file and loads one back, both through file_, whose FileHead
 * carries the file name into the write. SaveCurve clears that name after the write, whether it
 * worked or not, and a successful load clears it too, so the next save asks for a name.
 * OpenCurveClick first offers to save measured standards, because loading replaces them.
 */
#include "shell/CurveFileCommands.h"

#include <QDateTime>

#include "core/ParamRecords.h"
#include "core/SampleRecords.h"
#include "core/Measurement.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "foundation/TextCodec.h"
#include "shell/FailedSave.h"

namespace {

constexpr int kMessageUnreadable = 43;
constexpr int kMessageSaveCurveFirst = 234;

FileDialogRequest CurveDialog() {
  FileDialogRequest r;
  r.directory = DataFolder();
  r.filter = QString::fromLatin1(CurveFileCommands::kCurveFilter);
  r.defaultSuffix = QStringLiteral("afdc");
  return r;
}

}  // namespace

QString CurveFileCommands::ForceCurveExtension(const QString& fileName) {
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot counts as the start of an extension only after the last slash: "/d/x.txt" loses ".txt",
  // while "/d.1/x" (dot at 2, slash at 4) is kept whole.
  return ((dot > slash) ? fileName.left(dot) : fileName) + QString::fromLatin1(CurveFile::kExtension);
}

bool CurveFileCommands::SaveCurve() {
  if (!CheckPermission(session_, kSaveRight)) return false;
  FILE_HEAD& head = file_.FileHead;
  // A name already in the head skips both the dialog and the forced extension.
  if (head.GetFileName().isEmpty()) {
    const QString chosen = PresentSaveFile(CurveDialog());
    if (chosen.isEmpty()) return false;
    head.SetFileName(ForceCurveExtension(chosen));
  }
  head.SetTime(DateTimeToFileTime(QDateTime::currentDateTime()));
  QString error;
  if (!file_.WriteCurveFile(head, 0, &error)) {
    const QString failed = head.GetFileName();
    // The next save asks for a name again.
    head.SetFileName(QString());
    ReportFailedSave(failed, error);
    return false;
  }
  const QString saved = head.GetFileName();
  head.SetFileName(QString());
  AddOperationLog(QStringLiteral("Save The standard curve to") + saved);
  return true;
}

void CurveFileCommands::OpenCurveClick() {
  // Measured standards are replaced only after the analyst's answer: No
  // lets them go; Yes keeps them unless they were saved.
  bool measured = false;
  for (int i = 0; i < measurement_.StdList.Count(); ++i) measured |= measurement_.StdList.GetItems(i)->Measured != 0;
  // Yes followed by a save that returns false ends the command before a file is chosen; the other
  // answers go straight to the dialog.
  if (measured && ShowMessageByCode(kMessageSaveCurveFirst) == IDYES && !SaveCurveClick()) return;
  const QString chosen = PresentOpenFile(CurveDialog());
  if (chosen.isEmpty() || !CheckFileExists(chosen)) return;
  switch (file_.ReadCurveFile(chosen)) {
    case CurveFile::ReadResult::Loaded:
      // The standards in memory are the file's now.
      emit measurement_.ResultsChanged();
      // With the name left in place, the next SaveCurve could write over the opened file without
      // asking.
      file_.FileHead.SetFileName(QString());
      AddOperationLog(QString::fromUtf8("打开标准曲线") + chosen);
      break;
    case CurveFile::ReadResult::ChannelsDiffer:
      break;  // the warning was shown; nothing was loaded
    case CurveFile::ReadResult::Unreadable:
      ShowMessageByCode(kMessageUnreadable);
      break;
  }
}
