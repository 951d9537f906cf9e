// The print and preview of the repeat readings of the sample table's
// selected row, with the statistics block of the print option.
#include <QApplication>
#include <QGroupBox>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <vector>

#include "controls/TextOutRotated.h"
#include "core/Calibration.h"
#include "foundation/Constants.h"
#include "core/FormatFloat.h"
#include "core/Method.h"
#include "core/SignalCalc.h"
#include "core/Statistics.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "stationwidgets/PagePrinting.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TSampleSinglePrintForm.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/Faces.h"
#include "stationwidgets/TPreviewBox.h"
#include "stationwidgets/WindowDrawing.h"

namespace {

constexpr int kRepeatPrintRight = 8;
constexpr int kRepeatPreviewKind = 1;
constexpr int kRepeatStatValues = 100;  // values kept per data column
constexpr int kRepeatDataColumns = 3;
constexpr int kRepeatRsdRows = 7;
constexpr int kRepeatDlRows = 11;
constexpr char _RepeatPrintDlgTitle[] = "Print";
constexpr char _RepeatPrintSampleTitle[] = "Corvane measurement data";
constexpr char _msgRepeatPrinting[] = "Printing...(Press ESC to stop)";
constexpr char _PrintHeadLine[] = "Measurement result";
constexpr char _RepeatPrintPageNoFmt[] = "Page %d";
constexpr char _CurveEquation[] = "CurveEquation";
constexpr char _InflorescenceMean[] = "Inflorescence Average value";

// The statistics of one data column over its printed values.
struct RepeatColumnStats {
  std::array<double, kRepeatStatValues> values{};
  int count = 0;
  // Coefficient 1 of the channel's curve, used as the factor of the detection limit. It stays 0,
  // and the limit with it, for a column without a channel or when no sample is found for the
  // current row.
  double k1 = 0;
  void Add(double value) {
    // Values past the 100th are dropped so that the array is not overrun: of 120 readings in a
    // SCAN all rows are printed, but only the first 100 enter the statistics.
    if (count < kRepeatStatValues) values[static_cast<size_t>(count++)] = value;
  }
};

// "DL" with the standards' unit when every printed channel has the same
// one, else "DL" alone.
QString DetectionLimitLabel(const Method& method, const std::vector<int>& channels) {
  // -1 means no channel has been looked at yet; the first one sets the unit and later ones must
  // match it.
  int unit = -1;
  for (int ch : channels) {
    const int u = method.StockParams.Unit[ch];
    // The range check also guards the lookup in ConcUnits below. With valid units, 1 and 1 put the
    // name of unit 1 in the label, while 1 and 2 give plain DL.
    if (u < 0 || u >= static_cast<int>(ConcUnits.size()) || (unit >= 0 && u != unit)) return QStringLiteral("DL");
    unit = u;
  }
  if (unit < 0) return QStringLiteral("DL");
  return QStringLiteral("DL(") + QLatin1String(ConcUnits[static_cast<size_t>(unit)]) + u')';
}

}  // namespace

void TSampleFrameForm::PrintItemClick() {
  // Reached from the preview of the panel of an open dialog: OK there prints.
  if (printDialogOpen_) return;
  if (!CheckPermission(session_, kRepeatPrintRight) || !CheckPrinter()) return;
  // Set for as long as RunPagePrint runs, since the panel's Preview button can lead back here
  // through PrintPreview; it must be cleared afterwards or no later click would print.
  printDialogOpen_ = true;
  PagePrintJob job;
  job.busyText = QLatin1String(_msgRepeatPrinting);
  job.documentName = QLatin1String(_RepeatPrintSampleTitle);
  job.showOptions = [this](QString& title, QWidget*& frame, int top, int& height, int width) {
    PrintDlgShow(title, frame, top, height, width);
  };
  job.closeOptions = [this] { PrintDlgClose(); };
  // Preview flag, page and count are all 0 here, so one call draws every page and PrintResults
  // itself starts each new sheet.
  job.draw = [this](QPainter& canvas, const QRect& page) {
    PrintResults(canvas, nullptr, page.width(), page.height(), 0, 0, 0);
  };
  RunPagePrint(this, panels_, job);
  printDialogOpen_ = false;
}

void TSampleFrameForm::PrintDlgShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth) {
  // A panel left from an earlier dialog is deleted first. The new one has no Qt parent, so
  // PrintDlgClose has to delete it.
  delete SinglePrintFrame;
  SinglePrintFrame = new TSampleSinglePrintForm(this);
  PlaceOptionsPanel(SinglePrintFrame->GroupBox, frameTop, dlgWidth, frameHeight);
  frame = SinglePrintFrame;
  title = QLatin1String(_RepeatPrintDlgTitle);
}

void TSampleFrameForm::PrintDlgClose() {
  delete SinglePrintFrame;
  // Without the reset, the delete in the next PrintDlgShow would hit a freed panel.
  SinglePrintFrame = nullptr;
}

void TSampleFrameForm::PrintPreview() {
  // The answer outlives the inner block, so the preview box is destroyed before printing begins.
  // When the preview came from the print dialog's own panel, PrintItemClick returns at once.
  bool printRequested = false;
  {
    TPreviewBox preview(method_, this);
    preview.SetPageSource(kRepeatPreviewKind, [this](QPainter& canvas, QWidget* control, int width, int height,
                                                     int previewFlag, int page, int count) {
      return PrintResults(canvas, control, width, height, previewFlag, page, count);
    });
    printRequested = preview.ShowPreview(kRepeatPreviewKind) == 1;
  }
  if (printRequested) PrintItemClick();
}

// Works in three modes. With preview 0 it prints all pages; with preview and count both non-zero
// it runs through all pages and returns their number; with preview set and count 0 it leaves just
// the requested page on the canvas. The last page number is returned only in the counting mode,
// otherwise 0.
int TSampleFrameForm::PrintResults(QPainter& canvas, QWidget* control, int width, int height, int preview, int page,
                                   int count) {
  canvas.save();
  const QFont font = PrintFace(10);
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  const QFontMetrics metrics = canvas.fontMetrics();
  const int h = metrics.height();  // the text height of "qM"

  const QPoint offset = PrinterPhysicalOffset();
  const int left = offset.x() + width / 10;
  const int top = offset.y() + height / 10;
  const int right = width - width / 10;
  const int bottom = height - height / 10;
  // The row number and up to three data columns share the width. With width 2000 and no offset,
  // left is 200, right 1800 and a quarter 400, so columns start at 200, 600, 1000 and 1400.
  const int quarter = (right - left) / 4;
  const auto columnX = [&](int c) { return left + c * quarter; };
  const auto footer = [&](int number) {
    DrawTextAligned(canvas, 2, QString::asprintf(_RepeatPrintPageNoFmt, number),
                    QRect(left, bottom + h / 2, right - left, h));
  };
  int pageNo = 1;

  // Title and header.
  int y = top + h;
  const QString kind = PrintOption == 0 ? QStringLiteral("(RSD)")
                       : PrintOption == 1 ? QStringLiteral("(DL)")
                                          : QStringLiteral("(SCAN)");
  DrawTextAligned(canvas, 2, QLatin1String(_PrintHeadLine) + kind, QRect(left, y, right - left, h));
  y += 3 * h;
  const int columns = RepeatList->columnCount();
  for (int c = 0; c < columns; ++c) TextOutAt(canvas, columnX(c), y, RepeatList->headerItem()->text(c));
  y += 2 * h;

  // The rows: the most consistent run of each channel for RSD and DL.
  int n = RepeatList->topLevelItemCount();
  // Each column has its own first reading. With 10 readings, RSD and starts 2, 0, 3, the first
  // printed row holds readings 3, 1 and 4 of the three columns, so a printed row need not be one
  // reading. Short lists keep the zeros and print in full.
  int start[kRepeatDataColumns] = {0, 0, 0};
  if (PrintOption == 0 && n > kRepeatRsdRows) {
    n = kRepeatRsdRows;
    FindMinRsdWindow(start);
  } else if (PrintOption == 1 && n > kRepeatDlRows) {
    n = kRepeatDlRows;
    FindMinSdWindow(start);
  }

  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  // Column 0 is the row number; the cap keeps all indexes within the fixed arrays of three.
  const int dataColumns = std::min(columns - 1, kRepeatDataColumns);
  std::array<RepeatColumnStats, kRepeatDataColumns> stats{};
  const SAMPLE_PARAMS* selected = FindSampleByKey(measurement_, CurrentRow() - 1);
  for (int c = 0; c < dataColumns; ++c)
    if (selected && c < static_cast<int>(channels.size())) stats[c].k1 = method_.CurveCoef[channels[c]][1];

  // True when a single preview page is wanted, as opposed to printing or counting.
  const bool drawing = preview != 0 && count == 0;
  for (int r = 0; r < n; ++r) {
    TextOutAt(canvas, columnX(0), y, QString::number(r + 1));
    for (int c = 1; c <= dataColumns; ++c) {
      const QTreeWidgetItem* item = RepeatList->topLevelItem(start[c - 1] + r);
      const QString text = item ? item->text(c) : QString();
      TextOutAt(canvas, columnX(c), y, text);
      // The statistics are taken from the displayed text, so they carry the precision of the list,
      // and the text is read with a decimal point whatever the system locale.
      stats[c - 1].Add(QLocale::c().toDouble(text));
    }
    y += h;
    // Breaks when another line would not fit. With h 20 and bottom 1000, a row may still start at
    // 980, but y 1000 ends the page. Later pages go on at the top margin without title or column
    // heads.
    if (y + h > bottom) {
      footer(pageNo);
      // The page just finished is not the wanted one, so it is painted over and the sheet drawn
      // anew. For page 3, pages 1 and 2 are drawn and wiped in turn.
      if (drawing && page != pageNo) {
        canvas.setPen(Qt::white);
        canvas.setBrush(Qt::white);
        const QRect client = control ? control->rect() : QRect(0, 0, width, height);
        canvas.drawRect(client);
        DrawPreviewSheet(canvas, width, height,
                         control ? control->palette().color(QPalette::Dark) : QColor(Qt::darkGray));
        canvas.setPen(Qt::black);
        canvas.setBrush(Qt::NoBrush);
      }
      if (drawing && (page == 1 || page == pageNo)) {
        // Balances the save at the start, which this early return would otherwise leave open.
        canvas.restore();
        return 0;
      }
      // Only a real print run on a paged device starts a new sheet; the preview modes stay on the
      // same canvas.
      if (preview == 0)
        if (auto* paged = dynamic_cast<QPagedPaintDevice*>(canvas.device())) paged->newPage();
      y = top;
      ++pageNo;
    }
  }

  y += h;
  canvas.drawLine(left, y, right, y);
  y += h;

  double mean[kRepeatDataColumns] = {}, deviation[kRepeatDataColumns] = {}, spread[kRepeatDataColumns] = {};
  double sd[kRepeatDataColumns] = {}, rsd[kRepeatDataColumns] = {}, dl[kRepeatDataColumns] = {};
  for (int c = 0; c < dataColumns; ++c) {
    const double* x = stats[c].values.data();
    const int m = stats[c].count;
    mean[c] = RoundValue(Mean(x, m));
    deviation[c] = RoundValue(MaxDeviationPercent(x, m));
    spread[c] = RoundValue(SpreadPercent(x, m));
    sd[c] = StdDev(x, m);
    rsd[c] = RSDPercent(x, m);
    // Three standard deviations times the curve coefficient: sd 0.02 and k1 5 give 0.3.
    dl[c] = sd[c] * 3 * stats[c].k1;
  }

  if (PrintOption == 1) {
    TextOutAt(canvas, left, y, QLatin1String(_CurveEquation) + u':');
    y += h;
    for (int c = 0; c < dataColumns; ++c) {
      TextOutAt(canvas, left + 10, y, RepeatList->headerItem()->text(c + 1));
      // A column beyond the configured channels gets -1 and an empty equation.
      const int channel = c < static_cast<int>(channels.size()) ? channels[c] : -1;
      TextOutAt(canvas, left + (right - left) / 4 + 10, y, channel >= 0 ? CurveEquationText(method_, channel) : QString());
      y += h;
    }
  }

  // Leaves y alone, so the callers advance the line between two rows.
  const auto statRow = [&](const QString& label, const double* values, const char* pattern) {
    TextOutAt(canvas, columnX(0), y, label);
    for (int c = 0; c < dataColumns; ++c) TextOutAt(canvas, columnX(c + 1), y, FormatFloat(pattern, values[c]));
  };
  if (PrintOption == 2) {
    statRow(QStringLiteral("Exc(%)"), deviation, "0.00");
    y += h;
    statRow(QStringLiteral("Nos(%)"), spread, "0.00");
  } else {
    statRow(QLatin1String(_InflorescenceMean), mean, "0.00");
    y += h;
    statRow(QStringLiteral("SD"), sd, "0.0000");
    y += h;
    // Only channels that have a printed column may influence the unit in the DL label.
    std::vector<int> printed(channels.begin(), channels.begin() + std::min<size_t>(channels.size(), dataColumns));
    if (PrintOption == 1) statRow(DetectionLimitLabel(method_, printed), dl, "0.0000");
    if (PrintOption == 0) statRow(QStringLiteral("RSD(%)"), rsd, "0.00");
  }

  footer(pageNo);
  canvas.restore();
  if (preview != 0 && count != 0) return pageNo;
  return 0;
}
