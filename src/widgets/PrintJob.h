#pragma once
// One print through a printer, from the painter's begin to its end.
//
// A printer that writes a PDF file gets its pages in a temporary file beside
// the chosen one (in the station: in the account's temporary folder, copied
// in without following a link); End checks what was written (a whole PDF ends with its
// trailer) and renames it onto the chosen name only then.  The PDF writer
// reports neither a failed write nor an error state, so this check is the
// only word a full disk gives.  A print that fails leaves no file and keeps
// an older file of the chosen name as it was; the caller reports it with
// ReportFailure once its busy marks are gone.  GUI thread.
#include <QString>

class QPainter;
class QPrinter;

class PrintJob {
 public:
  explicit PrintJob(QPrinter& printer);
  // Ends a job still open (nothing counts as printed) and removes its
  // temporary file; the printer gets its file name back.
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Begins `painter` on the printer; false when it cannot start.
  bool Begin(QPainter& painter);
  // Ends the painter and checks the output; false when the print did not
  // reach the printer or the file.
  bool End(QPainter& painter);
  // The box and the run-log line of a failed Begin or End
  // (ReportPrintFailure).
  void ReportFailure() const;

  // Why the PDF file at `path` is not a whole PDF file, or empty when it is.
  static QString IncompleteReason(const QString& path);

 private:
  void Restore();

  QPrinter& printer_;
  QString file_;  // the chosen PDF file; empty for a printer
  QString temp_;
  QString reason_;  // why the print failed, when the system said
  bool inStation_ = false;  // the temporary file is copied into the station
  bool begun_ = false;
};
