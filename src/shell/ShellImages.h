#pragma once
// The pictures of the main window: the 16x16 state pictures of the status
// bar ("BUSY", "ONLINE", "OFFLINE", "USER"), drawn at run time, and the 40x40
// module-bar and 32x32 tool-bar images, our own SVG resources (new, open,
// save and print take the desktop icon theme's picture when it has one).
#include <QIcon>
#include <QPixmap>
#include <QString>

// Highest image index of the tool images.
inline constexpr int ToolImageCount = 44;

// The 16x16 picture of `name`; a null pixmap for an unknown name.
QPixmap StatusPicture(const QString& name);
// Module image `index` (0 instrument, 1 setup, 2 samples, 3 standards, 4
// report); `hot` gives the highlighted variant.
QIcon ModuleImage(int index, bool hot);
// The icon of module button `index`: the hot variant under the pointer and
// while checked, each drawn when first shown.
QIcon ModuleButtonImage(int index);
// Tool image `index` (0 .. ToolImageCount - 1); a null icon for an index
// no button uses.
QIcon ToolImage(int index);
// The resource name of tool image `index` ("tool_fire_on"); empty when none.
QString ToolImageResource(int index);
