/*
 * Passes whole-file reads and writes on to StationFile and logs how each one ended, success with
 * its byte count and refusal with its reason.
 */
#include "foundation/SafeFile.h"

#include "foundation/LogCategories.h"
#include "foundation/StationFile.h"

namespace SafeFile {

namespace {

// One log line per refused read or write, with the path and the reason.
bool Refused(const char* what, const QString& path, const QString& reason, QString* error) {
  qCDebug(lcCore).noquote() << what << path << "refused:" << reason;
  if (error) *error = reason;
  return false;
}

}  // namespace

bool Write(const QString& path, const QByteArray& data, QString* error) {
  QString reason;
  // The reason is gathered locally, so it reaches the log even when the caller passes no `error`.
  if (!StationFile::Write(path, data, &reason)) return Refused("write of", path, reason, error);
  qCDebug(lcCore).noquote().nospace() << "wrote " << path << " (" << data.size() << " bytes)";
  return true;
}

bool Read(const QString& path, QByteArray* data, QString* error) {
  QString reason;
  if (!StationFile::Read(path, data, &reason)) return Refused("read of", path, reason, error);
  // The size is read through `data`, which therefore must not be null.
  qCDebug(lcCore).noquote().nospace() << "read " << path << " (" << data->size() << " bytes)";
  return true;
}

}  // namespace SafeFile
