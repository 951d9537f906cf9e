/*
 * Builds the sample table as rows of text and feeds them to a writer chosen by format.
 * ExportSampleTableCommand asks for the file, ExportSampleTable creates the writer, and
 * RunSampleTableExport hands RunExport two callbacks: one that begins the document and one that
 * produces the blocks. The row and column counts given to Begin have to match what the block loop
 * later delivers, because a writer may size its tables from them. The filter chosen last is the
 * one state kept between exports.
 */
#include "report/SampleTableExport.h"

#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/SampleCellText.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "foundation/Presenter.h"
#include "report/ExportRun.h"
#include "report/ResultExportTexts.h"
#include "report/SampleTableOdtWriter.h"
#include "report/SampleTableTextWriter.h"
#include "report/SampleTableXlsxWriter.h"

namespace {

constexpr int kSampleExportKinds = 4;
constexpr const char* kSampleExportCaptions[kSampleExportKinds] = {"IF", "Conc", "SD", "RSD(%)"};
constexpr char _ExportToStr[] = "Export files to  ";

// The filter index of the sample table's save dialog, for the life of the
// program.
int& RememberedFilter() {
  // Filter positions count from 1, and the command casts them straight to ExportFormat, so the
  // order of the filter list and the values of that type must agree.
  static int index = 1;
  return index;
}

int ConfiguredChannels(Method& method) {
  return static_cast<int>(ChannelsOfConfig(method.ChannelParams.ChannelConfig).size());
}

// Sample-table column of export column `column`: "Rack No." (1) is left out.
int TableColumnOf(int column) { return column == 0 ? 0 : column + 1; }

}  // namespace

// CurrentSampleNo is the key of the last row: 9 gives 10 rows, and -1 gives none instead of a
// negative count.
int SampleExportRowCount(Measurement& measurement) { return std::max(measurement.CurrentSampleNo + 1, 0); }

int SampleExportColumnCount(Method& method) { return 3 + ConfiguredChannels(method); }

// The rows come from the measurement's lists (FindSampleByKey), the titles
// from the method's channels and units (SampleColumnTitle).
QStringList SampleExportRowTexts(Method& method, Measurement& measurement, int kind, int row) {
  QStringList cells;
  const int columns = SampleExportColumnCount(method);
  // The title row needs no sample. A null here also stands for a key without a sample, and is
  // passed on to SampleCellText like any other.
  const SAMPLE_PARAMS* s = row > 0 ? FindSampleByKey(measurement, row - 1) : nullptr;
  for (int c = 0; c < columns; ++c) {
    // Export columns 0, 1, 2, 3 read table columns 0, 2, 3, 4.
    const int column = TableColumnOf(c);
    cells << (row == 0 ? SampleColumnTitle(method, kind, column) : SampleCellText(method, measurement, kind, s, column));
  }
  return cells;
}

QString SampleExportCaption(int kind) {
  return kind >= 0 && kind < kSampleExportKinds ? QString::fromLatin1(kSampleExportCaptions[kind]) : QString();
}

bool RunSampleTableExport(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                          ISampleTableExportWriter& writer, const QString& chosenName) {
  const int rows = SampleExportRowCount(measurement);
  return RunExport(
      measurement, session, panels, writer, rows, chosenName,
      [&] { return writer.Begin(rows + 1, SampleExportColumnCount(method)); },
      [&](const auto& rowWritten) {
        // Runs on across the blocks instead of restarting: with 10 data rows the first block
        // reports 0 to 10 and the second starts at 11.
        int written = 0;
        for (int kind = 0; kind < kSampleExportKinds; ++kind) {
          // A kind that is switched off loses its caption too, so the file shows no empty block
          // for it.
          if (!method.SystemParams.ExportItem[kind]) continue;
          writer.Caption(kind, SampleExportCaption(kind));
          // The end is inclusive because row 0 is the title row; this makes the rows + 1 rows
          // announced to Begin.
          for (int row = 0; row <= rows; ++row) {
            writer.Row(row, SampleExportRowTexts(method, measurement, kind, row));
            // A false answer asks for a stop. It leaves both loops at once and is passed back to
            // RunExport as the result.
            if (!rowWritten(written++)) return false;
          }
        }
        return true;
      });
}

bool ExportSampleTable(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                       ExportFormat format, const QString& chosenName) {
  std::unique_ptr<ISampleTableExportWriter> writer;
  switch (format) {
    case ExportFormat::Word: writer = std::make_unique<SampleTableOdtWriter>(); break;
    case ExportFormat::Excel: writer = std::make_unique<SampleTableXlsxWriter>(); break;
    case ExportFormat::Text: writer = std::make_unique<SampleTableTextWriter>(); break;
  }
  return RunSampleTableExport(method, measurement, session, panels, *writer, chosenName);
}

QString SampleExportLogText(const QString& chosenName) { return QString::fromLatin1(_ExportToStr) + chosenName; }

int SampleExportFilterIndex() { return RememberedFilter(); }

void ExportSampleTableCommand(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels) {
  FileDialogRequest request;
  request.caption = QString::fromUtf8(_ExportTitle);
  request.filter = QStringList{QString::fromUtf8(_ExportFilterWord), QString::fromUtf8(_ExportFilterExcel),
                               QString::fromUtf8(_ExportFilterText)}
                       .join(QStringLiteral(";;"));
  request.filterIndex = RememberedFilter();
  request.defaultSuffix = ExportSuffix(static_cast<ExportFormat>(request.filterIndex));
  request.suffixFollowsFilter = true;
  int chosenFilter = 0;
  const QString chosen = PresentSaveFile(request, &chosenFilter);
  // An empty name means nothing was chosen; the remembered filter then stays as it was.
  if (chosen.isEmpty()) return;
  // ExportSampleTable creates a writer only for the three known formats and dereferences it
  // afterwards, so any other index has to end here.
  if (chosenFilter < 1 || chosenFilter > 3) return;
  // Remembered before the export runs, so the next dialog starts on this filter even when the
  // writing fails.
  RememberedFilter() = chosenFilter;
  // Only a written file is an action of the log; a failure was shown.
  if (ExportSampleTable(method, measurement, session, panels, static_cast<ExportFormat>(chosenFilter), chosen))
    AddOperationLog(SampleExportLogText(chosen));
}
