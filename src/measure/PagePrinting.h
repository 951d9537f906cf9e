#pragma once
// The print command of a measurement page: the printer dialog with the
// page's options panel, then the pages drawn on the program's printer under
// the busy text and the hourglass, a run-log line and a beep.
#include <QString>
#include <functional>

class QPainter;
class QRect;
class QWidget;

struct PagePrintJob {
  QString busyText;
  QString documentName;
  QString logText;  // empty: no operation-log line
  // The options panel shown inside the dialog, and its close (OK or Cancel).
  std::function<void(QString& title, QWidget*& frame, int top, int& height, int width)> showOptions;
  std::function<void()> closeOptions;
  // Draws every page on the printer.
  std::function<void(QPainter& canvas, const QRect& page)> draw;
};

// Nothing when the dialog is cancelled.
void RunPagePrint(QWidget* parent, const PagePrintJob& job);
