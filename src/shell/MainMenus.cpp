/*
 * Builds the menu bar in two steps and later fits it to the system's language. BuildMainMenus
 * first creates the five titled menus, then the Fill functions append items and separators, so the
 * order of the calls is the order on screen. Items get an object name but no handler here, and the
 * few that are needed later are also stored in the returned MainMenus record. LimitMenusToLocale
 * works on that record, so it can run only after the build. The record owns nothing: Qt's parent
 * chain from the bar through the menus deletes the items.
 */
#include "shell/MainMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <utility>

namespace {

// Why an item is greyed outside the Chinese (China) locale.
constexpr char kLumiscribeChineseOnly[] =
    "Available only when the system's language is Chinese (China): the document manager is in Chinese only.";
constexpr char kSelfCheckChineseOnly[] =
    "Available only when the system's language is Chinese (China): the self-diagnosis is in Chinese only.";
constexpr char kHelpChineseOnly[] =
    "Available only when the system's language is Chinese (China): the help file is in Chinese only.";

// The menu and the action that stands for it in the bar get the same name. A lookup by name
// therefore also needs the type, QMenu or QAction, to tell them apart.
QMenu* AddMainMenu(QMenuBar* bar, const char* name, const QString& title) {
  QMenu* m = bar->addMenu(title);
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

// The name is the key by which an item is looked up, so renaming one here cuts it off from code
// that searches for the old name. The caption can change freely; the letter after & in it is the
// item's access key while the menu is open. Without a key the item is left with no shortcut.
QAction* AddMenuItem(QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
  QAction* a = m->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

// Only the two method items go into the record; the others can be reached by name alone.
void FillFileMenu(MainMenus& menus) {
  QMenu* const fileMenu = menus.FileMenu;
  AddMenuItem(fileMenu, "NewItem", QStringLiteral("New(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
  AddMenuItem(fileMenu, "OpenItem", QStringLiteral("Open(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  AddMenuItem(fileMenu, "OpenUrgItem", QStringLiteral("OpenUrgency(&U)..."));
  AddMenuItem(fileMenu, "SaveItem", QStringLiteral("Save(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
  AddMenuItem(fileMenu, "SaveAsItem", QStringLiteral("Save as(&A)..."));
  fileMenu->addSeparator();
  menus.OpenMethodItem = AddMenuItem(fileMenu, "OpenMethodItem", QStringLiteral("OpenMethod(&M)..."));
  menus.SaveMethodItem = AddMenuItem(fileMenu, "SaveMethodItem", QStringLiteral("SaveMethod(&T)..."));
  fileMenu->addSeparator();
  AddMenuItem(fileMenu, "ExportItem", QStringLiteral("Export(&E)..."));
  fileMenu->addSeparator();
  AddMenuItem(fileMenu, "PrintItem", QStringLiteral("Print(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
  AddMenuItem(fileMenu, "PreviewItem", QStringLiteral("Preview(&V)..."), QKeySequence(Qt::CTRL | Qt::Key_V));
  AddMenuItem(fileMenu, "PrinterSetupItem", QStringLiteral("Printer setting(&T)..."));
  fileMenu->addSeparator();
  AddMenuItem(fileMenu, "ExitItem", QStringLiteral("Exit(&X)"), QKeySequence(Qt::ALT | Qt::Key_X));
}

void FillViewMenu(MainMenus& menus) {
  QMenu* const viewMenu = menus.ViewMenu;
  menus.InstItem = AddMenuItem(viewMenu, "InstItem", QStringLiteral("Initial settings"));
  menus.ParamItem = AddMenuItem(viewMenu, "ParamItem", QStringLiteral("Set parameters"));
  menus.SampleItem = AddMenuItem(viewMenu, "SampleItem", QStringLiteral("Sample measurements"));
  menus.StdItem = AddMenuItem(viewMenu, "StdItem", QStringLiteral("Standard curves"));
  menus.ReportItem = AddMenuItem(viewMenu, "ReportItem", QStringLiteral("Test results"));
  // The array order fixes the shortcuts, because Qt numbers its function keys consecutively: index
  // 0 gives InstItem Shift+F1, index 2 gives SampleItem Shift+F3 and index 4 gives ReportItem
  // Shift+F5. A new page item needs both a place in the array and a higher loop bound.
  QAction* pageItems[] = {menus.InstItem, menus.ParamItem, menus.SampleItem, menus.StdItem, menus.ReportItem};
  for (int i = 0; i < 5; ++i)
    pageItems[i]->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
  viewMenu->addSeparator();
  AddMenuItem(viewMenu, "VertItem", QStringLiteral("Vertical(&V)"));
  AddMenuItem(viewMenu, "TileItem", QStringLiteral("Tile(&T)"));
  AddMenuItem(viewMenu, "CascadeItem", QStringLiteral("Cascade(&C)"));
}

// Takes the bare menu instead of the record, since none of its items is kept there.
void FillMeasureMenu(QMenu* measureMenu) {
  // Space without a modifier works as a shortcut across the whole window, unless the widget with
  // the focus claims the key for itself.
  AddMenuItem(measureMenu, "StartItem", QStringLiteral("Start(&S)"), QKeySequence(Qt::Key_Space));
  AddMenuItem(measureMenu, "mmStdBlankItem", QStringLiteral("Standard blank(&B)"));
  AddMenuItem(measureMenu, "mmStdItem", QStringLiteral("Standard(&T)"));
  AddMenuItem(measureMenu, "mmUnkBlankItem", QStringLiteral("Sample blank(&K)"));
  AddMenuItem(measureMenu, "mmUnkItem", QStringLiteral("Sample(&A)"));
  AddMenuItem(measureMenu, "StopItem", QStringLiteral("Stop(&P)"));
  measureMenu->addSeparator();
  AddMenuItem(measureMenu, "RealTimeItem", QStringLiteral("Real Time(&R)"));
  AddMenuItem(measureMenu, "RealTimeSetItem", QStringLiteral("Real Time Setting(&E)..."));
  measureMenu->addSeparator();
  AddMenuItem(measureMenu, "PumpEmptyItem", QStringLiteral("Pump Empty(&E)"));
  AddMenuItem(measureMenu, "PumpRunItem", QStringLiteral("Pump Run(&R)"));
  AddMenuItem(measureMenu, "PumpStopItem", QStringLiteral("Pump Stop(&O)"));
  AddMenuItem(measureMenu, "OpenCleanItem", QStringLiteral("Tube wash(&O)"));
  AddMenuItem(measureMenu, "FlowExhaustItem", QStringLiteral("Gas purge(&F)"));
  AddMenuItem(measureMenu, "PowerOffCleanItem", QStringLiteral("Clean before exit(&C)"));
  measureMenu->addSeparator();
  AddMenuItem(measureMenu, "menuTestMode", QStringLiteral("道间干扰测试模式(&D)"));
}

void FillSystemMenu(MainMenus& menus) {
  QMenu* const systemMenu = menus.SystemMenu;
  AddMenuItem(systemMenu, "CommSetupItem", QStringLiteral("Set communication port(&C)..."));
  systemMenu->addSeparator();
  AddMenuItem(systemMenu, "FireItem", QStringLiteral("Ignite(&I)"));
  AddMenuItem(systemMenu, "OffFireItem", QStringLiteral("Fire Off(&O)"));
  // Items of this submenu are children of `optical`, so a search limited to the direct children of
  // systemMenu does not find them.
  QMenu* const optical = systemMenu->addMenu(QStringLiteral("Optical path conversion (&T)..."));
  optical->setObjectName(QStringLiteral("OpticalPathMenu"));
  AddMenuItem(optical, "N14", QStringLiteral("Reference Beam(&R)"));
  AddMenuItem(optical, "N15", QStringLiteral("Sample Beam(&M)"));
  AddMenuItem(systemMenu, "ReplaceLiqItem", QStringLiteral("Replace liquid (&L)"));
  AddMenuItem(systemMenu, "ValveControlItem", QStringLiteral("Valve Control(&L)"));
  menus.ChangeBriItem = AddMenuItem(systemMenu, "ChangeBriItem", QString::fromUtf8("修改炉丝亮度"));
  systemMenu->addSeparator();
  AddMenuItem(systemMenu, "ASCInitItem1", QStringLiteral("Initialize(&L)..."));
  AddMenuItem(systemMenu, "ASCDebug", QStringLiteral("Sampler settings (&P)..."));
  menus.StartSelfCheckingS1 =
      AddMenuItem(systemMenu, "StartSelfCheckingS1", QStringLiteral("Self-Checking (&S) ..."));
  // Hidden from the start, but already in its place, so showing it later needs no insertion.
  // Visibility is separate from the enabled state that LimitMenusToLocale sets: enabling the item
  // does not make it appear.
  menus.StartSelfCheckingS1->setVisible(false);
  systemMenu->addSeparator();
  AddMenuItem(systemMenu, "ViewlogItem", QStringLiteral("View Log(&V)..."));
  AddMenuItem(systemMenu, "AddlogItem", QStringLiteral("Add Log(&A)..."));
  systemMenu->addSeparator();
  AddMenuItem(systemMenu, "ManageItem", QStringLiteral("Administrate(&M)..."));
  menus.RunLumiscribe = AddMenuItem(systemMenu, "RunLumiscribe", QStringLiteral("Document Management (&D)..."));
  AddMenuItem(systemMenu, "SaMethodItem", QStringLiteral("Method Setting(&N)"));
  AddMenuItem(systemMenu, "SaSampleItem", QStringLiteral("Samples Setting(&L)"));
}

void FillHelpMenu(MainMenus& menus) {
  QMenu* const helpMenu = menus.HelpMenu;
  // Plain F1 does not clash with the View menu's page keys, which all carry Shift.
  menus.HelpItem = AddMenuItem(helpMenu, "HelpItem", QStringLiteral("Item(&I)..."), QKeySequence(Qt::Key_F1));
  helpMenu->addSeparator();
  AddMenuItem(helpMenu, "AboutItem", QStringLiteral("About(&A)..."));
}

}  // namespace

// Returns the record by value; its pointers hold as long as `bar` and its menus live.
MainMenus BuildMainMenus(QMenuBar* bar) {
  MainMenus menus;
  bar->setObjectName(QStringLiteral("MainMenu"));
  menus.FileMenu = AddMainMenu(bar, "FileMenu", QStringLiteral("&File"));
  menus.ViewMenu = AddMainMenu(bar, "ViewMenu", QStringLiteral("&View"));
  menus.MeasureMenu = AddMainMenu(bar, "MeasureMenu", QStringLiteral("&Measure"));
  menus.SystemMenu = AddMainMenu(bar, "SystemMenu", QStringLiteral("&System"));
  menus.HelpMenu = AddMainMenu(bar, "HelpMenu", QStringLiteral("&Help"));
  // Every item stands in its menu's order; the command builders find them
  // by name and bind them.
  FillFileMenu(menus);
  // The Fill functions use the menu pointers without a check, so all five menus must exist in the
  // record before the first of them runs.
  FillViewMenu(menus);
  FillMeasureMenu(menus.MeasureMenu);
  FillSystemMenu(menus);
  FillHelpMenu(menus);
  return menus;
}

// Expects a record from BuildMainMenus, as the three items and two menus are used without a null
// check.
void LimitMenusToLocale(const MainMenus& menus, bool chinese) {
  menus.RunLumiscribe->setEnabled(chinese);
  menus.StartSelfCheckingS1->setEnabled(chinese);
  // Unlike the two items above, the help item is only ever switched off here; with `chinese` true
  // it keeps whatever state it had.
  if (!chinese) menus.HelpItem->setEnabled(false);
  // A greyed item says why, in its tool tip and in the status bar.
  if (!chinese) {
    // Each item is paired with its reason, so another restricted item needs one more row here
    // besides its own setEnabled call. The texts are read as Latin-1 below, so they must stay
    // within that character set.
    const std::pair<QAction*, const char*> chineseOnly[] = {{menus.RunLumiscribe, kLumiscribeChineseOnly},
                                                            {menus.StartSelfCheckingS1, kSelfCheckChineseOnly},
                                                            {menus.HelpItem, kHelpChineseOnly}};
    for (const auto& [action, why] : chineseOnly) {
      action->setToolTip(QString::fromLatin1(why));
      action->setStatusTip(QString::fromLatin1(why));
    }
    // A QMenu does not show its items' tool tips unless told to. The switch covers the whole menu,
    // so the other items show tips too, by default their own caption.
    menus.SystemMenu->setToolTipsVisible(true);
    menus.HelpMenu->setToolTipsVisible(true);
  }
}
