#include "report/ExportTempFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

ExportTempFile::ExportTempFile(const QString& finalPath) : finalPath_(finalPath) {
  const QFileInfo info(finalPath);
  file_.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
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
