#pragma once
// The main window's tool bar: the file buttons, the run buttons and the
// instrument switches, each carrying its object name and the index of its
// start picture (the page commands and the instrument commands find them by
// name and change the pictures).
class QAction;
class QToolBar;
class QWidget;
struct InstrumentSwitches;

struct MainToolBar {
  QToolBar* Bar = nullptr;
  QAction* NewBtn = nullptr;
  QAction* OpenBtn = nullptr;
  QAction* SaveBtn = nullptr;
  QAction* PrintBtn = nullptr;
  QAction* StartBtn = nullptr;
  QAction* AutoStartBtn = nullptr;
  QAction* StopBtn = nullptr;
};

// The tool bar inside `parent`; the instrument switches' buttons go to
// `switches`.
MainToolBar BuildMainToolBar(QWidget* parent, InstrumentSwitches& switches);
