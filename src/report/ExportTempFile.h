#pragma once
// A temporary file beside an export's final name.  The writer fills it under
// its own name; Commit renames it onto the final name in one step, so an
// older file of that name stays as it was until the new one is complete.
// A temporary file that was not committed is removed.  For a final name in
// the station the temporary file lies in the account's temporary folder and
// Commit copies it in through StationFile (never through a link).
#include <QString>
#include <QTemporaryFile>

class ExportTempFile {
 public:
  explicit ExportTempFile(const QString& finalPath);
  ~ExportTempFile();
  ExportTempFile(const ExportTempFile&) = delete;
  ExportTempFile& operator=(const ExportTempFile&) = delete;

  // Creates the empty temporary file in the final name's folder (left
  // open, as the device); false with the reason when the folder cannot take it.
  bool Create(QString* error);
  QTemporaryFile& Device() { return file_; }
  QString Path() const { return path_; }
  // Gives the file the permissions of the file it replaces (or rw-r--r--)
  // and renames it onto the final name.
  bool Commit(QString* error);

 private:
  QString finalPath_;
  QString path_;
  QTemporaryFile file_;
  bool inStation_ = false;
  bool committed_ = false;
};
