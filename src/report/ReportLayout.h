#pragma once
// The measurement report with the channels side by side, drawn on a painter:
// a page header and footer on every page and, each under its print option,
// the measurement information, the working parameters, the calibration
// curves of the selected channels and always the table of results.
//
// One Draw() lays the report out from its first page (a preview paint may
// start at a later page, see below).  Every position is an integer in the
// canvas's device units; the margins are a twelfth of the
// page plus the printer's physical offsets (read from the program's printer
// also for the preview), and the fonts are the report's serif face at a base
// size times the print run's ReportScale, truncated.  Texts are measured on
// the canvas's device: the preview gives a canvas with the printer's
// resolution and the printer's page size (stationwidgets/TPreviewBox.h), so
// its pages are the printed ones, line for line.
//
// Printing (preview false): the report opens the print job itself when the
// canvas is not active yet (on the program's printer, titled "Corvane
// measurement result"), starts a new printer page at every page break and
// closes the job at the end.
//
// Previewing (preview true): with countOnly every page is laid out, nothing
// is drawn and Draw() returns the page count; otherwise the pages before the
// requested one are laid out without being drawn, the requested page is
// drawn and the drawing stops once it is complete (a page after the last
// shows the last).  Each page starts with the same pen and brush, so a page
// drawn alone looks as it does among the others.
//
// A preview paint of a late page need not lay out the pages before it: the
// count pass notes in ReportPageStarts where each page begins, and a paint
// of page p then draws p's header and goes on from that point.  The picture is the same as that of
// the draw from page 1.
//
// The only lasting side effect: the curve block (the single-channel layout:
// the start of the drawing) clears the channel selections of the method's
// PrintParams that the channel configuration lacks.
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;
class QTreeWidget;
struct ReportKeptTexts;
class QWidget;
class Measurement;
class Method;
class TMyPlot;
struct ReportPrintRun;

// What the report prints of one channel frame of the standards page.
struct ReportCurveFrame {
  TMyPlot* Plot = nullptr;
  QTreeWidget* ListView = nullptr;
};
// The frame of channel 0 (A), 1 (B) or 2 (C); empty members for none.
using ReportCurveFrames = std::function<ReportCurveFrame(int channel)>;

// Where the pages of a previewed report begin, as its count pass found
// them.  They hold while everything that decides the page breaks is as it
// was then: the page's size and offsets, the scale and fonts, the layout,
// the print options and range, the rows and their names.
struct ReportPageStarts {
  // A point of the layout: the channel whose blocks are drawn (-1 in the
  // side-by-side layout), the block and the item within it.
  struct Position {
    int channel = -1;
    int block = 0;
    int item = 0;
    bool operator==(const Position&) const = default;
    auto operator<=>(const Position&) const = default;
  };
  QByteArray key;                // what the page breaks depend on
  std::vector<Position> starts;  // starts[p - 2]: where page p begins
  // Each unknown's number and name as wide as the side-by-side table's font
  // draws them (empty until a pass measured them).
  std::vector<int> noWidths;
  std::vector<int> nameWidths;
  void Clear() {
    key.clear();
    starts.clear();
    noWidths.clear();
    nameWidths.clear();
  }
};

class ReportLayout {
 public:
  // The control (the preview's page surface in earlier forms) is not used.
  ReportLayout(Method& method, Measurement& measurement, ReportPrintRun& run, QPainter& canvas, QWidget* control,
               int width, int height, bool preview, int page, bool countOnly);

  // The number texts of the samples to print when a range is defined
  // (report/PrintRange.h).
  QStringList PrintRange;
  // The standards page's frames; without it the curve block prints its
  // texts but no plot and no table of standards.
  ReportCurveFrames CurveFrames;
  // The printer's unprintable margin; unset: PrinterPhysicalOffset().
  std::optional<QPoint> PhysicalOffset;
  // Starts a new printer page; unset: newPage() of the canvas's device when
  // it is a paged device.
  std::function<void()> NewPrinterPage;
  // Previewing: a count pass fills it; a paint of a page starts where it
  // says when it still holds, and lays the report out from page 1
  // otherwise.  May be null.
  ReportPageStarts* PageStarts = nullptr;
  // On a scaled raster surface (the preview's sheet) each text is shaped
  // once and kept, and drawn where drawText() would draw it; off, every
  // text is shaped where it is drawn.  The picture is the same.
  bool KeepShapedTexts = true;

  // The page count when previewing with countOnly; 0 otherwise; -1 when
  // the print job it opens itself could not be opened (after the error box
  // naming the printer).
  int Draw();
  // The same report one channel after the other: every block of channel A,
  // then of B, then of C, each selected channel starting on a page of its
  // own (the channels the configuration lacks are cleared first).  Results
  // as Draw().
  int DrawBySingleChannel();

  // The layout state, valid once Draw() has started (for tests and the
  // single-channel layout).
  int LineHeight() const { return lineH_; }
  int Step() const { return step_; }
  // No table text is printed smaller than this (points on paper).
  static constexpr double kMinCellPoints = 6.0;
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }

 private:
  struct StopDrawing {};  // the requested preview page is complete
  using Position = ReportPageStarts::Position;
  // The blocks, in the order they are drawn (a channel's start comes first
  // in the single-channel layout), and the heading's item in a block.
  enum Block { kChannelStart = -1, kInfoBlock, kParamBlock, kCurveBlock, kResultBlock };
  static constexpr int kHeading = -1;

  int DrawPass(bool resume);
  // What the page breaks depend on (ReportPageStarts::key).
  QByteArray LayoutKey() const;
  Position At(int block, int item) const { return Position{channel_, block, item}; }
  // Resuming a page: whether (block, item) lies before the page, so that it
  // is left out; and whether the page begins at it, so that its break is
  // over (the call also ends the resuming).
  bool Skips(int block, int item) const { return resume_ && At(block, item) < *resume_; }
  bool ResumesAt(int block, int item);

  // Page frame.
  void Start();
  void PageHeader();
  void PageFooter();
  // Breaks the page before the item at (block, item).
  void PageBreak(int block, int item);
  void Heading(int block, const char* text, int extraHeight);
  void BreakIfRowDoesNotFit(int block, int row);
  // Blocks.
  void InfoBlock();
  void ParamBlock();
  void CurveBlock();
  void CurveBand(int channel, int plotH);
  void ResultBlock();
  // The side-by-side result table's columns: edges[c] the left of column
  // c, edges[n] the table's right end; the room of a cell's text in each
  // kind of column; below[d] the magnitude under which a value with d
  // decimals surely fits its column at the smallest size (belowNegative: a
  // negative one); unitsFit: every unit name does.
  struct ResultColumns {
    int n = 0;
    std::vector<int> edges;
    int noRoom = 0;
    int nameRoom = 0;
    int valueRoom = 0;
    double below[5] = {};
    double belowNegative[5] = {};
    bool unitsFit = false;
    // Each unknown's number and name as wide as the table's font draws them.
    std::vector<int> noWidths;
    std::vector<int> nameWidths;
  };
  ResultColumns ResultColumnsFor(int n, int unknowns);
  bool ValuesTakeOneLine(const ResultColumns& t, int u, const int* channels, int channelCount) const;
  // The result table's font at its smallest (kMinCellPoints on paper).
  QFont SmallestCellFont() const;
  void ResultTitleBox();
  // The blocks of every selected channel in turn (single-channel layout).
  void ChannelParts();
  void SingleChannelResultBlock();
  // Drawing helpers.
  void SetFontSize(int baseSize);
  void SetBrushWhite();
  void SetBrushClear();
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight() const { return metrics_.height(); }
  void Line(int x1, int y1, int x2, int y2);
  void Cell(int cellLeft, int cellRight, const QString& text);
  // A result-table cell's text fitted to `room`: the table's font where it
  // fits; otherwise a font shrunk until its longest word fits, never below
  // kMinCellPoints on paper, and the text wrapped at spaces (inside a word
  // only where the word alone is wider than the room at that size).
  // Results are kept between draws (by font, resolution, scale, room and
  // text), with what drawing them needs of the font's metrics.
  struct FittedText {
    QFont font;
    QStringList lines;
    // When it is not one line in the table's font: the font's line height
    // and ascent and each line's advance on the canvas's device.
    double height = 0;
    double ascent = 0;
    QList<double> widths;
    // Each line shaped once, when first drawn on a scaled raster surface
    // (shared by the copies of a kept result).
    std::shared_ptr<std::vector<std::shared_ptr<QTextLayout>>> shaped;
  };
  FittedText FitCellText(const QString& text, int room);
  FittedText FitCellTextAnew(const QString& text, int room);
  // `fitted` centred in a result-table cell `cw` wide and `rowH` high from
  // `top`, each line centred.
  void FittedCellText(int cellLeft, int cw, int top, int rowH, const FittedText& fitted);
  void FourCells(const QString& t0, const QString& t1, const QString& t2, const QString& t3);
  void TwoCells(const QString& t0, const QString& t1);

  Method& method_;
  Measurement& measurement_;
  ReportPrintRun& run_;
  QPainter& canvas_;
  const int width_;
  const int height_;
  const bool preview_;
  int requested_;
  const bool countOnly_;
  // Previewing, a page that is laid out and not drawn: every page of the
  // count pass, the pages before the requested one of a paint.
  bool measuring_ = false;
  bool singleChannel_ = false;
  // The channel whose blocks are drawn in the single-channel layout; -1 in
  // the side-by-side layout.
  int channel_ = -1;

  QFont font_;
  QFontMetrics metrics_;
  // Text widths and cell fits are kept between draws (by font, resolution
  // and scale), and on raster surfaces the laid-out glyphs too: on unscaled
  // ones as static texts (raster_), on scaled ones (the preview's sheet) as
  // shaped lines (scaledRaster_).  The preview measures and paints the same
  // texts again and again.
  bool raster_ = false;
  bool scaledRaster_ = false;
  // The kept texts of the current font, resolution and scale.
  friend struct ReportKeptTexts;
  std::shared_ptr<ReportKeptTexts> kept_;
  bool openedJob_ = false;
  int fitted_ = 0;
  int lineH_ = 0;
  int step_ = 0;
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;
  int bottom_ = 0;
  int y_ = 0;
  int page_ = 1;
  // Resuming a page: where it begins, until the drawing gets there.
  std::optional<Position> resume_;
  // A count pass noting where the pages begin.
  bool recording_ = false;
  QString pageText_;
  QString dateText_;
};

// The serif face of the printed pages: the first installed of the families
// the report asks for, or the system's serif default.
QFont ReportFont();
