/*
 * Turns the controls' colour, pen and brush values into Qt's. ToQColor is the one place that tells
 * system colours from plain ones, and ColorToRGB goes through it to get a plain value back. Pen
 * and brush kinds without a case of their own come out solid.
 */
#include "controls/ControlTypes.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Reads the palette on each call, so a changed palette shows at the next conversion; an unlisted
// index gives the button colour.
QColor SystemColor(int index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 0x10: return pal.color(QPalette::Dark);       // button shadow
    case 0x14: return pal.color(QPalette::Light);      // button highlight
    case 0x15: return pal.color(QPalette::Shadow);     // 3-D dark shadow
    case 0x16: return pal.color(QPalette::Midlight);   // 3-D light
    case 0x05: return pal.color(QPalette::Base);       // window
    case 0x08: return pal.color(QPalette::Text);       // window text
    case 0x0F:                                          // button face
    default: return pal.color(QPalette::Button);
  }
}

}  // namespace

QColor ToQColor(TColor color) {
  const auto v = static_cast<std::uint32_t>(color);
  // clBtnFace, 0x8000000F, has the high bit set and gives index 0x0F.
  if (v & 0x80000000u) return QColor::fromRgb(SystemColor(static_cast<int>(v & 0xFF)).rgb());
  // Red sits in the low byte: clNavy, 0x800000, becomes red 0, green 0, blue 128.
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

TColor ColorToRGB(TColor color) {
  const QColor c = ToQColor(color);
  return RGBColor(c.red(), c.green(), c.blue());
}

Qt::PenStyle ToQtPenStyle(TPenStyle style) {
  switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    case psSolid:
    case psInsideFrame:
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle style) {
  switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsSolid:
    default: return Qt::SolidPattern;
  }
}
