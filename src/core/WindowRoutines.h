#pragma once
// Small routines shared by several windows that need no particular window:
// the channels of a channel configuration, column titles of result tables,
// the right check, the hit code of the resizable frame windows, the file
// date text and the operation-log entry point.  The routines that draw or
// touch a widget are in stationwidgets/WindowDrawing.h, the printer check in
// widgets/ApplicationPrinter.h.
//
// All of them run on the GUI thread.
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class Method;
class Session;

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
QString GetColumnTitle(Method& method, int column);

// True when 0 <= right < 12 and the current user holds it; otherwise shows
// message 40 and returns false.
bool CheckPermission(Session& session, int right);

// True when `path` names an existing file; otherwise says that it does not
// exist (an error box naming it) and returns false.
bool CheckFileExists(const QString& path);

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

// The hit code of point (x, y) against a client rectangle (left, top,
// right, bottom with right and bottom one past the last pixel): 6-pixel
// corner squares first, then 4-pixel edge bands (bottom, top, right, left),
// else -1.  FrameHitTest (stationwidgets/WindowDrawing.h) also sets the cursor.
int FrameHitCode(const QRect& client, int x, int y);

// False when the file does not exist; otherwise `text` := its modification
// time formatted with the Qt date-time pattern `pattern`, and true.
bool GetFileDateText(const QString& fileName, const QString& pattern, QString* text);

// The one point through which windows record a user action: the text goes
// to the operation-log sink in use.  The program installs the sink that
// writes the log database (shell/OperationLogSink.h); tests install a
// recording one.  Without a sink the text is not stored.  A sink never
// throws and never disturbs its caller; it returns why the text was not
// stored (empty when stored), and so does AddOperationLog (empty also
// without a sink), for a window whose whole job is the entry.
QString AddOperationLog(const QString& text);

using OperationLogSink = std::function<QString(const QString& text)>;
// Installs `sink`; an empty function removes it.
void SetOperationLogSink(OperationLogSink sink);
