#include "foundation/SafeFile.h"

#include <QFile>
#include <QSaveFile>

namespace SafeFile {

bool Write(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile file(path);
  // Unbuffered, so a short write (full disk, file size limit) shows in the
  // count here instead of vanishing inside a buffered flush that commit()
  // does not check.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (error) *error = file.errorString();
    return false;
  }
  if (file.write(data) != data.size()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  // Nothing is buffered here, so this flush has nothing left to write; it
  // stays as a guard, because commit() does not check a failed flush and
  // would replace the old file with a short one.
  if (!file.flush()) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool Read(const QString& path, QByteArray* data, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  *data = file.readAll();
  if (file.error() != QFile::NoError) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

}  // namespace SafeFile
