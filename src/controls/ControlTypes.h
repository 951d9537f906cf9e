#pragma once
// Small value types shared by the chart, gauge and track-bar controls:
// colours in the 0x00BBGGRR form that method files store, pixel rectangles
// with exclusive right/bottom edges, the value rectangle of a plot's bounds,
// and the pen, brush, bevel and border kinds the controls accept.
#include <QColor>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <cstdint>

// 0x00BBGGRR (red is 0x0000FF).  Values with the high bit set name a system
// colour (index in the low byte), as clBtnFace does.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014);

// Red, green and blue of a colour (system colours resolved from the palette).
QColor ToQColor(TColor color);
// The 0x00BBGGRR value of a colour (system colours resolved).
TColor ColorToRGB(TColor color);
inline constexpr TColor RGBColor(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = Qt::KeyboardModifiers;

Qt::PenStyle ToQtPenStyle(TPenStyle style);
Qt::BrushStyle ToQtBrushStyle(TBrushStyle style);

// A pixel rectangle whose Right and Bottom lie just outside it (width is
// Right - Left).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int left, int top, int right, int bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  // Left and top edges included, right and bottom edges excluded.
  constexpr bool Contains(int x, int y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  constexpr bool Contains(const QPoint& p) const { return Contains(p.x(), p.y()); }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// Value bounds of a plot: Left lower X, Top upper Y, Right upper X, Bottom
// lower Y.
struct TMyRect {
  double Left;
  double Top;
  double Right;
  double Bottom;

  TMyRect() = default;  // fields left unset
  constexpr TMyRect(double left, double top, double right, double bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  friend constexpr bool operator==(const TMyRect&, const TMyRect&) = default;
};

// Truncation toward zero to a pixel coordinate; saturates instead of
// overflowing, NaN gives 0.
inline int TruncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);  // truncates toward zero
}
