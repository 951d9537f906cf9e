#pragma once
// The main window's five menus with every item in its menu's order.  The
// items carry object names; the command builders find them by name and bind
// them.  The record keeps the menus and the items the window itself shows,
// hides or binds.
class QAction;
class QMenu;
class QMenuBar;

struct MainMenus {
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* MeasureMenu = nullptr;
  QMenu* SystemMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction* OpenMethodItem = nullptr;
  QAction* SaveMethodItem = nullptr;
  // The View menu's page items, in page order.
  QAction* InstItem = nullptr;
  QAction* ParamItem = nullptr;
  QAction* SampleItem = nullptr;
  QAction* StdItem = nullptr;
  QAction* ReportItem = nullptr;
  QAction* ChangeBriItem = nullptr;
  QAction* RunLumiscribe = nullptr;
  QAction* StartSelfCheckingS1 = nullptr;
  QAction* HelpItem = nullptr;
};

// Fills `bar` with the five menus and their items.
MainMenus BuildMainMenus(QMenuBar* bar);
// Outside the Chinese (China) locale the document manager, the
// self-diagnosis and the help are greyed, each saying why in its tool tip
// and in the status bar.
void LimitMenusToLocale(const MainMenus& menus, bool chinese);
