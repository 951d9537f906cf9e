#include "report/ExportTempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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
  // A replaced file keeps its mode; a new one gets the account's umask's.
  struct stat st {};
  const mode_t mode = ::stat(QFile::encodeName(finalPath_).constData(), &st) == 0 && S_ISREG(st.st_mode)
                          ? st.st_mode & 07777
                          : StationFile::NewFileMode();
  ::chmod(QFile::encodeName(path_).constData(), mode);
  // rename() replaces an existing file of the final name in one step.
  if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(finalPath_).constData()) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  committed_ = true;
  return true;
}
