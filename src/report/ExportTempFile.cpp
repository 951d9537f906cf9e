#include "report/ExportTempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/StationFile.h"

ExportTempFile::ExportTempFile(const QString& finalPath)
    : finalPath_(finalPath), inStation_(StationFile::InStation(finalPath)) {
  const QFileInfo info(finalPath);
  // The writers open the temporary file by its name: in the station, where
  // any member of the group could swap a name for a link, it lives in the
  // account's temporary folder and is copied in whole at the end.
  const QString folder = inStation_ ? QDir::tempPath() : info.absolutePath();
  file_.setFileTemplate(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  file_.setAutoRemove(false);
}

ExportTempFile::~ExportTempFile() {
  if (file_.isOpen()) file_.close();
  if (!committed_ && !path_.isEmpty()) QFile::remove(path_);
}

bool ExportTempFile::Create(QString* error) {
  if (!file_.open()) {
    if (error) *error = file_.errorString();
    return false;
  }
  path_ = file_.fileName();
  return true;
}

bool ExportTempFile::Commit(QString* error) {
  if (file_.isOpen()) file_.close();
  if (inStation_) {
    // Never through a link; the station's modes (0660, or the replaced
    // file's).
    if (!StationFile::Copy(path_, finalPath_, true, error)) return false;
    QFile::remove(path_);
    committed_ = true;
    return true;
  }
  QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther;
  if (QFileInfo::exists(finalPath_)) permissions = QFile::permissions(finalPath_);
  QFile::setPermissions(path_, permissions);
  // rename() replaces an existing file of the final name in one step.
  if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(finalPath_).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  committed_ = true;
  return true;
}
