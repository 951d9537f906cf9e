#pragma once
// The window routines that draw or touch a widget: the hit test of the
// resizable frame windows (with its cursor) and text and bevel drawing for
// printed pages and frames.  GUI thread.
#include <QRect>
#include <QString>

#include "core/WindowRoutines.h"

class QPainter;
class QWidget;

// The hit code of point (x, y), in `window`'s own coordinates, against its
// client rectangle (FrameHitCode).  Sets the window's cursor to the
// matching sizing cursor (the default cursor for -1).  A null window gives -1.
int FrameHitTest(QWidget* window, int x, int y);

// Writes `text` with its top at the rectangle's top: alignment 0 at left +
// the text height of "W", 1 ending where the text followed by "W" would end
// at the rectangle's right, 2 centred (halving truncated); any other
// alignment writes nothing.
void DrawTextAligned(QPainter& canvas, int alignment, const QString& text, const QRect& rect);

// A 1-pixel 3-D frame on the rectangle (highlight top-left, dark shadow
// bottom-right); unless `thin`, inside it a button-face frame and inside
// that a sunken frame.
void DrawBevel(QPainter& canvas, const QRect& rect, bool thin);
