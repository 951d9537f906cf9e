#include "ColourFunctions.h"

#include <algorithm>

ColorRef RgbToHls(ColorRef colour) {
  // The model's formulas in exact integer arithmetic: L x 255 is
  // (max + min) / 2, S x 255 and H x 255 / 360 are whole fractions, each
  // truncated toward zero as the formulas' results are.
  const int r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
  const int mx = std::max({r, g, b});
  const int mn = std::min({r, g, b});
  const int lb = (mx + mn) / 2;
  if (mx == mn) return static_cast<ColorRef>(lb << 8);
  const int d = mx - mn;
  const int sb = mx + mn <= 255 ? d * 255 / (mx + mn) : d * 255 / (510 - mx - mn);
  // Hue in sixths of the circle: sector * d + difference, over d.
  int sixths;
  if (b == mx)
    sixths = 4 * d + (r - g);
  else if (g == mx)
    sixths = 2 * d + (b - r);
  else
    sixths = 6 * d + (g - b);
  if (sixths > 6 * d) sixths -= 6 * d;  // above 360 degrees
  const int hb = sixths * 255 / (6 * d);
  return static_cast<ColorRef>((hb & 0xFF) | ((lb & 0xFF) << 8) | ((sb & 0xFF) << 16));
}

namespace {
double HueChannel(double m1, double m2, double x) {
  if (x < 0) x += 360.0;
  else if (x > 360.0) x -= 360.0;
  if (x < 60.0) return m1 + (m2 - m1) * x / 60.0;
  if (x < 180.0) return m2;
  if (x < 240.0) return m1 + (m2 - m1) * (240.0 - x) / 60.0;
  return m1;
}
}  // namespace

ColorRef HlsToRgb(ColorRef hls) {
  const int hb = hls & 0xFF, lb = (hls >> 8) & 0xFF, sb = (hls >> 16) & 0xFF;
  if (sb == 0) return Rgb(lb, lb, lb);
  const double h = hb * 360.0 / 255.0;
  const double l = lb / 255.0;
  const double s = sb / 255.0;
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  // A hair above the value, so that a whole result is not lost to rounding.
  const auto byte = [](double v) { return std::clamp(static_cast<int>(v * 255.0 + 1e-9), 0, 255); };
  return Rgb(byte(HueChannel(m1, m2, h + 120.0)), byte(HueChannel(m1, m2, h)),
             byte(HueChannel(m1, m2, h - 120.0)));
}

ColorRef TintColour(ColorRef colour, int lightnessPercent, int saturationPercent) {
  const ColorRef hls = RgbToHls(colour);
  const int h = hls & 0xFF, l = (hls >> 8) & 0xFF, s = (hls >> 16) & 0xFF;
  const int nl = l + (255 - l) * lightnessPercent / 100;
  const int ns = s * saturationPercent / 100;
  return HlsToRgb(static_cast<ColorRef>(h | ((nl & 0xFF) << 8) | ((ns & 0xFF) << 16)));
}

ColorRef DarkenColour(ColorRef colour, int percent) {
  return Rgb(RedOf(colour) * percent / 100, GreenOf(colour) * percent / 100, BlueOf(colour) * percent / 100);
}

ColorRef SysColour(int index) {
  switch (index) {
    case COLOR_WINDOW: return Rgb(255, 255, 255);
    case COLOR_HIGHLIGHT: return Rgb(51, 153, 255);
    case COLOR_BTNFACE: return Rgb(240, 240, 240);
    case COLOR_BTNSHADOW: return Rgb(160, 160, 160);
    case COLOR_GRAYTEXT: return Rgb(109, 109, 109);
    case COLOR_BTNTEXT: return Rgb(0, 0, 0);
    case COLOR_3DDKSHADOW: return Rgb(105, 105, 105);
    default: return Rgb(0, 0, 0);
  }
}

ColorRef HotFillColour() { return TintColour(SysColour(COLOR_HIGHLIGHT), 70, 43); }
ColorRef DroppedFillColour() { return TintColour(SysColour(COLOR_HIGHLIGHT), 50, 50); }
ColorRef MenuInnerFrameColour() { return TintColour(SysColour(COLOR_BTNFACE), 75, 100); }
