#pragma once
// The main window's module bar: one checkable button per page, in page
// order, one of them down at a time, all of one width so that their
// pictures line up.
#include <functional>

class QAction;
class QActionGroup;
class QColor;
class QObject;
class QString;
class QToolBar;
class QWidget;

struct MainModuleBar {
  QToolBar* Bar = nullptr;
  QActionGroup* Group = nullptr;
  QAction* InstBtn = nullptr;
  QAction* SetupBtn = nullptr;
  QAction* SampleBtn = nullptr;
  QAction* StdBtn = nullptr;
  QAction* ReportBtn = nullptr;
};

// The module bar of `window`, made in `place` (the widget whose layout
// holds it: a bar moved there later, with its style sheet, is styled
// again); a click on a button calls `clicked` (with `window` as the
// connection's context).  The instrument page's button stays hidden.
MainModuleBar BuildMainModuleBar(QWidget* window, QWidget* place, const std::function<void()>& clicked);
// The module bar's style sheet over the background `color`.
QString ModuleBarStyleSheet(const QColor& color);
