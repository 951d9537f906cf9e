#pragma once
// The frame every export of a table runs in: the hourglass for its life,
// the busy texts of the format, the main window's gauge (word-processor
// and spreadsheet files only: maximum 4 x the data rows, one step per
// written table row, full before saving, 0 at the end), the Esc check after
// every row, the closing line and, when the export failed, the format's
// message (29, 30 or 31) naming the file and the reason.  GUI thread only.
#include <QString>

#include "report/ResultExport.h"
#include "report/ResultExportTexts.h"

class IMainWindowPanels;
class Measurement;
class Session;

// The failure message `code` of an export with the file it wrote and why it
// failed ("the file could not be written" when the writer gave no reason).
QString ExportFailureText(int code, const QString& file, const QString& error);

class ExportRun {
 public:
  // Clears a latched Esc and shows the hourglass; the busy texts and the
  // gauge go to `panels`.  `file` is the file the export writes.
  ExportRun(Measurement& measurement, Session& session, IMainWindowPanels& panels, ExportFormat format, int dataRows,
            const QString& file);
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  // The busy text of creating the document (office formats only).
  void Creating();
  // The busy text of exporting and the gauge at 0 of its maximum.
  void Exporting();
  // After table row `row` (counted over the whole file): the gauge one step
  // on, the test hook, then the Esc check; false when Esc stops the export.
  bool RowWritten(int row);
  // The closing line for the current user at the export clock's time.
  QString ClosingLine() const;
  // The gauge at its maximum, before the save.
  void GaugeFull();
  // Ends the run: `ok` false shows the format's failure message with the
  // file and `error` (a stop with Esc shows the message alone) and writes
  // them to the run log; the busy text, gauge and cursor go back.  Returns
  // ok.
  bool Finish(bool ok, const QString& error);

  // The error of an export that Esc stopped.
  static constexpr char StoppedWithEsc[] = "stopped with Esc";

 private:
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
  ExportFormat format_;
  QString file_;
  bool movesGauge_;
  int gaugeMax_ = 0;
  int position_ = 0;
  bool cursor_ = true;
  bool finished_ = false;
};

// Runs a whole export of `dataRows` data rows through `writer` into the file
// named after `chosenName` for the user of `session`: `begin()` opens the document; after the title,
// `rows(row)` writes the table, calling row(index) after each table row (it
// returns false when Esc stops the export); then the closing line and the
// save.  Returns whether the file was written.
template <typename Writer, typename Begin, typename Rows>
bool RunExport(Measurement& measurement, Session& session, IMainWindowPanels& panels, Writer& writer, int dataRows,
               const QString& chosenName, Begin begin, Rows rows) {
  const QString file = ExportFileName(chosenName, writer.Format());
  ExportRun run(measurement, session, panels, writer.Format(), dataRows, file);
  QString error;
  const auto rowWritten = [&](int index) {
    if (run.RowWritten(index)) return true;
    error = QString::fromLatin1(ExportRun::StoppedWithEsc);
    return false;
  };
  const auto write = [&]() -> bool {
    run.Creating();
    if (!begin()) return false;
    run.Exporting();
    writer.Title(QString::fromUtf8(_ExportTitle));
    if (!rows(rowWritten)) return false;
    writer.Closing(run.ClosingLine());
    run.GaugeFull();
    return writer.Save(file, &error);
  };
  return run.Finish(write(), error);
}
