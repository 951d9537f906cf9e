/*
 * Draws the gauge into an off-screen image and decides when a new position is worth a repaint.
 * SetPosition compares the key that PictureFor predicts with FPainted, the key paintEvent stored
 * for the picture on screen, and a difference leads to a repaint, at once or through FPacer.
 * DrawGuage does the drawing and keeps its font and shaped texts between calls. PictureFor repeats
 * its insets and edge formula, so a change to one must be made in the other.
 */
#include "controls/TMyGuage.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The four one-pixel sides are filled rather than stroked: the same pixels
// for a fraction of the cost.
void Frame3D(QPainter& canvas, const TRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // Right and Bottom are exclusive, while a QRect built from two points includes both, hence the -
  // 1. The bottomRight fills come last and so own the top-right and bottom-left corners.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Top)), topLeft);
  canvas.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Left, r.Bottom - 1)), topLeft);
  canvas.fillRect(QRect(QPoint(r.Left, r.Bottom - 1), QPoint(r.Right - 1, r.Bottom - 1)), bottomRight);
  canvas.fillRect(QRect(QPoint(r.Right - 1, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), bottomRight);
}

TRect Shrink(const TRect& r, int by) { return TRect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by); }

void Fill(QPainter& canvas, const TRect& r, TColor color) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas.fillRect(r.ToQRect(), ToQColor(color));
}

}  // namespace

TMyGuage::TMyGuage(QWidget* owner) : QWidget(owner) {
  resize(150, 22);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

TMyGuage::~TMyGuage() = default;

void TMyGuage::Refresh() { repaint(); }

void TMyGuage::SetPosition(int v) {
  if (v != FPosition) {
    FPosition = v;
    // Progress of many small steps (a live point each) mostly moves the bar
    // by less than a pixel: the picture is only drawn again when it changes.
    if (PictureChanged()) {
      if (FPacer) FPacer->Mark();
      else Refresh();
    }
  }
  // The handler gets the stored position itself: changing it changes the
  // gauge's value without a repaint.
  if (OnPosChange) OnPosChange(this, FPosition);
}

bool TMyGuage::PictureChanged() const {
  // A handler in OnDrawText may replace the text, which the key cannot foresee, so with one set
  // each new position counts as a new picture.
  return !FPainted.valid || OnDrawText || !(PictureFor(TRect(0, 0, width(), height())) == FPainted);
}

void TMyGuage::SetPaintInterval(int ms) {
  if (ms == PaintInterval()) return;
  FPacer.reset();
  if (ms > 0)
    FPacer = std::make_unique<PaintPacer>(
        [this] {
          // With the window's other paced paints, in one pass.
          if (PictureChanged()) update();
        },
        ms);
  else if (PictureChanged())
    Refresh();  // a showing that was waiting
}

float TMyGuage::Fraction() const {
  if (FMax == FMin) return 0.0f;
  const double range = std::fabs(static_cast<double>(FMax) - FMin);
  // The 0.0005 keeps truncation from losing a percent: 29 of 100 is just under 0.29 in single
  // precision and would show as 28%, but 0.2905 gives 29%. A position outside the limits is not
  // clamped here.
  return static_cast<float>((static_cast<double>(FPosition) - FMin) / range + 0.0005);
}

QString TMyGuage::PercentText() const {
  return QString::number(TruncToInt(static_cast<double>(Fraction()) * 100)) + u'%';
}

TColor TMyGuage::BlendColor(TColor c1, TColor c2, int steps, int step) {
  const TColor a = ColorToRGB(c1), b = ColorToRGB(c2);
  int out[3];
  for (int k = 0; k < 3; ++k) {
    double x = (a >> (8 * k)) & 0xFF;
    const double y = (b >> (8 * k)) & 0xFF;
    const double d = std::fabs(x - y);
    // Each component moves step/steps of its distance and is truncated: from 0 towards 255 in 5
    // steps, step 1 gives 51 and step 4 gives 204. With steps at 0 the components of c1 come back
    // unmixed.
    if (steps != 0) {
      if (x < y) x = std::trunc(x + d / steps * step);
      else if (x > y) x = std::trunc(x - d / steps * step);
    }
    out[k] = static_cast<int>(x);
  }
  return RGBColor(out[0], out[1], out[2]);
}

// Needs FTextFont and FTextMetrics, which DrawGuage sets up before its first call. The reference
// points into FTexts, so it must not be kept across another call, which may insert or clear.
const TMyGuage::Shaped& TMyGuage::ShapedText(const QString& text) {
  auto it = FTexts.find(text);
  if (it == FTexts.end()) {
    if (FTexts.size() > 256) FTexts.clear();
    Shaped shaped;
    shaped.text = QStaticText(text);
    shaped.text.setTextFormat(Qt::PlainText);
    shaped.text.prepare(QTransform(), *FTextFont);
    shaped.advance = FTextMetrics->horizontalAdvance(text);
    it = FTexts.insert(text, shaped);
  }
  return *it;
}

void TMyGuage::resizeEvent(QResizeEvent* event) {
  // A horizontal gauge that only grows taller keeps its edge and text, so the key alone would pass
  // the old picture as current.
  FPainted.valid = false;
  QWidget::resizeEvent(event);
}

TMyGuage::PictureKey TMyGuage::PictureFor(TRect r) const {
  // The rectangle DrawGuage fills, found the way it finds it.
  if (FBorderStyle == bsSingle) r = TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
  for (TBevelCut bevel : {FBevelOuter, FBevelInner})
    if (bevel != bvNone) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  if (FStyle == gsGrid) r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  const double qd = Fraction();
  PictureKey key;
  key.valid = true;
  // With the inner rectangle running from 2 to 148 and limits 0 to 1000, positions 500 and 501
  // give 75.07 and 75.22, both edge 75 and both 50%, so no repaint follows.
  key.edge = FOrientation == goHorz ? TruncToInt(r.Left + r.Width() * qd) : TruncToInt(r.Bottom - r.Height() * qd + 1);
  // The text is drawn only by the fill style.
  if (FStyle == gsFill && FShowText) key.text = PercentText();
  return key;
}

void TMyGuage::paintEvent(QPaintEvent*) {
  if (FBitmap.isNull() || FBitmap.width() != width() || FBitmap.height() != height()) {
    FBitmap = QImage(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    FBitmap.fill(ToQColor(FBackColor));
  }
  {
    QPainter canvas(&FBitmap);
    DrawGuage(canvas, TRect(0, 0, width(), height()));
  }
  FPainted = PictureFor(TRect(0, 0, width(), height()));
  QPainter painter(this);
  painter.drawImage(0, 0, FBitmap);
}

void TMyGuage::DrawGuage(QPainter& canvas, TRect r) {
  canvas.save();
  const QColor shadow = ToQColor(clBtnShadow), highlight = ToQColor(clBtnHighlight);
  if (FBorderStyle == bsSingle) {
    Frame3D(canvas, r, shadow, highlight);
    Frame3D(canvas, Shrink(r, 1), ToQColor(static_cast<TColor>(0x80000015)),
            ToQColor(static_cast<TColor>(0x80000016)));
    r = Shrink(r, 2);
  }
  for (TBevelCut bevel : {FBevelOuter, FBevelInner}) {
    if (bevel == bvNone) continue;
    if (bevel == bvLowered) Frame3D(canvas, r, shadow, highlight);
    else Frame3D(canvas, r, highlight, shadow);
    r = Shrink(r, 1);
  }
  if (FStyle == gsGrid) {
    Fill(canvas, r, FBackColor);
    r = Shrink(r, 1);
  }

  const float q = Fraction();
  const double qd = q;
  // The text is set in the bitmap canvas's own default font, not Font.
  const QFont font;
  QPaintDevice* device = canvas.device();
  const int dpi = device ? device->logicalDpiY() : 0;
  // Advances and shaped glyphs hold for one font at one resolution, so a change of either drops
  // them all.
  if (!FTextFont || !(*FTextFont == font) || FTextDpi != dpi) {
    FTextFont = std::make_unique<QFont>(font);
    FTextMetrics = device ? std::make_unique<QFontMetrics>(font, device) : std::make_unique<QFontMetrics>(font);
    FTextDpi = dpi;
    FTextHeight = FTextMetrics->height();
    FTexts.clear();
  }
  canvas.setFont(font);
  QString text = PercentText();
  const int cx = ShapedText(text).advance;
  const int cy = FTextHeight;

  TRect F = r, E = r;
  const bool horz = FOrientation == goHorz;
  if (horz) {
    F.Right = E.Left = TruncToInt(r.Left + r.Width() * qd);
  } else {
    // Measured up from the bottom. For a height of 100 ending at 100, the minimum gives 100 - 0.05
    // + 1, truncated to 100, so F is empty; without the + 1 one row would be filled.
    F.Top = E.Bottom = TruncToInt(r.Bottom - r.Height() * qd + 1);
  }

  int tx, ty;
  if (horz) {
    ty = r.Top + (r.Height() - cy) / 2;
    switch (FTextAlign) {
      case gtAnearMin: tx = r.Left + 4; break;
      case gtAnearMax: tx = r.Right - cx - 4; break;
      case gtFree:
        tx = TruncToInt(r.Left + r.Width() * qd - cx - 2);
        tx = std::min(tx, r.Right - cx - 4);
        tx = std::max(tx, 4);
        break;
      case gtCenter:
      default: tx = r.Left + (r.Width() - cx) / 2; break;
    }
  } else {
    tx = r.Left + (r.Width() - cx) / 2;
    switch (FTextAlign) {
      case gtAnearMin: ty = r.Bottom - cy - 4; break;
      case gtAnearMax: ty = r.Top + 4; break;
      case gtFree:
        ty = TruncToInt(r.Bottom - r.Height() * qd + 2);
        ty = std::min(ty, r.Bottom - cy - 4);
        ty = std::max(ty, 4);
        break;
      case gtCenter:
      default: ty = r.Top + (r.Height() - cy) / 2; break;
    }
  }

  switch (FStyle) {
    case gsFill: {
      TRect band = F;
      // Five nested bands get lighter towards the middle: a height of 18 gives shrink 1 and bands
      // 18, 16, 14, 12 and 10 high. Below a height of 10 shrink is 0 and the lightest colour
      // covers the whole fill.
      const int shrink = F.Height() / 10;
      for (int i = 0; i <= 4; ++i) {
        Fill(canvas, band, BlendColor(FForeColor, clWhite, 5, i));
        band.Top += shrink;
        band.Bottom -= shrink;
      }
      Fill(canvas, E, FBackColor);
      if (FShowText) {
        if (OnDrawText) OnDrawText(this, text);
        canvas.setBrush(Qt::NoBrush);
        // Shaped once per text: the same few percentages come back on
        // every step of a progress.
        const QStaticText& shaped = ShapedText(text).text;
        // The same text is drawn twice at one place, clipped to either side of the edge, so a
        // glyph crossing it changes colour there.
        if (F.Width() > 0 && F.Height() > 0) {
          canvas.setClipRect(F.ToQRect());
          canvas.setPen(ToQColor(FTextForeColor));
          canvas.drawStaticText(tx, ty, shaped);
        }
        if (E.Width() > 0 && E.Height() > 0) {
          canvas.setClipRect(E.ToQRect());
          canvas.setPen(ToQColor(FTextBackColor));
          canvas.drawStaticText(tx, ty, shaped);
        }
        canvas.setClipping(false);
      }
      break;
    }
    case gsGrid: {
      if (horz) {
        // The pitch is two thirds of the height plus 2, and cells are 2 narrower: height 16 gives
        // pitch 12 and cells of 10. The p > 0 test comes before the division.
        const int p = TruncToInt(F.Height() * 2.0 / 3.0 + 2);
        for (int k = 0; p > 0 && k <= F.Width() / p; ++k) {
          TRect cell = F;
          cell.Left = std::min(F.Left + k * p, F.Right);
          cell.Right = std::min(cell.Left + p - 2, F.Right);
          Fill(canvas, cell, FForeColor);
        }
      } else {
        const int p = TruncToInt(F.Width() * 2.0 / 3.0 + 2);
        for (int k = 0; p > 0 && k <= F.Height() / p; ++k) {
          TRect cell = F;
          cell.Bottom = std::max(F.Bottom - k * p, F.Top);
          cell.Top = std::max(cell.Bottom - p + 2, F.Top);
          Fill(canvas, cell, FForeColor);
        }
      }
      break;
    }
    case gsIndustry: {
      Fill(canvas, r, clBlack);
      const int count = horz ? r.Width() / 3 : r.Height() / 3;
      // Segments repeat every 3 pixels, 2 drawn and 1 left black; a fill of 73 gives lit = 24, so
      // segments 0 to 24 are lime.
      const int lit = horz ? F.Width() / 3 : F.Height() / 3;
      const QColor green = ToQColor(clGreen);
      for (int k = 0; k <= count; ++k) {
        TRect seg = F;
        if (horz) {
          seg.Left = F.Left + 3 * k;
          seg.Right = std::min(seg.Left + 2, r.Right);
        } else {
          seg.Bottom = F.Bottom - 3 * k;
          seg.Top = std::max(seg.Bottom - 2, r.Top);
        }
        if (k <= lit) {
          Fill(canvas, seg, clLime);
        } else {
          canvas.setPen(QPen(green, 0));
          // Unlit segments get green on alternate pixels, a checkerboard over the black fill.
          for (int dx = 0; dx < seg.Width(); ++dx)
            for (int dy = 0; dy < seg.Height(); ++dy)
              if ((dx + dy) % 2 == 0) canvas.drawPoint(seg.Left + dx, seg.Top + dy);
        }
      }
      break;
    }
  }
  canvas.restore();
}
