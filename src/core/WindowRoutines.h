#pragma once
// Small routines shared by several windows that need no particular window:
// the channels of a channel configuration, column titles of result tables,
// the right check, the printer check, the hit test of the resizable frame
// windows, text and bevel drawing for printed pages and frames, the file
// date text and the operation-log entry point.
//
// All of them run on the GUI thread.
#include <QRect>
#include <QString>
#include <vector>

class QPainter;
class QWidget;

// Channels (0 A, 1 B, 2 C) of channel configuration `config` in A, B, C
// order: 0 A, 1 B, 2 C, 3 A+B, 4 A+C, 5 B+C, 6 A+B+C; empty for any other
// value.
std::vector<int> ChannelsOfConfig(int config);

// The element symbol of element index `index` (0..11, 11 = "Null"); empty
// for an index outside the table.
QString ElementSymbolText(int index);

// Column 0: "Sample"; columns 1 to 3: the element symbol of the first,
// second and third channel of the current configuration; empty for a column
// the configuration does not have and for any other column.
QString GetColumnTitle(int column);

// True when 0 <= right < 12 and the current user holds it; otherwise shows
// message 40 and returns false.
bool CheckPermission(int right);

// True when the system knows at least one printer; otherwise shows message
// 32 and returns false.
bool CheckPrinter();

// Hit codes of the frame windows that are resized with the mouse.
enum FrameHit : int {
  HitNowhere = -1,
  HitLeft = 10,
  HitRight = 11,
  HitTop = 12,
  HitTopLeft = 13,
  HitTopRight = 14,
  HitBottom = 15,
  HitBottomLeft = 16,
  HitBottomRight = 17,
};

// The hit code of point (x, y), in `window`'s own coordinates, against its
// client rectangle: 6-pixel corner squares first, then 4-pixel edge bands
// (bottom, top, right, left), else -1.  Sets the window's cursor to the
// matching sizing cursor (the default cursor for -1).  A null window gives -1.
int FrameHitTest(QWidget* window, int x, int y);
// The same test against a given client rectangle (left, top, right, bottom
// with right and bottom one past the last pixel); no cursor is set.
int FrameHitCode(const QRect& client, int x, int y);

// Writes `text` with its top at the rectangle's top: alignment 0 at left +
// the text height of "W", 1 ending where the text followed by "W" would end
// at the rectangle's right, 2 centred (halving truncated); any other
// alignment writes nothing.
void DrawTextAligned(QPainter& canvas, int alignment, const QString& text, const QRect& rect);

// A 1-pixel 3-D frame on the rectangle (highlight top-left, dark shadow
// bottom-right); unless `thin`, inside it a button-face frame and inside
// that a sunken frame.
void DrawBevel(QPainter& canvas, const QRect& rect, bool thin);

// False when the file does not exist; otherwise `text` := its modification
// time formatted with the Qt date-time pattern `pattern`, and true.
bool GetFileDateText(const QString& fileName, const QString& pattern, QString* text);

// The one point through which windows record a user action.  The workstation
// keeps no operation log of its own: the text is not stored.
void AddOperationLog(const QString& text);
