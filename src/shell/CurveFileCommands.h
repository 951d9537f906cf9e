#pragma once
// The standards page's curve-file commands Save (slot 10) and Open
// (slot 12).  Dialogs and boxes go through the presenter.
#include <QString>

#include "core/CurveFile.h"

class Measurement;
class Method;
class Session;

class CurveFileCommands {
 public:
  static constexpr const char* kCurveFilter = "Corvane curve file (*.afdc)";
  static constexpr int kSaveRight = 6;

  CurveFileCommands(Method& method, Measurement& measurement, Session& session, ICurveFileHost* host = nullptr)
      : file_(method, measurement, host), measurement_(measurement), session_(session) {}
  CurveFile& File() { return file_; }

  bool SaveCurveClick() { return SaveCurve(); }
  // Right 6, a name (Save always asks: the name is forgotten after each save
  // and open), the save time, the write.  True when written.
  bool SaveCurve();
  // Offers to save measured standards first (message 234), asks for a file
  // and reads it; message 43 when it cannot be read.
  void OpenCurveClick();

  static QString ForceCurveExtension(const QString& fileName);

 private:
  CurveFile file_;
  Measurement& measurement_;
  Session& session_;
};
