#pragma once
// The colour arithmetic of the owner-drawn look.  Colours are 0x00BBGGRR
// values; an HLS triple packs hue (0-255 for 0-360 degrees) in bits 0-7,
// lightness in bits 8-15 and saturation in bits 16-23 (both 0-255 for 0-1).
#include <QColor>
#include <cstdint>

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return c & 0xFF; }
constexpr int GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }
inline QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
inline ColorRef FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

ColorRef RgbToHls(ColorRef colour);
ColorRef HlsToRgb(ColorRef hls);
// Lightness moves towards white by `lightnessPercent` of what is left;
// saturation becomes `saturationPercent` of itself; the hue stays.
ColorRef TintColour(ColorRef colour, int lightnessPercent, int saturationPercent);
// Each channel becomes channel * percent / 100.
ColorRef DarkenColour(ColorRef colour, int percent);

// The system colours the look is drawn in (the classic desktop's values).
enum SystemColourIndex {
  COLOR_WINDOW = 5,
  COLOR_HIGHLIGHT = 13,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_3DDKSHADOW = 21,
};
ColorRef SysColour(int index);

// The colours derived from the system colours.
ColorRef HotFillColour();         // TintColour(COLOR_HIGHLIGHT, 70, 43)
ColorRef DroppedFillColour();     // TintColour(COLOR_HIGHLIGHT, 50, 50)
ColorRef MenuInnerFrameColour();  // TintColour(COLOR_BTNFACE, 75, 100)
