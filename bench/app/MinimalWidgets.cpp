// The peer of the start-up benchmark: the smallest usual Qt Widgets program
// (a maximised main window with a menu, a tool bar, a status bar and a text),
// built with the same compiler and flags as the workstation and reporting its
// processor time to the shown window through the same hook.  Like the
// workstation it takes the screen's free area itself, for a display without
// a window manager that maximises it.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "app/ShownCpuHook.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  QAction* quit = file->addAction(QStringLiteral("E&xit"));
  QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);
  window.addToolBar(QStringLiteral("Tools"))->addAction(quit);
  window.setCentralWidget(new QLabel(QStringLiteral("Ready."), &window));
  window.statusBar()->showMessage(QStringLiteral("Ready"));
  if (const QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  ApplyShownCpuHook(window);
  return QApplication::exec();
}
