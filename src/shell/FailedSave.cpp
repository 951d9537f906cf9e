/*
 * Words the box for a failed save and reports the failure, first to the run log and then on
 * screen.
 */
#include "shell/FailedSave.h"

#include <QDir>

#include "foundation/MessageTable.h"
#include "foundation/RunLog.h"

QString FailedSaveText(const QString& path, const QString& reason) {
  const QString why = reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
  return QStringLiteral("The file \"%1\" was not saved: %2.\nNothing was written; save it again, to another "
                        "folder or after freeing space.")
      .arg(QDir::toNativeSeparators(path), why);
}

void ReportFailedSave(const QString& path, const QString& reason) {
  // The log gets `reason` as it came, even empty; the stock wording goes only into the box.
  RunLogText(QStringLiteral("Save failed: \"%1\": %2").arg(path, reason));
  ShowError(FailedSaveText(path, reason));
}
