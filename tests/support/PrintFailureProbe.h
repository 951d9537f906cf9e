#pragma once
// Aims the program's PDF printer (QELTO_PRINT_PDF set by the test) at a
// folder that does not exist, so the print cannot start, and records what
// the print command does then: the busy texts (the probe is the panels the
// page is given) and the operation-log lines.
// Everything is put back when the probe ends.
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

#include "core/IMainWindowPanels.h"
#include "core/WindowRoutines.h"
#include "widgets/ApplicationPrinter.h"

class PrintFailureProbe : public IMainWindowPanels {
 public:
  PrintFailureProbe() : file_(ApplicationPrinter().outputFileName()) {
    ApplicationPrinter().setOutputFileName(dir_.filePath(QStringLiteral("no/such/folder/out.pdf")));
    SetOperationLogSink([this](const QString& text) {
      logged << text;
      return QString();
    });
  }
  ~PrintFailureProbe() override {
    SetOperationLogSink({});
    ApplicationPrinter().setOutputFileName(file_);
  }
  void ShowBusy(const QString& text, bool, int) override { busy << text; }
  // True when nothing at all was written into the temporary folder.
  bool NothingWritten() const { return QDir(dir_.path()).isEmpty(); }
  QString Target() const { return ApplicationPrinter().outputFileName(); }
  // The error box of the print, naming the file and the system's reason.
  QString FailureText() const {
    return QStringLiteral("The print to the file \"%1\" failed: No such file or directory. Nothing was printed.")
        .arg(Target());
  }

  QStringList busy;
  QStringList logged;

 private:
  QTemporaryDir dir_;
  QString file_;
};
