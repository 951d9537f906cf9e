#pragma once
// The measurement data file (".afd") and the emergency file ("QeltoTmp.tmp",
// same format) of the program's current measurement: writing the lists and
// method in force, and reading a file back into them.
//
// Reading parses the whole file into lists and a method of its own and
// installs them only when everything was read: a file that is not a data
// file, too old, cut short or holding impossible counts changes nothing.
// What the windows must do (gauge, refreshing the pages, refitting) goes to
// an IDataFileHost.
#include <QByteArray>
#include <QString>

#include "core/DataFileCodec.h"
#include "core/FileFrame.h"
#include "core/FileHeadRecord.h"

class Measurement;
class Method;

class IDataFileHost {
 public:
  virtual ~IDataFileHost() = default;
  // The main window's progress gauge.
  virtual void ShowProgress(int /*position*/, int /*maximum*/) {}
  // After a read: the setup page reloads the method, the sample page resets
  // its axes, series and windows, the standards page shows its channels and
  // clears its curves, columns, panels, lamps, colours and titles follow.
  virtual void RefreshAfterDataLoad() {}
  // After a read of a file whose curves were fitted.
  virtual void FitCalibration() {}
  // After a read: repaint the results and forget the current-sample
  // selection (its samples are gone).
  virtual void AfterDataLoad() {}
};

class DataFile {
 public:
  static constexpr const char* kExtension = ".afd";
  static constexpr int kEmptyFileSize = 15 + 1 + FILE_HEAD::kSize +
                                        DataFileCodec::kMethodSectionSize + 4 * 4 +
                                        FileFrame::kTrailerSize;  // 817

  DataFile(Method& method, Measurement& measurement, IDataFileHost* host = nullptr);
  void SetHost(IDataFileHost* host) { host_ = host ? host : &noHost_; }

  // The header of the current file (its LoadedFlag is the saved flag) and
  // the name chosen in the last file dialog.
  FILE_HEAD Head;
  QString DisplayName;

  bool Saved() const { return Head.LoadedFlag != 0; }
  // Results changed since the last save or read.
  void MarkUnsaved() { Head.LoadedFlag = 0; }

  // Writes the current lists and method to head.FileName through a
  // temporary file; on success sets the saved flag.  A failure leaves any
  // previous file as it was.
  bool WriteDataFile(FILE_HEAD head, QString* error = nullptr);

  // Writes the current lists and method with the current header to `path`
  // (the emergency copy): no gauge, and the saved flag stays as it is.
  bool WriteCopy(const QString& path, QString* error = nullptr) const;

  // Reads a data or emergency file into the lists and method; true on
  // success.  Afterwards the header's FileName is `path` (absolute), so a
  // later Save writes where the file was opened from.
  bool ReadDataFile(const QString& path);

  // The version of the program writing files (tests pin it).
  FileFrame::Version WriteVersion = FileFrame::ProgramVersion();

 private:
  QByteArray BuildFile(const FILE_HEAD& head, bool gauge) const;
  void Install(const QString& path, const FileFrame::Contents& file, DataFileImage& image);

  IDataFileHost* host_;
  IDataFileHost noHost_;
  // Null only when made through the old constructor.
  Method& method_;
  Measurement& measurement_;
};
