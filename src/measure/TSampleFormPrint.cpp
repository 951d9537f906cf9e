// The sample page's print and preview of the measurement table.
#include <QApplication>
#include <QGroupBox>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include "controls/TextOutRotated.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/IMainWindowPanels.h"
#include "core/SampleCellText.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "stationwidgets/PagePrinting.h"
#include "measure/TSampleForm.h"
#include "measure/TSamplePrintFrameForm.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/Faces.h"
#include "widgets/TextWrap.h"
#include "stationwidgets/TPreviewBox.h"
#include "widgets/TVtPrintDlgEx.h"

namespace {

// Prints and previews the measurement table through one drawing routine, DrawDataPage, so that
// both share a layout. The print job gets callbacks for its options and its drawing. The ticked
// result kinds pass through method_.PrintParams.TableItem, which the drawing reads, so they count
// only once PrintDialogClose has stored them. The preview asks the same routine for a page count
// or a single page, and a print requested there goes through PrintClick with its own checks.
constexpr int kTablePrintRight = 8;
constexpr char _PrintSampleTitle[] = "Corvane measurement data";
constexpr char _TablePrintDlgTitle[] = "Print";
constexpr char _msgTablePrinting[] = "Printing...(Press ESC to stop)";
constexpr char _TablePrintDocumentStr[] = "Print Document";
constexpr char _TablePrintPageNoFmt[] = "Page %d";
constexpr const char* _SampleTableTitles[4] = {"IF", "Conc", "SD", "RSD(%)"};
// Row height of the preview sheet.
constexpr int kPreviewRowHeight = 15;

}  // namespace

void TSampleForm::PrintDialogShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth) {
  // A frame left from an earlier dialog is freed first; deleting null does nothing.
  delete PrintFrame;
  PrintFrame = new TSamplePrintFrameForm(method_, nullptr);
  PlaceOptionsPanel(PrintFrame->GroupBox, frameTop, dlgWidth, frameHeight);
  frame = PrintFrame;
  title = QLatin1String(_TablePrintDlgTitle);
}

void TSampleForm::PrintDialogClose() {
  // Without an open frame the stored choices stay as they are, so a second close is harmless.
  if (!PrintFrame) return;
  for (int n = 0; n < 5; ++n) method_.PrintParams.TableItem[n] = PrintFrame->IsItemChecked(n) ? 1 : 0;
  delete PrintFrame;
  PrintFrame = nullptr;
}

void TSampleForm::PrintClick() {
  if (!CheckPermission(session_, kTablePrintRight) || !CheckPrinter()) return;
  PagePrintJob job;
  job.busyText = QLatin1String(_msgTablePrinting);
  job.documentName = QLatin1String(_PrintSampleTitle);
  job.logText = QLatin1String(_TablePrintDocumentStr);
  job.showOptions = [this](QString& title, QWidget*& frame, int top, int& height, int width) {
    PrintDialogShow(title, frame, top, height, width);
  };
  job.closeOptions = [this] { PrintDialogClose(); };
  // Page number 0 without counting selects real printing, where every page is drawn in one call.
  job.draw = [this](QPainter& canvas, const QRect& page) { DrawDataPage(canvas, page, 0, false); };
  RunPagePrint(this, panels_, job);
}

void TSampleForm::PreviewClick() {
  bool printRequested = false;
  {
    TPreviewBox preview(method_, this);
    preview.SetPageSource(0, [this](QPainter& canvas, QWidget*, int width, int height, int, int page, int count) {
      // The page is raised to at least 1 because 0 would switch DrawDataPage to print mode.
      return DrawDataPage(canvas, QRect(0, 0, width, height), std::max(page, 1), count != 0);
    });
    printRequested = preview.ShowPreview(0) == 1;
  }
  // The preview box is already destroyed here, as its block has ended.
  if (printRequested) PrintClick();
}

int TSampleForm::DrawDataPage(QPainter& canvas, const QRect& page, int pageNumber, bool countOnly) {
  const bool preview = pageNumber > 0 || countOnly;
  const int width = page.width();
  const int height = page.height();
  canvas.save();
  const QFont font = PrintFace(10);
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  const QFontMetrics metrics = canvas.fontMetrics();
  // Preview rows have a fixed height while printed rows follow the font, so the two page counts
  // can differ.
  const int h = preview ? kPreviewRowHeight : metrics.height();

  const QPoint offset = PrinterPhysicalOffset();
  const int left = page.left() + offset.x() + width / 12;
  const int top = page.top() + offset.y() + height / 15;
  const int right = page.left() + width - width / 12;
  const int bottom = page.top() + height - height / 15;
  // Four equal columns: the sample column and up to three channels. With a width of 1200 and no
  // offset, left is 100, right 1100 and q 250, so the channels start at 350, 600 and 850.
  const int q = (right - left) / 4;
  // The room between a column's text and the next column.
  const int gap = metrics.horizontalAdvance(QStringLiteral("w"));
  const int channels = static_cast<int>(ChannelsOfConfig(method_.ChannelParams.ChannelConfig).size());

  auto centred = [&](int y, const QString& text) {
    TextOutAt(canvas, left + (right - left - metrics.horizontalAdvance(text)) / 2, y, text);
  };
  auto footer = [&](int number) {
    centred(bottom + static_cast<int>(h * 0.5), QString::asprintf(_TablePrintPageNoFmt, number));
  };

  int y = top;
  int pageNo = 1;
  // A page is full: its footer, then the next page.  False when the
  // requested preview page is done and stays on the canvas.
  auto breakPage = [&]() -> bool {
    // For preview page 3, pages 1 and 2 are drawn and wiped, and the third call returns false.
    // When counting, nothing is wiped and the pages overdraw each other, since only pageNo
    // matters.
    footer(pageNo);
    if (preview && !countOnly) {
      if (pageNo == pageNumber) return false;
      DrawPreviewSheet(canvas, page.right() + 1, page.bottom() + 1, QColor(Qt::white));
      canvas.setPen(Qt::black);
    } else if (!preview) {
      if (auto* paged = dynamic_cast<QPagedPaintDevice*>(canvas.device())) paged->newPage();
    }
    y = top;
    ++pageNo;
    return true;
  };

  for (int n = 0; n < 4; ++n) {
    // With no kind ticked, one page holding just its footer remains.
    if (!method_.PrintParams.TableItem[n]) continue;
    y += h;
    centred(y, QStringLiteral("- ") + QLatin1String(_SampleTableTitles[n]) + QStringLiteral(" -"));
    y += 2 * h;
    // Row 0 is the header and row r holds key r - 1, so a CurrentSampleNo of 4 gives rows 0 to 5.
    for (int r = 0; r <= measurement_.CurrentSampleNo + 1; ++r) {
      if (r == 0) {
        TextOutAt(canvas, left, y, GetColumnTitle(method_, 0));
        for (int i = 1; i <= channels; ++i) TextOutAt(canvas, left + q * i, y, GetColumnTitle(method_, i));
      } else {
        const SAMPLE_PARAMS* s = FindSampleByKey(measurement_, r - 1);
        // A long name wraps inside its column, never over the first value;
        // a row that no longer fits starts the next page.
        const QStringList name = WrapToWidth(metrics, SampleCellText(method_, measurement_, n, s, 0), q - gap);
        // Only wrapped names need this test, as the check after the previous row already ensured
        // room for one line. With h 15 and bottom 1400, three lines at y 1370 would reach 1415 and
        // move to the next page.
        if (name.size() > 1 && y + h * static_cast<int>(name.size()) > bottom && y > top && !breakPage()) {
          // Each early return must restore the painter to balance the save above.
          canvas.restore();
          return 0;
        }
        for (int line = 0; line < name.size(); ++line) TextOutAt(canvas, left, y + h * line, name[line]);
        for (int i = 1; i <= channels; ++i)
          TextOutAt(canvas, left + q * i, y, SampleCellText(method_, measurement_, n, s, SampleFirstChannelColumn + i - 1));
        // Adds the extra lines only; the step below adds the last one.
        y += h * (static_cast<int>(name.size()) - 1);
      }
      y += h;
      if (r == 0) canvas.drawLine(left, y, right, y);
      if (bottom < y + h && !breakPage()) {
        canvas.restore();
        return 0;
      }
    }
  }
  // The last page never passes through breakPage, so its footer is drawn here. A preview number
  // beyond the end leaves this page on the canvas.
  footer(pageNo);
  canvas.restore();
  if (preview && !countOnly) return 0;
  return pageNo;
}
