#pragma once
// The method file (".met"): saving and loading the analyst's method, and the
// main window's File menu commands that do it.
//
// The commands hold no widgets: dialogs and boxes go through the presenter,
// and what the windows must do (progress gauge, caption, refreshing the
// pages, refitting) goes to an IMethodFileHost that the main window
// provides.
#include <QString>
#include <cstdint>

#include "core/FileFrame.h"
#include "core/FileHeadRecord.h"
#include "core/MethodBodyCodec.h"
#include "core/MethodState.h"


// What the method commands need from the windows.  Every hook has a default
// that does nothing, so a test or a tool can run the commands alone.
class IMethodFileHost {
 public:
  virtual ~IMethodFileHost() = default;
  // The main window's progress gauge.
  virtual void ShowProgress(int /*position*/, int /*maximum*/) {}
  // The main window's caption for a file name.
  virtual void UpdateCaption(const QString& /*fileName*/) {}
  // Starts a new measurement before a method is opened (the sample page's
  // NewMeasurement); false when the user kept the unsaved results, and then
  // no method is loaded.
  virtual bool NewMeasurement() { return true; }
  // After a load: the sample page's current list becomes the carrier blanks
  // and its current sample none.
  virtual void ResetRunPosition() {}
  // After a load: the setup, sample and standards pages and the main window
  // show the new method (channel settings, gas and temperature, lamps,
  // volumes, options, parameters, units, axes, series, columns, status
  // panels, colours, titles, curves).
  virtual void RefreshAfterMethodLoad() {}
  // After a load whose curves were fitted: fit and draw them again from the
  // standards in memory.
  virtual void FitCalibration() {}
};

class Method;
class Measurement;
class Session;
class MethodFile {
 public:
  static constexpr const char* kFilter = "Corvane method file (*.met)";
  static constexpr const char* kExtension = ".met";
  static constexpr int kFileSize = 17 + 1 + FILE_HEAD::kSize + MethodBodyCodec::kSize + 6;  // 795

  MethodFile(Method& method, Measurement& measurement, Session& session, IMethodFileHost* host = nullptr);

  // The header of the method file last loaded or saved, and the name last
  // chosen in a method dialog (shown in the caption).
  FILE_HEAD MethodHead;
  QString MethodFileName;

  // File menu "SaveMethod(&T)...": asks for a name and saves.  No right is
  // needed; it also works during a measurement.
  void SaveMethodClick();
  // File menu "OpenMethod(&M)..." is the setup page's "Loading Method",
  // which reaches LoadMethodFile through the main window.

  // Reads a method file into the program state; true on success.  A file
  // that is not a method file, or whose method is cut short, changes nothing
  // and gives false (the caller shows message 43).  When applying the method
  // fails part way (an exception from a window), what was applied stays,
  // the standards and samples stay as they were and the result is false.
  bool LoadMethodFile(const QString& path);
  // Writes the current method to head.FileName; true on success.  A failed
  // write leaves any previous file as it was, shows nothing and gives its
  // reason in `error` (SaveMethodClick shows it).
  bool WriteMethodFile(FILE_HEAD head, QString* error = nullptr);

  // The method body of the program's current state.
  MethodBody CurrentMethod();
  // `fileName` with its extension replaced by (or extended with) ".met".
  static QString ForceMethodExtension(const QString& fileName);

 private:
  void ApplyMethod(const FileFrame::Contents& file, const MethodBody& body, int version);

  IMethodFileHost* host_;
  IMethodFileHost noHost_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
};
