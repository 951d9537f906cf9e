#pragma once
// Export of the sample page's sample table to a word-processor document
// (.odt), a spreadsheet workbook (.xlsx) or a text file (.txt).
//
// The file holds the title, then one block per result kind whose export
// flag (SystemParams.ExportItem[0..3]: IF, Conc, SD, RSD(%)) is on, in that
// order, and the closing line.  A block is the caption of its tab and a
// table: the title row the table shows on that tab, then rows 1 to R
// (R = CurrentSampleNo + 1), row j the sample of key j - 1 or empty texts
// when no sample holds the key.  The columns are those of the table less
// "Rack No.": "Sample", "Rack type", "Pos." and one per channel of the
// configuration.
//
// The export runs in the frame of the result export (busy texts, gauge
// with maximum 4 x R, Esc after every row, closing line, save through a
// temporary file, failure messages).  GUI thread only.
#include <QString>
#include <QStringList>

#include "report/ResultExport.h"

class IMainWindowPanels;
class Measurement;
class Method;
class Session;

// ---- The export table ----
// R: the data rows of every block.
int SampleExportRowCount(Measurement& measurement);
// Columns of every block: 3 + the channels of the configuration.
int SampleExportColumnCount(Method& method);
// The cell texts of row `row` (0 = titles) of the block of kind `kind`.
QStringList SampleExportRowTexts(Method& method, Measurement& measurement, int kind, int row);
// The caption of a block: the tab's caption ("IF", "Conc", "SD", "RSD(%)").
QString SampleExportCaption(int kind);

// ---- Writers ----
// The frame calls Begin, Title, for every block Caption then its rows
// (Row with row 0 the titles), Closing and Save, in this order.
class ISampleTableExportWriter {
 public:
  virtual ~ISampleTableExportWriter() = default;
  virtual ExportFormat Format() const = 0;
  // An empty document whose tables have `rows` rows (titles included) and
  // `columns` columns.
  virtual bool Begin(int rows, int columns) = 0;
  virtual void Title(const QString& title) = 0;
  // Starts the block of result kind `kind` (0..3).
  virtual void Caption(int kind, const QString& caption) = 0;
  virtual void Row(int row, const QStringList& cells) = 0;
  virtual void Closing(const QString& line) = 0;
  virtual bool Save(const QString& path, QString* error) = 0;
};

// Runs one export through `writer`; true when the file was written.
bool RunSampleTableExport(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                          ISampleTableExportWriter& writer, const QString& chosenName);

// The writer of each format, then RunSampleTableExport.
bool ExportSampleTable(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                       ExportFormat format, const QString& chosenName);

// The sample table's export command (the caller has checked right 7): the
// save dialog on the filter chosen at the last sample-table export (the
// first until then), the writer of the chosen filter, then the operation
// log "Export files to  " with the name the dialog returned.
void ExportSampleTableCommand(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels);
// The log text of an export to `chosenName`.
QString SampleExportLogText(const QString& chosenName);
// The filter index the next sample-table export starts on.
int SampleExportFilterIndex();
