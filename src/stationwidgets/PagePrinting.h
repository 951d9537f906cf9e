#pragma once
// The print command of a page: the printer dialog with the page's options
// panel, then the pages drawn on the program's printer under the busy text
// (with the program's icon) and the hourglass, an optional run-log line and
// a beep.
#include <QString>
#include <functional>

class IMainWindowPanels;
class QPainter;
class QRect;
class QWidget;

struct PagePrintJob {
  QString busyText;
  QString documentName;
  // The run-log line of the print; none when empty.
  QString logText;
  // The options panel shown inside the dialog, and its close (OK or Cancel).
  std::function<void(QString& title, QWidget*& frame, int top, int& height, int width)> showOptions;
  std::function<void()> closeOptions;
  // Checks the options after OK (once the panel is closed); false shows the
  // dialog again with a fresh panel.  Unset: every OK is accepted.
  std::function<bool()> acceptOptions;
  // Draws every page on the printer.
  std::function<void(QPainter& canvas, const QRect& page)> draw;
};

// Nothing when the dialog is cancelled.  A printer that cannot start (or
// ends in an error) gets an error box instead of the log line and the beep.
// The busy text goes to `panels`.  True when the pages went to the printer.
bool RunPagePrint(QWidget* parent, IMainWindowPanels& panels, const PagePrintJob& job);

// Lays an options panel's group box across the dialog from `top`, with its
// left margin on both sides; `height` gets the box's height.
void PlaceOptionsPanel(QWidget* group, int top, int width, int& height);
