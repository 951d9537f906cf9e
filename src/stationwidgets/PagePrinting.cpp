/*
 * Runs one print command from start to finish. The printer dialog comes back until the page's
 * options are accepted, then the job's draw callback paints on the application's shared printer,
 * and the outcome decides between a failure report and the log line with a beep.
 */
#include "stationwidgets/PagePrinting.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>

#include "core/IMainWindowPanels.h"
#include "core/WindowRoutines.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/PrintJob.h"
#include "widgets/TVtPrintDlgEx.h"

bool RunPagePrint(QWidget* parent, IMainWindowPanels& panels, const PagePrintJob& job) {
  {
    // The dialog has a block of its own, so it and the hooks that refer to the job are gone before
    // the busy text shows and drawing starts.
    TVtPrintDlgEx dialog(parent);
    dialog.OnDlgShow = [&job](QObject*, QWidget*, QString& title, QWidget*& frame, int top, int& height, int width) {
      job.showOptions(title, frame, top, height, width);
    };
    dialog.OnClose = [&job] { job.closeOptions(); };
    for (;;) {
      if (!dialog.Execute()) return false;
      if (!job.acceptOptions || job.acceptOptions()) break;
    }
  }
  QPrinter& printer = ApplicationPrinter();
  // The program's icon becomes the busy picture when it could be loaded.
  panels.ShowBusy(job.busyText, !QApplication::windowIcon().isNull(), IMainWindowPanels::kProgramIcon);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  printer.setDocName(job.documentName);
  bool printed = false;
  PrintJob print(printer);
  {
    // The painter is destroyed at the end of this block, while the print object outside it lives
    // on for ReportFailure.
    QPainter canvas;
    if (print.Begin(canvas)) {
      job.draw(canvas, QRect(0, 0, printer.width(), printer.height()));
      printed = print.End(canvas);
    }
  }
  panels.ShowBusy(QString());
  QApplication::restoreOverrideCursor();
  if (!printed) {
    print.ReportFailure();
    return false;
  }
  if (!job.logText.isEmpty()) AddOperationLog(job.logText);
  QApplication::beep();
  return true;
}

void PlaceOptionsPanel(QWidget* group, int top, int width, int& height) {
  group->setGeometry(group->x(), top, width - 2 * group->x(), group->height());
  height = group->height();
}
