/*
 * Builds the export table from the result-table texts and feeds it row by row to a format-specific
 * writer. The command checks the permission, asks for a file name and maps the chosen filter to a
 * format; ExportResultTable creates the matching writer, and RunResultExport hands RunExport two
 * callbacks, one that begins the document and one that writes the rows. Each table function passes
 * the same switches (false, true, false), which keeps row count and row contents in step. The
 * clock and the row hook are process-wide state held in function-local statics.
 */
#include "report/ResultExport.h"

#include <QLocale>
#include <memory>
#include <utility>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "foundation/Presenter.h"
#include "report/ExportRun.h"
#include "report/OdtExportWriter.h"
#include "report/ResultCellTexts.h"
#include "report/ResultExportTexts.h"
#include "report/TextExportWriter.h"
#include "report/XlsxExportWriter.h"

namespace {

constexpr int kExportRight = 7;

// A function-local static is constructed on first use, so a setter works even during static
// initialisation. It starts empty, which ExportNow reads as the current time.
std::function<QDateTime()>& ExportClock() {
  static std::function<QDateTime()> clock;
  return clock;
}

std::function<void(int)>& ExportRowHook() {
  static std::function<void(int)> hook;
  return hook;
}

// The locale's long time pattern without its time-zone part, as a clock of
// the desktop shows it.
QString LongTimePattern(const QLocale& locale) {
  const QString pattern = locale.timeFormat(QLocale::LongFormat);
  QString out;
  bool quoted = false;
  for (const QChar ch : pattern) {
    if (ch == u'\'') quoted = !quoted;
    // Letters inside quotes are literal text and stay. "HH:mm:ss t" loses its t, and simplified()
    // then removes the blank left at the end.
    if (!quoted && ch == u't') continue;
    out += ch;
  }
  return out.simplified();
}

}  // namespace

int ExportColumnCount(int channelConfiguration) {
  const auto channels = ChannelsOfConfig(channelConfiguration).size();
  // One, two or three channels give 5, 8 or 11. An empty channel list counts as one, and
  // ExportRowTexts pads its rows to that width.
  return 2 + 3 * static_cast<int>(channels == 0 ? 1 : channels);
}

// Subtracts the title row, which ResultRowCount includes.
int ExportDataRowCount(Measurement& measurement) { return ResultRowCount(measurement, false, true, false) - 1; }

QStringList ExportRowTexts(Method& method, Measurement& measurement, int row) {
  const int configuration = method.ChannelParams.ChannelConfig;
  QStringList cells;
  cells << ResultNoText(measurement, row, false, true, false) << ResultNameText(measurement, row, false, true, false);
  for (int channel : ChannelsOfConfig(configuration)) {
    cells << ResultIfText(method, measurement, channel, row, false, true, false)
          << ResultConcText(method, measurement, channel, row, false, true, false)
          << ResultUnitText(method, measurement, channel, row, false, true, false);
  }
  while (cells.size() < ExportColumnCount(configuration)) cells << QString();
  return cells;
}

QString ExportClosingLine(const QString& user, const QDateTime& when) {
  const QLocale locale;
  const QString stamp = when.toString(QStringLiteral("yyyy.MM.dd")) + u' ' +
                        locale.toString(when.time(), LongTimePattern(locale));
  // The two-argument arg() replaces both markers in one pass, so a "%2" inside the user name stays
  // as typed.
  return QString::fromUtf8(_ExportMemoFmt).arg(user, stamp);
}

QString ExportSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::Word: return QStringLiteral("odt");
    case ExportFormat::Excel: return QStringLiteral("xlsx");
    case ExportFormat::Text: break;
  }
  return QStringLiteral("txt");
}

QString ExportFileName(const QString& chosen, ExportFormat format) {
  const int nameStart = chosen.lastIndexOf(u'/') + 1;
  const int dot = chosen.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "/run.1/data" becomes "/run.1/data.odt",
  // while "a.b.txt" becomes "a.b.odt". Without any dot the index is -1, which is below nameStart.
  const QString stem = dot >= nameStart ? chosen.left(dot) : chosen;
  return stem + u'.' + ExportSuffix(format);
}

void SetExportClock(std::function<QDateTime()> clock) { ExportClock() = std::move(clock); }
void SetExportRowHook(std::function<void(int)> hook) { ExportRowHook() = std::move(hook); }
QDateTime ExportNow() { return ExportClock() ? ExportClock()() : QDateTime::currentDateTime(); }
const std::function<void(int)>& ExportRowHookFunction() { return ExportRowHook(); }

bool RunResultExport(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                     IResultExportWriter& writer, const QString& chosenName) {
  // Taken once, so the size given to Begin and the row loop agree.
  const int n = ExportDataRowCount(measurement);
  const int configuration = method.ChannelParams.ChannelConfig;
  return RunExport(
      measurement, session, panels, writer, n, chosenName,
      [&] { return writer.Begin(n + 1, ExportColumnCount(configuration), configuration); },
      [&](const auto& rowWritten) {
        // Runs to n inclusive because row 0 holds the titles, which matches the n + 1 rows
        // announced to Begin.
        for (int row = 0; row <= n; ++row) {
          writer.Row(row, ExportRowTexts(method, measurement, row));
          // Asked after the row has been handed over; false ends the loop early and is passed on
          // as the callback's result.
          if (!rowWritten(row)) return false;
        }
        return true;
      });
}

bool ExportResultTable(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                       ExportFormat format, const QString& chosenName) {
  // Owned here, so the writer lives until the run has returned.
  std::unique_ptr<IResultExportWriter> writer;
  switch (format) {
    case ExportFormat::Word: writer = std::make_unique<OdtExportWriter>(); break;
    case ExportFormat::Excel: writer = std::make_unique<XlsxExportWriter>(); break;
    case ExportFormat::Text: writer = std::make_unique<TextExportWriter>(); break;
  }
  return RunResultExport(method, measurement, session, panels, *writer, chosenName);
}

void ExportResultCommand(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels) {
  if (!CheckPermission(session, kExportRight)) return;
  FileDialogRequest request;
  request.caption = QString::fromUtf8(_ExportTitle);
  // The order must match the cases 1, 2 and 3 below, since the dialog's answer is a position in
  // this list. ";;" is Qt's separator between filters.
  request.filter = QStringList{QString::fromUtf8(_ExportFilterWord), QString::fromUtf8(_ExportFilterExcel),
                               QString::fromUtf8(_ExportFilterText)}
                       .join(QStringLiteral(";;"));
  request.filterIndex = 1;
  request.defaultSuffix = ExportSuffix(ExportFormat::Word);
  request.suffixFollowsFilter = true;
  // Stays 0 unless the dialog sets it, and 0 falls to the default case, where nothing is exported.
  int chosenFilter = 0;
  const QString chosen = PresentSaveFile(request, &chosenFilter);
  if (chosen.isEmpty()) return;
  switch (chosenFilter) {
    case 1: ExportResultTable(method, measurement, session, panels, ExportFormat::Word, chosen); break;
    case 2: ExportResultTable(method, measurement, session, panels, ExportFormat::Excel, chosen); break;
    case 3: ExportResultTable(method, measurement, session, panels, ExportFormat::Text, chosen); break;
    default: break;
  }
}
