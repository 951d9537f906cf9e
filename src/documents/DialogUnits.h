#pragma once
// Dialog-unit geometry of the document manager's windows.  The main dialog
// is laid out in a 9-point font (1.5 pixels per unit both ways), the pages
// and the edit dialog in an 8-point font (1.5 across, 1.625 down).
#include <QRect>

inline QRect MainDu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 3 / 2, w * 3 / 2, h * 3 / 2); }
inline QRect PageDu(int x, int y, int w, int h) { return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8); }

// The background of every window of the program.
inline constexpr int kBackgroundGrey = 242;
