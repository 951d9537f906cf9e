/*
 * Keeps the copy on disk in step with the results in memory. A change ends in WriteNow, called
 * directly or through the one call that Schedule has queued; it moves a foreign file aside, writes
 * or removes the copy and hands the result to Outcome. The flag owned_ links these steps: it tells
 * whether the file at path_ may be replaced.
 */
#include "core/EmergencyFileWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "core/DataFile.h"
#include "core/Measurement.h"
#include "core/WorkstationLifecycle.h"
#include "foundation/StationFile.h"

void EmergencyFileWriter::Start(const QString& path) {
  path_ = path;
  // A file already at the new path counts as foreign until Adopt or a successful copy.
  owned_ = false;
}

void EmergencyFileWriter::Stop() { path_.clear(); }

void EmergencyFileWriter::Schedule() {
  if (!Active() || pending_) return;
  pending_ = true;
  QTimer::singleShot(0, &context_, [this] {
    // Cleared before the write, so that a change arriving during it can queue another.
    pending_ = false;
    WriteNow();
  });
}

void EmergencyFileWriter::Report(const QString& line) const {
  if (Log) Log(line);
}

bool EmergencyFileWriter::MoveLostDataAside(QString* failure) {
  if (owned_ || !QFileInfo::exists(path_)) return true;
  const QFileInfo info(path_);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside;
  // A second move within the same second finds the name taken and gets "-1" after the stamp.
  for (int n = 0;; ++n) {
    aside = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp +
            (n ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".tmp");
    if (!QFileInfo::exists(aside)) break;
  }
  QString why;
  if (!StationFile::Rename(path_, aside, &why)) {
    *failure = QStringLiteral("Emergency copy not written: the lost data in \"%1\" could not be moved aside: %2")
                   .arg(path_, why);
    return false;
  }
  Report(QStringLiteral("Lost data of an earlier run moved to \"%1\"").arg(aside));
  // The path now holds this run's copy, which an orderly exit deletes.
  measurement_.KeepEmergencyFileAtExit = false;
  return true;
}

bool EmergencyFileWriter::Outcome(bool ok, const QString& line) {
  if (!ok) Report(line);
  // A repeated failure is logged above each time but signalled once, at the change.
  if (ok == !failing_) return ok;
  failing_ = !ok;
  if (FailureChanged) FailureChanged(ok ? QString() : line);
  return ok;
}

bool EmergencyFileWriter::WriteNow() {
  if (!Active()) return true;
  if (!measurement_.HoldsResults()) {
    // Nothing to lose: no copy (this run's copy of emptied lists goes).
    QString why;
    if (owned_ && QFileInfo::exists(path_) && !StationFile::Remove(path_, &why))
      return Outcome(false, QStringLiteral("Emergency copy \"%1\" could not be removed: %2").arg(path_, why));
    return Outcome(true, QString());
  }
  QString line;
  if (!MoveLostDataAside(&line)) return Outcome(false, line);
  QString error;
  if (!file_.WriteCopy(path_, &error))
    return Outcome(false, QStringLiteral("Emergency copy \"%1\" not written: %2").arg(path_, error));
  owned_ = true;
  return Outcome(true, QString());
}
