/*
 * Draws the plot and converts between axis values and pixels, redoing as little as each paint
 * needs. Invalidate raises FGeneration and sets FFullRedraw, so the next paintEvent draws
 * everything; otherwise it can copy the picture kept in FBitmap. DrawPlot draws the static layer
 * before the series, since that step sets FBody, which the series clip and the conversions read.
 * Callers of LiveCanvas may draw on the kept picture and report the rectangle through
 * LiveCanvasChanged, which FLivePacer turns into a partial update.
 */
#include "controls/TMyPlot.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {


// A frame of width 1: `topLeft` on the top and left sides, `bottomRight` on
// the bottom and right sides.
void Frame3D(QPainter& canvas, const TRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas.setPen(QPen(topLeft, 0));
  canvas.drawLine(r.Left, r.Top, r.Right - 1, r.Top);
  canvas.drawLine(r.Left, r.Top, r.Left, r.Bottom - 1);
  canvas.setPen(QPen(bottomRight, 0));
  canvas.drawLine(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
  canvas.drawLine(r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
}

}  // namespace

TMyPlot::TMyPlot(QWidget* owner) : QWidget(owner) {
  FDCanvas = this;
  resize(400, 200);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::ClickFocus);
  // Every move reaches MouseMove (label events, OnMouseMove), not only
  // those with a button held.
  setMouseTracking(true);
  FBitmap = std::make_unique<TMyMemBitmap>(400, 200);
  FLivePacer = std::make_unique<PaintPacer>([this] {
    if (!FLiveDirty.isEmpty()) update(FLiveDirty);
    FLiveDirty = QRect();
  });
  FLeftAxis = std::make_unique<TMyAxis>();
  FTopAxis = std::make_unique<TMyAxis>();
  FRightAxis = std::make_unique<TMyAxis>();
  FBottomAxis = std::make_unique<TMyAxis>();
  for (TMyAxis* axis : {FLeftAxis.get(), FTopAxis.get(), FRightAxis.get(), FBottomAxis.get()})
    axis->SetPlot(this);
  FSeriesList = std::make_unique<TMySeriesList>();
  FUndoZoom = std::make_unique<TMyUndoZoom>();
}

TMyPlot::~TMyPlot() {
  // Set first: from here on Invalidate returns at once, whatever the teardown below sets off.
  FDestroying = true;
  FBitmap.reset();
  FLeftAxis.reset();
  FTopAxis.reset();
  FRightAxis.reset();
  FBottomAxis.reset();
  FSeriesList->ClearSeries();
  // Series that were unlinked from the list but still name this plot may be
  // children of it, freed only after this destructor: let them forget it.
  for (TMySeries* series : findChildren<TMySeries*>())
    if (series->FPlot.data() == this) series->FPlot = nullptr;
  FSeriesList.reset();
  FUndoZoom.reset();
}

// ---- Properties ------------------------------------------------------------

void TMyPlot::SetColor(TColor value) {
  // An unchanged value must not reach Invalidate, which would cost the kept layer and a full
  // redraw. The setters down to SetBuffered share this test.
  if (FColor == value) return;
  FColor = value;
  Invalidate();
}
void TMyPlot::SetBodyColor(TColor value) {
  if (FBodyColor == value) return;
  FBodyColor = value;
  Invalidate();
}
void TMyPlot::SetBevelOuter(TBevelCut value) {
  if (FBevelOuter == value) return;
  FBevelOuter = value;
  Invalidate();
}
void TMyPlot::SetBevelInner(TBevelCut value) {
  if (FBevelInner == value) return;
  FBevelInner = value;
  Invalidate();
}
void TMyPlot::SetBorderStyle(TFormBorderStyle value) {
  if (FBorderStyle == value) return;
  FBorderStyle = value;
  Invalidate();
}
void TMyPlot::SetBuffered(bool value) {
  if (FBufferedDisplay == value) return;
  FBufferedDisplay = value;
  Invalidate();
}

TMySeries* TMyPlot::GetSeries(int index) const { return FSeriesList->GetSeries(index); }

void TMyPlot::SetSeries(int index, TMySeries* series) {
  if (index < 0 || index >= FSeriesList->Count() || !series) return;
  FSeriesList->SetSeries(index, series);
}

// ---- Window behaviour --------------------------------------------------------

void TMyPlot::Invalidate() {
  if (FDestroying) return;
  // The generation is part of StaticKey, so raising it makes the kept layer stale; FFullRedraw
  // keeps paintEvent from copying the old picture. Several calls before the next paint end in one,
  // as update() merges requests.
  ++FGeneration;
  FFullRedraw = true;
  update();
}

void TMyPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Invalidate();
}

void TMyPlot::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange)
    Invalidate();
  QWidget::changeEvent(event);
}

void TMyPlot::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const bool blit = !FFullRedraw && FScreenCurrent && FBitmap->GetValid() && FBitmap->Width() == width() &&
                    FBitmap->Height() == height();
  if (blit) {
    // Only live segments (or an exposure) changed: show the picture kept
    // from the last draw, and what the after-draw handler puts over it (the
    // painter of a paint event reaches no further than its region).
    for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), FBitmap->Image(), r);
    if (OnAfterDraw) FireAfterDraw(painter);
  } else {
    // Cleared before drawing, so an Invalidate from a handler during Paint sets it again and is
    // not lost.
    FFullRedraw = false;
    Paint(painter);
  }
  PaintZoomRect(painter);
}

void TMyPlot::Paint(QPainter& canvas) {
  if (OnBeforeDraw) OnBeforeDraw(this);
  PaintToImpl(canvas, TRect(0, 0, width(), height()), true);
  if (OnAfterDraw) FireAfterDraw(canvas);
}

void TMyPlot::FireAfterDraw(QPainter& canvas) {
  FAfterDrawCanvas = &canvas;
  // The guard clears the pointer even when the handler throws; the painter belongs to the caller
  // and must not be reached through it afterwards.
  struct Reset {
    QPainter*& canvas;
    ~Reset() { canvas = nullptr; }
  } reset{FAfterDrawCanvas};
  OnAfterDraw(this);
}

// ---- Drawing pipeline --------------------------------------------------------

void TMyPlot::DrawPlot(QPainter& canvas, const TRect& R) {
  // A handler that asks for a draw while one is running gets none. Clear resets the flag on every
  // exit, since a flag left set would block all later draws.
  if (FPainting) return;
  FPainting = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{FPainting};
  struct Restore {
    QPainter& canvas;
    ~Restore() { canvas.restore(); }
  };
  try {
    canvas.save();
    Restore restore{canvas};
    DrawStaticLayer(canvas, R);
    DrawSeries(canvas);
  } catch (...) {
    // A failing handler or drawing step leaves the picture incomplete; the
    // next paint runs normally.
  }
}

// For an unchanged key on a plain image, the first draw stores the key, the second builds the
// layer and the third copies it. Whichever path runs, FBody and the axes' labels must match this
// target afterwards.
void TMyPlot::DrawStaticLayer(QPainter& canvas, const TRect& R) {
  // The order matters: DrawBorder computes the FBody that DrawBody then fills.
  auto drawOn = [this, &R](QPainter& target) {
    DrawBorder(target, R);
    DrawBody(target);
    DrawAxis(target);
  };
  // Kept only for whole raster images drawn plainly (no transformation, no
  // opacity, plain composition), and not while a label handler may answer
  // differently from draw to draw.
  QPaintDevice* device = canvas.device();
  const bool image = device && device->devType() == QInternal::Image && !OnGetAxisLabel && R.Left == 0 &&
                     R.Top == 0 && device->width() == R.Width() && device->height() == R.Height() &&
                     canvas.transform().isIdentity() && canvas.opacity() == 1.0 &&
                     canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!image) {
    drawOn(canvas);
    return;
  }
  const QImage& target = *static_cast<QImage*>(device);
  StaticKey key;
  key.generation = FGeneration;
  key.size = QSize(R.Width(), R.Height());
  key.format = target.format();
  key.hints = static_cast<int>(canvas.renderHints());
  key.font = canvas.font().key();
  key.bevels = static_cast<int>(FBevelOuter) * 16 + static_cast<int>(FBevelInner);
  // Compared apart from the key: when just the resolution differs, the code below goes straight to
  // rebuilding the layer, because text sizes depend on it.
  const bool sameResolution = target.logicalDpiX() == FStatic.image.logicalDpiX() &&
                              target.logicalDpiY() == FStatic.image.logicalDpiY() &&
                              target.devicePixelRatio() == FStatic.image.devicePixelRatio();
  TMyAxis* axes[4] = {FLeftAxis.get(), FTopAxis.get(), FRightAxis.get(), FBottomAxis.get()};
  if (FStatic.drawn && FStatic.key == key && sameResolution) {
    canvas.drawImage(0, 0, FStatic.image);
    // Drawing is skipped, so its side results must be put back: a draw for another size may have
    // replaced FBody and the label lists since.
    FBody = FStatic.body;
    for (int i = 0; i < 4; ++i) {
      axes[i]->LabelRects() = FStatic.labelRects[i];
      axes[i]->LabelTexts() = FStatic.labelTexts[i];
    }
    return;
  }
  // The first draw for a key goes straight to the target; the layer is kept
  // from the second one on, so a plot drawn once per change never pays for
  // the copy.
  if (!(FStatic.key == key)) {
    FStatic.key = key;
    FStatic.drawn = false;
    FStatic.image = QImage();
    drawOn(canvas);
    return;
  }
  FStatic.image = QImage(key.size, target.format());
  if (FStatic.image.isNull()) {
    drawOn(canvas);
    return;
  }
  // The layer's text is laid out for the target's resolution.
  FStatic.image.setDotsPerMeterX(target.dotsPerMeterX());
  FStatic.image.setDotsPerMeterY(target.dotsPerMeterY());
  FStatic.image.setDevicePixelRatio(target.devicePixelRatio());
  {
    QPainter layer(&FStatic.image);
    // A new painter starts with hints of its own, so they are cleared before the canvas's are
    // copied; otherwise kept and direct drawing could differ.
    layer.setRenderHints(~QPainter::RenderHints(), false);
    layer.setRenderHints(canvas.renderHints(), true);
    layer.setFont(canvas.font());
    layer.setPen(canvas.pen());
    layer.setBrush(canvas.brush());
    drawOn(layer);
  }
  FStatic.body = FBody;
  for (int i = 0; i < 4; ++i) {
    FStatic.labelRects[i] = axes[i]->LabelRects();
    FStatic.labelTexts[i] = axes[i]->LabelTexts();
  }
  FStatic.drawn = true;
  canvas.drawImage(0, 0, FStatic.image);
}

int TMyPlot::TickLengthOf(const TMyAxis* axis, int W) const {
  // Length 0 means automatic, half the width of a W: 11 pixels give 5.
  return axis->TickLength() != 0 ? axis->TickLength() : W / 2;
}

int TMyPlot::OuterTickAllowance(const TMyAxis* axis, int W) const {
  return (axis->TickVisible() && axis->TickStyle() == ttsOuter) ? TickLengthOf(axis, W) : 0;
}

void TMyPlot::DrawBorder(QPainter& canvas, const TRect& R) {
  const QFontMetrics fm = canvas.fontMetrics();
  const int h = fm.height();
  const int w = fm.horizontalAdvance(QStringLiteral("W"));

  int left = fm.horizontalAdvance(FLeftAxis->LabelFormat()) + FLeftAxis->Margin() - 3;
  if (!FLeftAxis->Title().isEmpty()) {
    if (FLeftAxis->TitleAngle() != 0)
      left = TruncToInt(left + 1.5 * h);
    else
      left = left + fm.horizontalAdvance(FLeftAxis->Title()) + w;
  }
  left += OuterTickAllowance(FLeftAxis.get(), w);

  // With a font height of 16, margin 0 gives 40 and margin 10 gives 26: 0 selects a default rather
  // than no space.
  int top = FTopAxis->Margin() != 0 ? h + FTopAxis->Margin() : TruncToInt(2.5 * h);
  top += OuterTickAllowance(FTopAxis.get(), w);

  int right = fm.horizontalAdvance(FRightAxis->LabelFormat()) + FRightAxis->Margin() + 5;
  right += OuterTickAllowance(FRightAxis.get(), w);

  int bottom = FBottomAxis->Margin() != 0 ? 2 * h + FBottomAxis->Margin() + 5 : 3 * h;
  bottom += OuterTickAllowance(FBottomAxis.get(), w);

  FBody = TRect(R.Left + left, R.Top + top, R.Right - right, R.Bottom - bottom);

  const QColor frame = ToQColor(FColor);
  canvas.fillRect(TRect(R.Left, R.Top, FBody.Left, R.Bottom).ToQRect(), frame);
  canvas.fillRect(TRect(R.Left, R.Top, R.Right, FBody.Top).ToQRect(), frame);
  canvas.fillRect(TRect(FBody.Right, R.Top, R.Right, R.Bottom).ToQRect(), frame);
  canvas.fillRect(TRect(FBody.Left, FBody.Bottom, FBody.Right, R.Bottom).ToQRect(), frame);

  DrawFrame(canvas, R);
}

void TMyPlot::DrawFrame(QPainter& canvas, const TRect& R) {
  const QColor shadow = ToQColor(clBtnShadow);
  const QColor highlight = ToQColor(clBtnHighlight);
  // A border style replaces the bevels; they are drawn when it is bsNone, the outer one first and
  // the inner one a pixel further in.
  if (FBorderStyle != bsNone) {
    // Sunken edge: outer shadow/highlight, inner dark shadow/light.
    Frame3D(canvas, R, shadow, highlight);
    Frame3D(canvas, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1),
            ToQColor(static_cast<TColor>(0x80000015)), ToQColor(static_cast<TColor>(0x80000016)));
    return;
  }
  TRect r = R;
  for (TBevelCut bevel : {FBevelOuter, FBevelInner}) {
    if (bevel == bvNone) continue;
    if (bevel == bvLowered)
      Frame3D(canvas, r, shadow, highlight);
    else
      Frame3D(canvas, r, highlight, shadow);
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
}

void TMyPlot::DrawBody(QPainter& canvas) { canvas.fillRect(FBody.ToQRect(), ToQColor(FBodyColor)); }

void TMyPlot::DrawSeries(QPainter& canvas) {
  canvas.save();
  // One pixel stays free at the left and top: a body from 60 to 380 lets series draw in columns 61
  // to 379. Intersecting keeps the clip the caller already set.
  canvas.setClipRect(QRect(QPoint(FBody.Left + 1, FBody.Top + 1), QPoint(FBody.Right - 1, FBody.Bottom - 1)),
                     Qt::IntersectClip);
  for (int i = 0; i < FSeriesList->Count(); ++i) {
    if (TMySeries* series = FSeriesList->GetSeries(i)) series->DrawSeries(canvas);
  }
  canvas.restore();
}

// ---- Conversions -------------------------------------------------------------

TMyPlot::Mapper TMyPlot::GetMapper() const {
  Mapper m;
  m.B = FBody;
  m.XMin = FBottomAxis->Minimum();
  m.XMax = FBottomAxis->Maximum();
  m.YMin = FLeftAxis->Minimum();
  m.YMax = FLeftAxis->Maximum();
  // Equal limits give scale 0 instead of a division by zero. A body 320 wide over 0 to 10 gives 32
  // pixels per unit.
  m.sx = m.XMax == m.XMin ? 0.0 : m.B.Width() / std::fabs(m.XMax - m.XMin);
  m.sy = m.YMax == m.YMin ? 0.0 : m.B.Height() / std::fabs(m.YMax - m.YMin);
  return m;
}


void TMyPlot::ValueToPoint(double X, double Y, QPoint* point) const {
  if (!point) return;
  *point = GetMapper().Map(X, Y);
}

void TMyPlot::PointToValue(QPoint point, double* X, double* Y) const {
  const double XMin = FBottomAxis->Minimum(), XMax = FBottomAxis->Maximum();
  const double YMin = FLeftAxis->Minimum(), YMax = FLeftAxis->Maximum();
  // With Left 60, width 320 and limits 0 to 10, kx is 0.03125 and x = 220 gives 6.875 - 1.875 = 5.
  // Y counts up from FBody.Bottom. A body without width or height yields that axis's minimum.
  const double kx = FBody.Width() == 0 ? 0.0 : std::fabs(XMax - XMin) / FBody.Width();
  const double ky = FBody.Height() == 0 ? 0.0 : std::fabs(YMax - YMin) / FBody.Height();
  if (X) *X = XMin + (point.x() * kx - FBody.Left * kx);
  if (Y) *Y = YMin + (FBody.Bottom * ky - point.y() * ky);
}

TMyRect TMyPlot::GetAxisBound() const {
  // In axis values Top is the maximum and Bottom the minimum, as Y grows upwards; SetAxisBound
  // reads them the same way.
  return TMyRect(FBottomAxis->Minimum(), FLeftAxis->Maximum(), FBottomAxis->Maximum(), FLeftAxis->Minimum());
}

void TMyPlot::SetAxisBound(const TMyRect& r) {
  FLeftAxis->SetMinMax(r.Bottom, r.Top);
  FBottomAxis->SetMinMax(r.Left, r.Right);
}

TColor TMyPlot::GetReverseColor(TColor color) {
  // Flips the 24 colour bits and drops the high byte: 0x0000FF becomes 0xFFFF00, and a second call
  // restores it.
  return static_cast<TColor>((static_cast<std::uint32_t>(color) ^ 0xFFFFFFu) & 0xFFFFFFu);
}

// ---- Auto-size ---------------------------------------------------------------

bool TMyPlot::GetSeriesAutoSize(TMyRect* R, int index, bool activeOnly) {
  // An index of 0 or more asks for one series, a negative one for the union of all active series
  // that have points. R is written on success alone and may be null.
  if (index >= 0) {
    TMySeries* s = FSeriesList->GetSeries(index);
    if (!s || (activeOnly && !s->Active()) || s->Count() < 1) return false;
    if (R) *R = TMyRect(s->MinX(), GetNearDouble(s->MaxY(), true), s->MaxX(), GetNearDouble(s->MinY(), false));
    return true;
  }
  if (FSeriesList->Count() == 0) return false;
  TMyRect acc(0, 0, 0, 0);
  bool found = false;
  for (int i = 0; i < FSeriesList->Count(); ++i) {
    TMyRect r;
    if (!GetSeriesAutoSize(&r, i, true)) continue;
    // The first hit replaces the zeros in acc; otherwise data from 5 to 9 would yield 0 to 9.
    if (!found) acc = r;
    found = true;
    acc.Left = std::min(acc.Left, r.Left);
    acc.Right = std::max(acc.Right, r.Right);
    acc.Top = std::max(acc.Top, r.Top);
    acc.Bottom = std::min(acc.Bottom, r.Bottom);
  }
  if (found && R) *R = acc;
  return found;
}

void TMyPlot::AutoSize() {
  TMyRect r;
  // Without data the axes keep their limits.
  if (!GetSeriesAutoSize(&r, -1, true)) return;
  FBottomAxis->SetMinMax(r.Right, r.Left);
  FLeftAxis->SetMinMax(r.Top, r.Bottom);
}

// ---- Live segments -------------------------------------------------------------

QImage* TMyPlot::LiveCanvas() {
  // Null means the kept picture cannot be drawn on: it is missing or out of date, a full redraw is
  // about to replace it, or FDCanvas is not the widget itself.
  if (!FScreenCurrent || FFullRedraw || !FBitmap->GetValid() || FDCanvas != this) return nullptr;
  return &FBitmap->Image();
}

QSize TMyPlot::LiveCanvasSize() const { return QSize(FBitmap->Width(), FBitmap->Height()); }

void TMyPlot::LiveCanvasChanged(const QRect& rect) {
  if (rect.isEmpty()) return;
  // Unites to one bounding rectangle, so changes in two far corners repaint everything between
  // them.
  FLiveDirty |= rect;
  FLivePacer->Mark();
}

void TMyPlot::LiveCanvasUnavailable() {
  // A pending full redraw already covers this; a second Invalidate would raise the generation for
  // nothing.
  if (!FFullRedraw) Invalidate();
}
