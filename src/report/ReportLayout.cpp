// The page frame of the report: start and end of a draw, page header and
// footer, block headings, grid cells and the page break with the preview's
// wipe and stop.  The blocks are in ReportLayoutBlocks.cpp.
#include "report/ReportLayout.h"

#include <QDate>
#include <QHash>
#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QStaticText>
#include <QTextLayout>
#include <QTextStream>
#include <QWidget>
#include <bit>
#include <cstring>
#include <cmath>

#include "core/Measurement.h"
#include "core/Method.h"
#include "report/ReportPrintRun.h"
#include "report/ReportTexts.h"
#include "report/ResultCellTexts.h"
#include "stationwidgets/WindowDrawing.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/Faces.h"
#include "widgets/PrintJob.h"
#include "widgets/TextWrap.h"

namespace {

constexpr int kRpTextCacheLimit = 20000;  // a 500-sample report holds about 6000

}  // namespace

// The texts kept for one font, resolution and report scale: each text's
// width as the font metrics give it and the text laid out once for raster
// surfaces; and cell texts fitted to a room.
struct ReportKeptTexts {
  struct Text {
    int width = 0;
    QStaticText laidOut;
    // Shaped once for scaled raster surfaces (the preview's sheet).
    std::shared_ptr<QTextLayout> shaped;
  };
  QHash<QString, Text> texts;
  QHash<std::pair<int, QString>, ReportLayout::FittedText> fits;
};

namespace {

using RpCachedText = ReportKeptTexts::Text;

std::shared_ptr<ReportKeptTexts> RpKeptTexts(const QString& key) {
  static QHash<QString, std::shared_ptr<ReportKeptTexts>> kept;
  // A handful of sizes per scale; a layout holds on to the texts it uses.
  if (kept.size() >= 64 && !kept.contains(key)) kept.clear();
  std::shared_ptr<ReportKeptTexts>& texts = kept[key];
  if (!texts) texts = std::make_shared<ReportKeptTexts>();
  return texts;
}

RpCachedText& RpCached(ReportKeptTexts& kept, const QString& text, const QFontMetrics& metrics) {
  QHash<QString, RpCachedText>& cache = kept.texts;
  auto it = cache.find(text);
  if (it != cache.end()) return *it;
  if (cache.size() >= kRpTextCacheLimit) cache.clear();
  RpCachedText entry;
  entry.width = metrics.horizontalAdvance(text);
  entry.laidOut = QStaticText(text);
  entry.laidOut.setTextFormat(Qt::PlainText);
  return *cache.insert(text, entry);
}

// The text shaped once in `font` on `device`, one line.
std::shared_ptr<QTextLayout> RpShaped(const QString& text, const QFont& font, QPaintDevice* device) {
  auto shaped = std::make_shared<QTextLayout>(text, font, device);
  shaped->setCacheEnabled(true);
  shaped->beginLayout();
  QTextLine line = shaped->createLine();
  line.setLineWidth(1e6);
  line.setPosition(QPointF(0, 0));
  shaped->endLayout();
  return shaped;
}

// Draws a shaped text with its baseline at (x, baseline), as drawText()
// draws it there: both hand the painter's engine the same glyphs at the same
// point, the line's items being placed in 64ths of a pixel (so are x and
// baseline, see RpOnTextGrid).
void RpDrawShaped(QPainter& canvas, const QTextLayout& shaped, double x, double baseline) {
  const QTextLine line = shaped.lineAt(0);
  line.draw(&canvas, QPointF(x, baseline - line.ascent()));
}

// Whether a text position is a whole number of 64ths of a pixel.
bool RpOnTextGrid(double v) {
  const double s = v * 64;
  return s == std::floor(s) && std::abs(s) < 1e9;
}

QString RpPageText(int page) {
  return QString::fromUtf8(_PageStr).replace(QLatin1String("%s"), QString::number(page));
}

}  // namespace

QFont ReportFont() {
  QFont font = PrintFace();
  // Latin texts of tables need no shaping beyond advances and kerning;
  // skipping it makes a page of several hundred cells several times faster.
  font.setStyleHint(QFont::Serif, QFont::PreferNoShaping);
  return font;
}

ReportLayout::ReportLayout(Method& method, Measurement& measurement, ReportPrintRun& run, QPainter& canvas,
                           QWidget*, int width, int height, bool preview, int page, bool countOnly)
    : method_(method),
      measurement_(measurement),
      run_(run),
      canvas_(canvas),
      width_(width),
      height_(height),
      preview_(preview),
      requested_(page),
      countOnly_(countOnly),
      font_(ReportFont()),
      metrics_(font_) {}

int ReportLayout::Draw() {
  std::optional<PrintJob> job;
  if (!preview_ && !canvas_.isActive()) {
    QPrinter& printer = ApplicationPrinter();
    printer.setDocName(QString::fromUtf8(_PrintReportTitle));
    job.emplace(printer);
    if (!job->Begin(canvas_)) {
      job->ReportFailure();
      return -1;
    }
    openedJob_ = true;
  }
  const bool rasterEngine = canvas_.paintEngine() && canvas_.paintEngine()->type() == QPaintEngine::Raster;
  raster_ = rasterEngine && canvas_.transform().isIdentity();
  scaledRaster_ = rasterEngine && !raster_ && KeepShapedTexts;
  int result = DrawPass(true);
  if (resume_) {
    // The page's start was never met: the notes do not fit the report.
    resume_.reset();
    PageStarts->Clear();
    result = DrawPass(false);
  }
  if (preview_ && !countOnly_ && page_ < requested_) {
    // A page after the last: the last page is shown.
    requested_ = page_;
    result = DrawPass(true);
  }
  if (job && !job->End(canvas_)) {
    job->ReportFailure();
    return -1;
  }
  return result;
}

int ReportLayout::DrawPass(bool resume) {
  // Previewing, every pass notes the page starts it passes that are not
  // known yet; a count pass notes them all.  A paint starts at the known
  // start nearest before its page.
  recording_ = preview_ && PageStarts;
  int result = 0;
  // The key as the pass begins; the curve block's clearing of channel
  // selections is the only change a pass makes to it.
  QByteArray key;
  const PRINT_PARAMS& print = method_.PrintParams;
  const uint8_t selections[3] = {print.AData_Print, print.BData_Print, print.CData_Print};
  try {
    Start();
    if (recording_) key = LayoutKey();
    if (recording_ && PageStarts->key != key) PageStarts->Clear();
    const int from = std::min(requested_, static_cast<int>(PageStarts ? PageStarts->starts.size() : 0) + 1);
    if (resume && recording_ && !countOnly_ && from >= 2) {
      resume_ = PageStarts->starts[static_cast<size_t>(from - 2)];
      page_ = from;
      pageText_ = RpPageText(page_);
      measuring_ = page_ != requested_;
    }
    PageHeader();
    if (singleChannel_) {
      ChannelParts();
    } else {
      if (method_.PrintParams.Info_Print) InfoBlock();
      if (method_.PrintParams.Param_Print) ParamBlock();
      if (method_.PrintParams.Curve_Print) CurveBlock();
      ResultBlock();
    }
    PageFooter();
    if (preview_ && countOnly_) result = page_;
  } catch (const StopDrawing&) {
    result = 0;
  }
  // Noted once the pass is over: the curve block may have cleared channel
  // selections on the way (which moves no page break).
  if (recording_) {
    const bool selectionsKept = selections[0] == print.AData_Print && selections[1] == print.BData_Print &&
                                selections[2] == print.CData_Print && !key.isEmpty();
    PageStarts->key = selectionsKept ? key : LayoutKey();
  }
  recording_ = false;
  channel_ = -1;
  return result;
}

QByteArray ReportLayout::LayoutKey() const {
  QString head;
  QTextStream out(&head);
  const QPoint offset = PhysicalOffset ? *PhysicalOffset : PrinterPhysicalOffset();
  const PRINT_PARAMS& p = method_.PrintParams;
  out << (singleChannel_ ? 's' : 'c') << ' ' << width_ << ' ' << height_ << ' ' << offset.x() << ' ' << offset.y()
      << ' ' << std::bit_cast<uint32_t>(run_.ReportScale) << ' ' << canvas_.device()->logicalDpiY() << ' '
      << font_.family()
      << '\n'
      << int(p.Info_Print) << int(p.Param_Print) << int(p.Curve_Print) << int(p.StdBlank_Print) << int(p.Std_Print)
      << int(p.UnkBlank_Print) << int(p.Unk_Print) << int(p.AData_Print) << int(p.BData_Print) << int(p.CData_Print)
      << ' ' << int(p.ReportRangeStyle)
      << ' ' << int(method_.ChannelParams.ChannelConfig) << ' ' << int(run_.ReportPrintSD) << int(run_.ReportPrintRSD)
      << ' ' << FittedStandardCount(measurement_) << ' ' << measurement_.StdList.Count() << ' '
      << measurement_.UnkList.Count() << '\n';
  for (const QString& number : PrintRange) out << number.size() << ':' << number;
  out << '\n';
  out.flush();
  QByteArray key = head.toUtf8();
  // The printed range picks the samples by number; names set the widths of
  // the side-by-side table's columns and wrap in both tables, and a wrapped
  // row is taller.  Their stored bytes tell them apart.
  const bool names = true;
  const bool numbers = p.ReportRangeStyle != 0 || names;
  const auto field = [&key](const char* text) {
    const size_t size = strnlen(text, SAMPLE_PARAMS::kTextWidth);
    key.append(static_cast<char>(size)).append(text, static_cast<qsizetype>(size));
  };
  const auto addSamples = [&](const TSampleList& list, bool withNumbers) {
    key.reserve(key.size() + list.Count() * 24);
    for (int i = 0; i < list.Count(); ++i) {
      const SAMPLE_PARAMS* sample = list.GetItems(i);
      if (!sample) {
        key.append('-');
        continue;
      }
      if (withNumbers) field(sample->No);
      if (names) field(sample->Name);
    }
  };
  if (names || numbers) addSamples(measurement_.UnkList, numbers);
  if (names) addSamples(measurement_.StdList, false);
  return key;
}

bool ReportLayout::ResumesAt(int block, int item) {
  if (!resume_ || At(block, item) != *resume_) return false;
  resume_.reset();
  return true;
}

int ReportLayout::DrawBySingleChannel() {
  singleChannel_ = true;
  const int result = Draw();
  singleChannel_ = false;
  channel_ = -1;
  return result;
}

void ReportLayout::Start() {
  fitted_ = FittedStandardCount(measurement_);
  SetFontSize(10);
  // The preview measures on the printer's resolution: its lines are the
  // printed ones.
  lineH_ = TextHeight();
  const QPoint offset = PhysicalOffset ? *PhysicalOffset : PrinterPhysicalOffset();
  left_ = offset.x() + width_ / 12;
  top_ = offset.y() + height_ / 12;
  right_ = width_ - width_ / 12;
  bottom_ = height_ - height_ / 12;
  step_ = static_cast<int>(std::trunc(lineH_ * 1.6));
  dateText_ = QDate::currentDate().toString(QString::fromLatin1(_DateTimeFormat));
  page_ = 1;
  pageText_ = RpPageText(page_);
  // Previewing, only the requested page is drawn.
  measuring_ = preview_ && (countOnly_ || page_ != requested_);
}

void ReportLayout::PageHeader() {
  y_ = top_;
  // Every page starts with the same pen and brush, whatever the page
  // before it left (a preview draws a page without the pages before it).
  if (!measuring_) {
    canvas_.setPen(QPen(Qt::black));
    SetBrushClear();
  }
  SetFontSize(20);
  if (!measuring_)
    DrawTextAligned(canvas_, 2, QString::fromUtf8(_PrintReportTitle_KV6),
                    QRect(left_, top_ - lineH_, right_ - left_, 3 * lineH_));
  SetFontSize(10);
  y_ = static_cast<int>(std::trunc(y_ + 0.5 * TextHeight()));
  if (!measuring_) TextOut(right_ - TextWidth(dateText_), y_, dateText_);
  y_ += step_;
}

void ReportLayout::PageFooter() {
  if (measuring_) return;
  const int yF = static_cast<int>(std::trunc(bottom_ + 0.5 * lineH_));
  const QString oper = QString::fromUtf8(_rpOperator) + QLatin1Char(':') + method_.SystemParams.LastUser;
  DrawTextAligned(canvas_, 0, oper, QRect(left_, yF, right_ - left_, top_ - yF));
  TextOut(right_ / 2, yF, QString::fromUtf8(_rpAssessor));
  TextOut(right_ - TextWidth(pageText_), yF, pageText_);
}

void ReportLayout::PageBreak(int block, int item) {
  PageFooter();
  if (preview_ && !countOnly_ && page_ == requested_) throw StopDrawing{};
  if (!preview_) {
    if (NewPrinterPage) {
      NewPrinterPage();
    } else if (auto* paged = dynamic_cast<QPagedPaintDevice*>(canvas_.device())) {
      paged->newPage();
    }
  }
  ++page_;
  if (recording_ && PageStarts->starts.size() == static_cast<size_t>(page_ - 2))
    PageStarts->starts.push_back(At(block, item));
  pageText_ = RpPageText(page_);
  measuring_ = preview_ && (countOnly_ || page_ != requested_);
  y_ = top_;
  PageHeader();
}

void ReportLayout::Heading(int block, const char* text, int extraHeight) {
  if (!ResumesAt(block, kHeading) && y_ + 2 * step_ + extraHeight > bottom_) PageBreak(block, kHeading);
  SetFontSize(15);
  if (!measuring_) DrawTextAligned(canvas_, 0, QString::fromUtf8(text), QRect(left_, y_, right_ - left_, 2 * lineH_));
  SetFontSize(10);
  y_ = static_cast<int>(std::trunc(y_ + 1.5 * step_));
}

void ReportLayout::BreakIfRowDoesNotFit(int block, int row) {
  if (!ResumesAt(block, row) && y_ + step_ > bottom_) PageBreak(block, row);
}

void ReportLayout::SetFontSize(int baseSize) {
  const int size = static_cast<int>(std::trunc(baseSize * run_.ReportScale));
  font_.setPointSize(std::max(1, size));
  canvas_.setFont(font_);
  metrics_ = QFontMetrics(font_, canvas_.device());
  kept_ = RpKeptTexts(font_.key() + QLatin1Char('/') + QString::number(canvas_.device()->logicalDpiY()) +
                      QLatin1Char('/') + QString::number(std::bit_cast<uint32_t>(run_.ReportScale)));
}

// Kept between draws: a paint measures the names of the whole table again.
int ReportLayout::TextWidth(const QString& text) { return RpCached(*kept_, text, metrics_).width; }

// Text drawn from here on gets a white background (texts over a plot).
void ReportLayout::SetBrushWhite() {
  canvas_.setBrush(Qt::white);
  canvas_.setBackground(Qt::white);
  canvas_.setBackgroundMode(Qt::OpaqueMode);
}

// Text drawn from here on has no background and rectangles no fill.
void ReportLayout::SetBrushClear() {
  canvas_.setBrush(Qt::NoBrush);
  canvas_.setBackgroundMode(Qt::TransparentMode);
}

// The text with its top at y.
void ReportLayout::TextOut(int x, int y, const QString& text) {
  if (measuring_ || text.isEmpty()) return;
  if (raster_) {
    const RpCachedText& cached = RpCached(*kept_, text, metrics_);
    // A kept text draws no background of its own.
    if (canvas_.backgroundMode() == Qt::OpaqueMode)
      canvas_.fillRect(QRect(x, y, cached.width, metrics_.height()), canvas_.background());
    canvas_.drawStaticText(x, y, cached.laidOut);
    return;
  }
  if (scaledRaster_ && canvas_.backgroundMode() == Qt::TransparentMode) {
    RpCachedText& cached = RpCached(*kept_, text, metrics_);
    if (!cached.shaped) cached.shaped = RpShaped(text, font_, canvas_.device());
    RpDrawShaped(canvas_, *cached.shaped, x, y + metrics_.ascent());
    return;
  }
  canvas_.drawText(x, y + metrics_.ascent(), text);
}

void ReportLayout::Line(int x1, int y1, int x2, int y2) {
  if (measuring_) return;
  // The preview's wide pen (left by a wipe) on a raster surface: a rule
  // across or down is the rectangle the stroke covers, filled at a fraction
  // of the stroker's cost.
  const QPen& pen = canvas_.pen();
  if (raster_ && (x1 == x2 || y1 == y2) && pen.widthF() > 1 && pen.style() == Qt::SolidLine &&
      pen.capStyle() == Qt::SquareCap && !canvas_.testRenderHint(QPainter::Antialiasing)) {
    const double half = pen.widthF() / 2;
    canvas_.fillRect(QRectF(std::min(x1, x2) - half, std::min(y1, y2) - half, std::abs(x2 - x1) + 2 * half,
                            std::abs(y2 - y1) + 2 * half),
                     pen.brush());
    return;
  }
  canvas_.drawLine(x1, y1, x2, y2);
}

// A grid cell of one step on the current line: its left rule and its text
// centred.
void ReportLayout::Cell(int cellLeft, int cellRight, const QString& text) {
  if (measuring_) return;
  Line(cellLeft, y_, cellLeft, y_ + step_);
  TextOut(cellLeft + (cellRight - cellLeft - TextWidth(text)) / 2, y_ + (step_ - TextHeight()) / 2, text);
}

QFont ReportLayout::SmallestCellFont() const {
  QFont font = font_;
  font.setPointSizeF(std::min(font_.pointSizeF(), kMinCellPoints * run_.ReportScale));
  return font;
}

ReportLayout::FittedText ReportLayout::FitCellText(const QString& text, int room) {
  if (room <= 0 || TextWidth(text) <= room) return {font_, {text}, 0, 0, {}, {}};
  QHash<std::pair<int, QString>, FittedText>& kept = kept_->fits;
  const std::pair<int, QString> key{room, text};
  const auto it = kept.constFind(key);
  if (it != kept.constEnd()) return *it;
  if (kept.size() >= kRpTextCacheLimit) kept.clear();
  FittedText fitted = FitCellTextAnew(text, room);
  const QFontMetricsF metrics(fitted.font, canvas_.device());
  fitted.height = metrics.height();
  fitted.ascent = metrics.ascent();
  for (const QString& line : fitted.lines) fitted.widths.push_back(metrics.horizontalAdvance(line));
  fitted.shaped = std::make_shared<std::vector<std::shared_ptr<QTextLayout>>>();
  return *kept.insert(key, fitted);
}

ReportLayout::FittedText ReportLayout::FitCellTextAnew(const QString& text, int room) {
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  const auto widest = [&words](const QFontMetrics& metrics) {
    int width = 0;
    for (const QString& word : words) width = std::max(width, metrics.horizontalAdvance(word));
    return width;
  };
  const double size = font_.pointSizeF();
  const double smallest = SmallestCellFont().pointSizeF();
  QFont font = font_;
  QFontMetrics metrics(font, canvas_.device());
  const int widestWord = widest(metrics);
  if (widestWord > room) {
    // Shrinking by the ratio of the widths may still leave a pixel over.
    double fitted = std::clamp(size * room / widestWord, smallest, size);
    for (;;) {
      font.setPointSizeF(fitted);
      metrics = QFontMetrics(font, canvas_.device());
      if (fitted <= smallest || widest(metrics) <= room) break;
      fitted = std::max(smallest, fitted * 0.97);
    }
  }
  return {font, WrapToWidth(metrics, text, room), 0, 0, {}, {}};
}

void ReportLayout::FittedCellText(int cellLeft, int cw, int top, int rowH, const FittedText& fitted) {
  if (measuring_) return;
  if (fitted.lines.size() == 1 && fitted.font == font_) {
    const QString& text = fitted.lines.first();
    TextOut(cellLeft + (cw - TextWidth(text)) / 2, top + (rowH - TextHeight()) / 2, text);
    return;
  }
  // On the preview's sheet a line whose place falls on the text grid is
  // drawn shaped once; any other is drawn as it is.
  const bool shapedFits = scaledRaster_ && fitted.shaped && canvas_.backgroundMode() == Qt::TransparentMode;
  bool fontSet = false;
  double baseline = top + (rowH - fitted.height * static_cast<double>(fitted.lines.size())) / 2 + fitted.ascent;
  for (qsizetype i = 0; i < fitted.lines.size(); ++i) {
    const double x = cellLeft + (cw - fitted.widths[i]) / 2;
    if (shapedFits && RpOnTextGrid(x) && RpOnTextGrid(baseline)) {
      auto& shaped = *fitted.shaped;
      if (shaped.size() < static_cast<size_t>(fitted.lines.size())) shaped.resize(static_cast<size_t>(fitted.lines.size()));
      auto& line = shaped[static_cast<size_t>(i)];
      if (!line) line = RpShaped(fitted.lines[i], fitted.font, canvas_.device());
      RpDrawShaped(canvas_, *line, x, baseline);
    } else {
      if (!fontSet) {
        // Restored rather than set again: the painter keeps the table
        // font's loaded engine.
        canvas_.save();
        canvas_.setFont(fitted.font);
        fontSet = true;
      }
      canvas_.drawText(QPointF(x, baseline), fitted.lines[i]);
    }
    baseline += fitted.height;
  }
  if (fontSet) canvas_.restore();
}

void ReportLayout::FourCells(const QString& t0, const QString& t1, const QString& t2, const QString& t3) {
  const int q = (right_ - left_) / 4;
  const QString texts[4] = {t0, t1, t2, t3};
  for (int i = 0; i < 4; ++i) Cell(left_ + q * i, left_ + q * (i + 1), texts[i]);
}

void ReportLayout::TwoCells(const QString& t0, const QString& t1) {
  const int q = (right_ - left_) / 4;
  Cell(left_, left_ + q, t0);
  Cell(left_ + q, right_, t1);
}
