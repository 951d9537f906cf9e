// Axis drawing of TMyPlot and its tidy-number routines.
#include <QFontMetrics>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "core/FormatFloat.h"
#include "controls/TMyPlot.h"
#include "controls/TextOutRotated.h"

namespace {

// The label format of ticks `step` apart: `format` with the decimals the
// step needs so that two ticks never show the same text (those that show
// the step exactly when one more does), at most 6.  A format with anything
// but digits, separators and one point (a percent, an exponent, literal
// text) stays as it is.
QString TickLabelFormat(const QString& format, double step) {
  static constexpr int kMaxDecimals = 6;
  if (format.isEmpty() || !(step > 0) || !std::isfinite(step)) return format;
  for (const QChar c : format)
    if (c != u'#' && c != u'0' && c != u',' && c != u'.') return format;
  const int point = static_cast<int>(format.indexOf(u'.'));
  if (point >= 0 && format.indexOf(u'.', point + 1) >= 0) return format;
  const int have = point < 0 ? 0 : static_cast<int>(format.size()) - point - 1;
  const auto exact = [step](int decimals) {
    const double scaled = step * std::pow(10.0, decimals);
    return std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled);
  };
  int need = step < 1 ? static_cast<int>(std::ceil(-std::log10(step) - 1e-9)) : 0;
  if (!exact(need) && exact(need + 1)) ++need;
  need = std::min(need, kMaxDecimals);
  if (need <= have) return format;
  return (point < 0 ? format + u'.' : format) + QString(need - have, u'0');
}

// Tidy steps for the automatic division of the bottom axis, descending.
constexpr double kGridSteps[] = {
    1000000, 500000, 200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000, 500,
    200,     100,    50,     20,     10,    5,     2,     1,    0.5,  0.2,  0.1,
    0.05,    0.02,   0.01,   0.005,  0.002, 0.001, 0.0005, 0.0002, 0.0001};
static_assert(std::size(kGridSteps) == 31);

// Tidy axis limits, descending (9999, not 10000, at both ends).
constexpr double kTidyLimits[] = {
    9999,  5000,  2000,  1000, 500,  200,  100,  50,    20,    10,   5,    2,   1,
    0.5,   0.2,   0.1,   0.05, 0.02, 0.01, 0,    -0.01, -0.02, -0.05, -0.1, -0.2, -0.5,
    -1,    -2,    -5,    -10,  -20,  -50,  -100, -200,  -500,  -1000, -2000, -5000, -9999};
static_assert(std::size(kTidyLimits) == 39);

// The smallest value of the form 1, 2 or 5 times a power of ten that is not
// below `value` (value > 0).
double TidyAtLeast(double value) {
  double decade = std::pow(10.0, std::floor(std::log10(value)));
  if (decade > value) decade /= 10.0;
  for (double f : {1.0, 2.0, 5.0, 10.0}) {
    if (f * decade >= value) return f * decade;
  }
  return 10.0 * decade;
}

// VCL-style line from a to b that leaves out the end pixel (axis-aligned).
void LineTo(QPainter& canvas, int x0, int y0, int x1, int y1) {
  if (x0 == x1 && y0 == y1) return;
  if (x0 == x1) y1 += y1 > y0 ? -1 : 1;
  else if (y0 == y1) x1 += x1 > x0 ? -1 : 1;
  canvas.drawLine(x0, y0, x1, y1);
}

QPen SolidPen(TColor color) { return QPen(ToQColor(color), 0, Qt::SolidLine); }

struct Division {
  int n = 1;
  float f = 1.0f;
  bool automatic = false;
};

Division SplitDivision(int s, bool bottom) {
  Division d;
  if (s < 0 || s > 99) {
    d.n = 1;
    d.f = 1.0f;
  } else if (s == 0) {
    if (bottom) {
      d.n = 5;
      d.automatic = true;
    } else {
      d.n = 4;
      d.f = 0.25f;
    }
  } else {
    d.n = 100 / s + (100 % s != 0 ? 1 : 0);
    d.f = static_cast<float>(s * 0.01);
  }
  return d;
}

}  // namespace

double TMyPlot::GetNearDouble(double value, bool up) {
  constexpr int count = static_cast<int>(std::size(kTidyLimits));
  int p = 0;
  while (p < count && !(value > kTidyLimits[p])) ++p;
  if (up) {
    // Above the table: the next tidy value of the value's own decade.
    if (p == 0) return TidyAtLeast(value);
    if (p == count) return 9999;
    return kTidyLimits[p - 1];
  }
  if (p == count) {
    // At or below the table's end: mirror of the rule above, strictly below.
    if (value == kTidyLimits[count - 1] || !std::isfinite(value)) return kTidyLimits[count - 1];
    const double t = -TidyAtLeast(-value);
    return t < value ? t : -TidyAtLeast(-value * 1.5);
  }
  return kTidyLimits[p];
}

bool TMyPlot::GetGridPos(int k, double upper, double lower, double& result) {
  if (k <= 0) {
    result = upper;
    return true;
  }
  if (k >= 5) {
    result = lower;
    return true;
  }
  if (lower < 0) return false;
  const double range = upper - lower;
  if (range < 0.0002) return false;
  constexpr int count = static_cast<int>(std::size(kGridSteps));
  int p = 0;
  while (p < count && !(range / kGridSteps[p] > 1)) ++p;
  if (p >= count - 1) return false;  // no smaller step left
  const double step = kGridSteps[p + 1];
  const double u = (k - 0.6) * step;
  double c = std::trunc(upper / step + 1);
  while (c > 0) {
    const double pos = c * step;
    // Lower multiples only come closer to the lower limit: once one is too
    // close, none fits (this also keeps a narrow range far from zero from
    // counting down billions of multiples).
    if (pos - lower <= 0.4 * step) return false;
    if (upper - pos > u) {
      result = pos;
      return true;
    }
    if (c - 1 == c) return false;  // beyond double precision
    c -= 1;
  }
  return false;
}

// What one draw of the axes measures once (the font metrics of the canvas,
// the width of "W" and the text height) and the grid and tick lines it
// collects, drawn per axis in two batches after that axis's labels.
struct TMyPlot::AxisPaint {
  explicit AxisPaint(const QFontMetrics& metrics)
      : fm(metrics), W(metrics.horizontalAdvance(QStringLiteral("W"))), cy(metrics.height()) {}
  QFontMetrics fm;
  int W;
  int cy;
  QVarLengthArray<QLine, 32> grid;
  // Ticks of the left/bottom axis (0) and of the right/top axis (1).
  QVarLengthArray<QLine, 32> ticks[2];
};

namespace {

// The line LineTo would draw (end pixel left out); false when it draws none.
bool LineToSegment(int x0, int y0, int x1, int y1, QLine* line) {
  if (x0 == x1 && y0 == y1) return false;
  if (x0 == x1) y1 += y1 > y0 ? -1 : 1;
  else if (y0 == y1) x1 += x1 > x0 ? -1 : 1;
  *line = QLine(x0, y0, x1, y1);
  return true;
}

void AddLineTo(QVarLengthArray<QLine, 32>& lines, int x0, int y0, int x1, int y1) {
  QLine line;
  if (LineToSegment(x0, y0, x1, y1, &line)) lines.append(line);
}

}  // namespace

// Axis-aligned lines of one pen in one go: solid ones as 1-pixel fills,
// patterned ones as copies of the line drawn once into a strip (the pattern
// starts at the line's first point, so lines of the same length and
// direction look alike wherever they lie).
void TMyPlot::DrawLineBatch(QPainter& canvas, const QVarLengthArray<QLine, 32>& lines, const QColor& color,
                            Qt::PenStyle style) {
  if (lines.isEmpty() || style == Qt::NoPen) return;
  if (canvas.transform().type() > QTransform::TxTranslate) {
    canvas.setPen(QPen(color, 0, style));
    canvas.drawLines(lines.constData(), static_cast<int>(lines.size()));
    return;
  }
  // Antialiased lines reach into the pixels beside them: their strips
  // keep a margin of one pixel all round.
  const bool smooth = canvas.testRenderHint(QPainter::Antialiasing);
  const int margin = smooth ? 1 : 0;
  for (const QLine& l : lines) {
    const QRect rect(QPoint(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                     QPoint(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2())));
    if (style == Qt::SolidLine && !smooth) {
      canvas.fillRect(rect, color);
      continue;
    }
    const bool vertical = l.x1() == l.x2();
    const bool reversed = vertical ? l.y2() < l.y1() : l.x2() < l.x1();
    const int length = vertical ? rect.height() : rect.width();
    const QRgb rgb = color.rgba();
    auto it = std::find_if(FLineStrips.begin(), FLineStrips.end(), [&](const LineStrip& s) {
      return s.length == length && s.vertical == vertical && s.reversed == reversed && s.color == rgb &&
             s.style == style && s.smooth == smooth;
    });
    if (it == FLineStrips.end()) {
      if (FLineStrips.size() >= 16) FLineStrips.clear();
      LineStrip strip;
      strip.length = length;
      strip.vertical = vertical;
      strip.reversed = reversed;
      strip.color = rgb;
      strip.style = style;
      strip.smooth = smooth;
      strip.image = QImage((vertical ? 1 : length) + 2 * margin, (vertical ? length : 1) + 2 * margin,
                           QImage::Format_ARGB32_Premultiplied);
      strip.image.fill(Qt::transparent);
      {
        QPainter p(&strip.image);
        p.setRenderHint(QPainter::Antialiasing, smooth);
        p.setPen(QPen(color, 0, style));
        const QPoint a(margin, margin),
            b = vertical ? QPoint(margin, margin + length - 1) : QPoint(margin + length - 1, margin);
        if (reversed)
          p.drawLine(b, a);
        else
          p.drawLine(a, b);
      }
      FLineStrips.push_back(std::move(strip));
      it = FLineStrips.end() - 1;
    }
    canvas.drawImage(rect.topLeft() - QPoint(margin, margin), it->image);
  }
}

void TMyPlot::BeginLabels(QPainter& canvas) {
  // Labels repeat from paint to paint: keep their shaped text and advance
  // for the font and resolution they were made for.
  const QPaintDevice* device = canvas.device();
  const QString key = canvas.font().key() + u'/' + QString::number(device ? device->logicalDpiX() : 0) + u'/' +
                      QString::number(device ? device->logicalDpiY() : 0);
  if (key != FLabelCacheKey || FLabelCache.size() > 1024) {
    FLabelCache.clear();
    FLabelCacheKey = key;
  }
}

const TMyPlot::LabelText& TMyPlot::CachedLabel(QPainter& canvas, const QFontMetrics& fm, const QString& text) {
  auto it = FLabelCache.find(text);
  if (it == FLabelCache.end()) {
    LabelText label;
    label.text = QStaticText(text);
    label.text.setTextFormat(Qt::PlainText);
    label.text.prepare(QTransform(), canvas.font());
    label.advance = fm.horizontalAdvance(text);
    it = FLabelCache.insert(text, label);
  }
  return *it;
}

void TMyPlot::DrawLabel(QPainter& canvas, int x, int y, const LabelText& label) {
  if (label.advance == 0 && label.text.text().isEmpty()) return;
  if (canvas.transform().isIdentity())
    canvas.drawStaticText(QPoint(x, y), label.text);
  else
    TextOutAt(canvas, x, y, label.text.text());
}

QString TMyPlot::LabelFor(const QString& format, double value) {
  // The same values come back on every paint.
  const auto key = qMakePair(format, value);
  auto it = FLabelTexts.constFind(key);
  if (it != FLabelTexts.constEnd()) return *it;
  if (FLabelTexts.size() > 1024) FLabelTexts.clear();
  return *FLabelTexts.insert(key, FormatFloat(format, value));
}

void TMyPlot::GetAxisLabel(TMyAxis* axis, int labelIndex, double value, QString& text) {
  if (OnGetAxisLabel) OnGetAxisLabel(this, axis, labelIndex, value, text);
}

void TMyPlot::DrawAxis(QPainter& canvas) {
  canvas.setBrush(Qt::NoBrush);
  BeginLabels(canvas);
  AxisPaint paint(canvas.fontMetrics());
  if (FLeftAxis->Visible()) DrawAxisLeftRight(canvas, paint, FLeftAxis.get(), true);
  if (FBottomAxis->Visible()) DrawAxisBottom(canvas, paint);
  if (FTopAxis->Visible()) DrawAxisTop(canvas, paint);
  DrawAxisLeftRight(canvas, paint, FRightAxis.get(), false);
}

void TMyPlot::AddVerticalTicks(AxisPaint& paint, int y) {
  const TRect& B = FBody;
  if (FLeftAxis->TickVisible()) {
    const int d = FLeftAxis->TickStyle() == ttsOuter ? -1 : 1;
    const int L = TickLengthOf(FLeftAxis.get(), paint.W);
    AddLineTo(paint.ticks[0], B.Left + d, y, B.Left + d * L + d, y);
  }
  if (FRightAxis->TickVisible()) {
    const int d = FRightAxis->TickStyle() == ttsOuter ? 1 : -1;
    const int L = TickLengthOf(FRightAxis.get(), paint.W);
    AddLineTo(paint.ticks[1], B.Right + d, y, B.Right + d * L + d, y);
  }
}

void TMyPlot::AddHorizontalTicks(AxisPaint& paint, int x) {
  const TRect& B = FBody;
  if (FBottomAxis->TickVisible()) {
    const int d = FBottomAxis->TickStyle() == ttsOuter ? 1 : -1;
    const int L = TickLengthOf(FBottomAxis.get(), paint.W);
    AddLineTo(paint.ticks[0], x, B.Bottom + d, x, B.Bottom + d * L + d);
  }
  if (FTopAxis->TickVisible()) {
    const int d = FTopAxis->TickStyle() == ttsOuter ? -1 : 1;
    const int L = TickLengthOf(FTopAxis.get(), paint.W);
    AddLineTo(paint.ticks[1], x, B.Top + d, x, B.Top + d * L + d);
  }
}

// Grid lines first, then the ticks over them, as each label position drew
// them; a tick never meets the grid line of another position.
void TMyPlot::FlushAxisLines(QPainter& canvas, AxisPaint& paint, TMyAxis* grid, TMyAxis* first, TMyAxis* second) {
  DrawLineBatch(canvas, paint.grid, ToQColor(grid->Grid()->Color()), ToQtPenStyle(grid->Grid()->Style()));
  DrawLineBatch(canvas, paint.ticks[0], ToQColor(first->TickColor()), Qt::SolidLine);
  DrawLineBatch(canvas, paint.ticks[1], ToQColor(second->TickColor()), Qt::SolidLine);
  paint.grid.clear();
  paint.ticks[0].clear();
  paint.ticks[1].clear();
}

void TMyPlot::DrawAxisLeftRight(QPainter& canvas, AxisPaint& paint, TMyAxis* axis, bool left) {
  const TRect& B = FBody;
  const QFontMetrics& fm = paint.fm;
  const int W = paint.W;
  const int cy = paint.cy;
  const QPen textPen(Qt::black, 0);

  // The right axis line is drawn even when the axis is hidden; the left axis
  // is drawn at all only when visible.
  if (axis->LineVisible()) {
    canvas.setPen(SolidPen(axis->LineColor()));
    if (left)
      LineTo(canvas, B.Left, B.Top, B.Left, B.Bottom);
    else
      LineTo(canvas, B.Right, B.Top, B.Right, B.Bottom);
  }
  if (!axis->Visible()) return;

  const double range = axis->Maximum() - axis->Minimum();
  const int t = OuterTickAllowance(axis, W);
  axis->LabelRects().clear();
  axis->LabelTexts().clear();
  const Division div = SplitDivision(axis->SplitValue(), false);
  const bool grid = axis->Grid()->Visible();
  canvas.setPen(textPen);
  for (int i = 0; i <= div.n; ++i) {
    int y;
    double v;
    if (i == div.n) {
      y = B.Top;
      v = axis->Maximum();
    } else {
      y = TruncToInt(B.Bottom - static_cast<double>(B.Height() * i) * div.f);
      v = i * range * div.f + axis->Minimum();
    }
    QString text = LabelFor(TickLabelFormat(axis->LabelFormat(), range * div.f), v);
    GetAxisLabel(axis, i, v, text);
    const LabelText& label = CachedLabel(canvas, fm, text);
    const int cx = label.advance;
    TRect r;
    r.Left = left ? B.Left - cx - t - 2 : B.Right + t + 1;
    r.Right = r.Left + cx;
    r.Top = i == 0 ? y - cy : y - cy / 2;
    r.Bottom = r.Top + cy;
    DrawLabel(canvas, r.Left, r.Top, label);
    axis->LabelRects().append(r);
    axis->LabelTexts().append(text);
    if (i > 0 && i < div.n && grid) {
      if (left)
        AddLineTo(paint.grid, B.Left + 1, y, B.Right, y);
      else
        AddLineTo(paint.grid, B.Right + 1, y, B.Left, y);
    }
    AddVerticalTicks(paint, y);
  }
  FlushAxisLines(canvas, paint, axis, FLeftAxis.get(), FRightAxis.get());

  const QString& title = axis->Title();
  if (title.isEmpty()) return;
  const int cx = fm.horizontalAdvance(title);
  int yh, yr;
  switch (axis->TitleAlign()) {
    case ttaTop:
      yh = B.Top - cy / 2;
      yr = B.Top + cx / 2;
      break;
    case ttaBottom:
      yh = B.Bottom - cy / 2;
      yr = B.Bottom - cx / 2;
      break;
    default:
      yh = B.Top + B.Height() / 2 - cy / 2;
      yr = B.Top + B.Height() / 2 + cx / 2;
      break;
  }
  const int fmtWidth = fm.horizontalAdvance(axis->LabelFormat());
  const int edge = left ? B.Left : B.Right;
  canvas.setPen(textPen);
  if (axis->TitleAngle() != 0)
    TextOutRotated(canvas, 90, edge - cy - 2 * W - fmtWidth - t, yr, title);
  else
    TextOutAt(canvas, edge - cx - W - fmtWidth - t, yh, title);
}

void TMyPlot::DrawAxisBottom(QPainter& canvas, AxisPaint& paint) {
  TMyAxis* axis = FBottomAxis.get();
  const TRect& B = FBody;
  const QFontMetrics& fm = paint.fm;
  const int W = paint.W;
  const int cy = paint.cy;
  const QPen textPen(Qt::black, 0);

  if (axis->LineVisible()) {
    canvas.setPen(SolidPen(axis->LineColor()));
    LineTo(canvas, B.Right, B.Bottom, B.Left - 1, B.Bottom);
  }
  const double range = axis->Maximum() - axis->Minimum();
  const int t = OuterTickAllowance(axis, W);
  axis->LabelRects().clear();
  axis->LabelTexts().clear();
  const Division div = SplitDivision(axis->SplitValue(), true);
  const Mapper map = GetMapper();
  const bool grid = axis->Grid()->Visible();
  canvas.setPen(textPen);
  int j = 0;
  for (int i = 0; i <= div.n; ++i) {
    double v = 0.0;
    bool ok = true;
    if (div.automatic)
      ok = GetGridPos(i, axis->Maximum(), axis->Minimum(), v);
    else
      v = i == div.n ? axis->Maximum() : i * range * div.f + axis->Minimum();
    if (!ok) continue;
    const int x = map.Map(v, 0).x();
    QString text =
        LabelFor(div.automatic ? axis->LabelFormat() : TickLabelFormat(axis->LabelFormat(), range * div.f), v);
    GetAxisLabel(axis, j, v, text);
    const LabelText& label = CachedLabel(canvas, fm, text);
    const int cx = label.advance;
    TRect r;
    r.Left = x - cx / 2;
    r.Top = B.Bottom + t + 5;
    r.Right = r.Left + cx;
    r.Bottom = r.Top + cy;
    axis->LabelRects().append(r);
    axis->LabelTexts().append(text);
    DrawLabel(canvas, r.Left, r.Top, label);
    if (i > 0 && i < div.n && grid) AddLineTo(paint.grid, x, B.Bottom - 1, x, B.Top);
    AddHorizontalTicks(paint, x);
    ++j;
  }
  FlushAxisLines(canvas, paint, axis, FBottomAxis.get(), FTopAxis.get());

  const QString& title = axis->Title();
  if (title.isEmpty()) return;
  const int cx = fm.horizontalAdvance(title);
  int x;
  switch (axis->TitleAlign()) {
    case ttaLeft: x = B.Left - cx / 2; break;
    case ttaRight: x = B.Right - cx / 2; break;
    default: x = B.Left + B.Width() / 2 - cx / 2; break;
  }
  canvas.setPen(textPen);
  TextOutAt(canvas, x, TruncToInt(B.Bottom + 1.5 * cy + t), title);
}

void TMyPlot::DrawAxisTop(QPainter& canvas, AxisPaint& paint) {
  TMyAxis* axis = FTopAxis.get();
  const TRect& B = FBody;
  const QFontMetrics& fm = paint.fm;
  if (axis->LineVisible()) {
    canvas.setPen(SolidPen(axis->LineColor()));
    LineTo(canvas, B.Left, B.Top, B.Right, B.Top);
  }
  const int t = OuterTickAllowance(axis, paint.W);
  const QString& title = axis->Title();
  if (title.isEmpty()) return;
  const int cx = fm.horizontalAdvance(title);
  const int cy = paint.cy;
  int x;
  switch (axis->TitleAlign()) {
    case ttaLeft: x = B.Left - cx / 2; break;
    case ttaRight: x = B.Right - cx / 2; break;
    default: x = B.Left + B.Width() / 2 - cx / 2; break;
  }
  canvas.setPen(QPen(Qt::black, 0));
  TextOutAt(canvas, x, TruncToInt(B.Top - 1.5 * cy - t), title);
}
