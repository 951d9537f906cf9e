#pragma once
// The sample page's file commands: Save, Save As, Open, the File menu's
// "OpenUrgency(&U)..." and the guard that asks before unsaved results are
// dropped.  Dialogs and boxes go through the presenter; the caption and the
// refreshing of the pages go to the data file's host and to `UpdateCaption`.
#include <QString>
#include <functional>

#include "core/DataFile.h"

class Measurement;
class Method;
class Session;

class DataFileCommands {
 public:
  static constexpr const char* kDataFilter = "Corvane data file (*.afd)";
  static constexpr const char* kUrgencyFilter = "Corvane urgency file (*.tmp)";
  static constexpr int kSaveRight = 6;

  DataFileCommands(Method& method, Measurement& measurement, Session& session, IDataFileHost* host = nullptr)
      : file_(method, measurement, host), method_(method), measurement_(measurement), session_(session) {}

  DataFile& File() { return file_; }

  // The main window's caption for a file name (default: nothing).
  std::function<void(const QString&)> UpdateCaption;
  // True when there are no results to lose (default: the measurement holds
  // none, see Measurement::HoldsResults).
  std::function<bool()> NothingMeasured;

  // Save proper: right 6, a name when there is none or it is a ".tmp", the
  // header's operator, time and lamps, the write.  True when written.
  bool SaveDataFile();
  void SaveClick() { SaveDataFile(); }
  // Save under a new name; a cancelled or failed save keeps the old name.
  bool SaveAsClick();
  // The last Save As chose a name and could not write it, and nothing was
  // saved or opened since: the close asks before the results go instead of
  // rewriting the old file.
  bool SaveAsFailed() const { return saveAsFailed_; }
  void OpenClick();
  void OpenEmergencyFile();

  // The unsaved-results guard (message 28): true when the command may go on.
  bool ConfirmDropResults();

  // Results changed after the last save or read.
  void ResultsChanged() { file_.MarkUnsaved(); }

  // `fileName` with its extension replaced by (or extended with) ".afd".
  static QString ForceDataExtension(const QString& fileName);

 private:
  bool IsNothingMeasured() const;
  void Caption(const QString& name) {
    if (UpdateCaption) UpdateCaption(name);
  }

  DataFile file_;
  bool saveAsFailed_ = false;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
};
