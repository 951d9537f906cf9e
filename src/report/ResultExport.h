#pragma once
// Export of the result table to a word-processor document (.odt), a
// spreadsheet workbook (.xlsx) or a TAB-separated text file (.txt).
//
// The export table is the result table in its grid setting (titles, the
// standards of the fit, the unknowns): row 0 the titles, then n data rows.
// Its columns follow the channel configuration: number, name, then IF,
// concentration and unit of each channel of the configuration in the order
// A, B, C (5, 8 or 11 columns); any configuration outside 0..6 gives five
// columns with the three channel columns empty.
//
// The three writers share one frame (RunResultExport): hourglass, busy
// texts, title, the rows with the Esc check after each, the closing line
// "Operator:..  Date:.." and the save under the chosen name with the
// format's extension.  Each writer saves through a temporary file in the
// target folder that replaces the final name only after a complete save, so
// a failed or stopped export leaves an older file of that name as it was.
// GUI thread only.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class IMainWindowPanels;
class Measurement;
class Method;
class Session;

enum class ExportFormat { Word = 1, Excel = 2, Text = 3 };

// ---- The export table ----
int ExportColumnCount(int channelConfiguration);
// Data rows n: the standards of the fit plus the unknowns.
int ExportDataRowCount(Measurement& measurement);
// The cell texts of table row `row` (0 = titles) for the current method.
QStringList ExportRowTexts(Method& method, Measurement& measurement, int row);
// "Operator:<user>  Date:yyyy.mm.dd <time>", the time in the long time
// format of the default locale (without a time-zone part).
QString ExportClosingLine(const QString& user, const QDateTime& when);
// `chosen` with the extension of its file part replaced by the format's
// (".odt", ".xlsx", ".txt"), or with it added when it has none.
QString ExportFileName(const QString& chosen, ExportFormat format);
QString ExportSuffix(ExportFormat format);  // "odt", "xlsx", "txt"

// ---- Writers ----
// What a writer does with the table; the frame calls Begin, Title, one Row
// per table row, Closing, Save, in this order, and stops at the first false
// (or when Esc stops the export).  Nothing reaches the disk before Save.
class IResultExportWriter {
 public:
  virtual ~IResultExportWriter() = default;
  virtual ExportFormat Format() const = 0;
  // An empty document of `rows` x `columns` for `channelConfiguration`.
  virtual bool Begin(int rows, int columns, int channelConfiguration) = 0;
  virtual void Title(const QString& title) = 0;
  virtual void Row(int row, const QStringList& cells) = 0;
  virtual void Closing(const QString& line) = 0;
  // Writes the whole file to `path` (replacing a file of that name only
  // once it is complete); false with the reason in `error`.
  virtual bool Save(const QString& path, QString* error) = 0;
};

// Runs one export through `writer`: the frame above, the failure message
// (29, 30 or 31 by the format) and the reset of busy text, gauge and
// cursor.  True when the file was written.
bool RunResultExport(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                     IResultExportWriter& writer, const QString& chosenName);

// The writer of each format, then RunResultExport.
bool ExportResultTable(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                       ExportFormat format, const QString& chosenName);

// The export command: right 7, the save dialog (three filters, the first
// chosen, overwrite prompt, default suffix following the chosen filter),
// then the writer of the chosen filter.
void ExportResultCommand(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels);

// ---- Test seams ----
// The clock of the closing line (nullptr: the current date and time).
void SetExportClock(std::function<QDateTime()> clock);
// Called after each table row is written, before the Esc check.
void SetExportRowHook(std::function<void(int row)> hook);
// The export clock's time and the row hook (empty when none is set).
QDateTime ExportNow();
const std::function<void(int row)>& ExportRowHookFunction();
