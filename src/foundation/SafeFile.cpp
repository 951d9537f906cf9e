#include "foundation/SafeFile.h"

#include <QFile>
#include <QSaveFile>

#include "foundation/LogCategories.h"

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
  QSaveFile file(path);
  // Unbuffered, so a short write (full disk, file size limit) shows in the
  // count here instead of vanishing inside a buffered flush that commit()
  // does not check.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return Refused("write of", path, file.errorString(), error);
  // A short count (the disk filled up, a size limit) sets no error: the
  // write of the rest then fails with the system's reason.
  qint64 written = 0;
  while (written < data.size()) {
    const qint64 n = file.write(data.constData() + written, data.size() - written);
    if (n <= 0) {
      const QString reason = file.error() != QFileDevice::NoError
                                 ? file.errorString()
                                 : QStringLiteral("The file could not be written completely (disk full?)");
      file.cancelWriting();
      return Refused("write of", path, reason, error);
    }
    written += n;
  }
  // Nothing is buffered here, so this flush has nothing left to write; it
  // stays as a guard, because commit() does not check a failed flush and
  // would replace the old file with a short one.
  if (!file.flush()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return Refused("write of", path, reason, error);
  }
  if (!file.commit()) return Refused("write of", path, file.errorString(), error);
  qCDebug(lcCore).noquote().nospace() << "wrote " << path << " (" << data.size() << " bytes)";
  return true;
}

bool Read(const QString& path, QByteArray* data, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Refused("read of", path, file.errorString(), error);
  *data = file.readAll();
  if (file.error() != QFile::NoError) return Refused("read of", path, file.errorString(), error);
  qCDebug(lcCore).noquote().nospace() << "read " << path << " (" << data->size() << " bytes)";
  return true;
}

}  // namespace SafeFile
