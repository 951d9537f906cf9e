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

}  // namespace

MainMenus BuildMainMenus(QMenuBar* bar) {
  MainMenus menus;
  bar->setObjectName(QStringLiteral("MainMenu"));
  auto menu = [bar](const char* name, const QString& title) {
    QMenu* m = bar->addMenu(title);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  auto item = [](QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
    QAction* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  QMenu* const fileMenu = menus.FileMenu = menu("FileMenu", QStringLiteral("&File"));
  QMenu* const viewMenu = menus.ViewMenu = menu("ViewMenu", QStringLiteral("&View"));
  QMenu* const measureMenu = menus.MeasureMenu = menu("MeasureMenu", QStringLiteral("&Measure"));
  QMenu* const systemMenu = menus.SystemMenu = menu("SystemMenu", QStringLiteral("&System"));
  QMenu* const helpMenu = menus.HelpMenu = menu("HelpMenu", QStringLiteral("&Help"));

  // Every item stands here in its menu's order; the command builders find
  // them by name and bind them.
  item(fileMenu, "NewItem", QStringLiteral("New(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
  item(fileMenu, "OpenItem", QStringLiteral("Open(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  item(fileMenu, "OpenUrgItem", QStringLiteral("OpenUrgency(&U)..."));
  item(fileMenu, "SaveItem", QStringLiteral("Save(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
  item(fileMenu, "SaveAsItem", QStringLiteral("Save as(&A)..."));
  fileMenu->addSeparator();
  menus.OpenMethodItem = item(fileMenu, "OpenMethodItem", QStringLiteral("OpenMethod(&M)..."));
  menus.SaveMethodItem = item(fileMenu, "SaveMethodItem", QStringLiteral("SaveMethod(&T)..."));
  fileMenu->addSeparator();
  item(fileMenu, "ExportItem", QStringLiteral("Export(&E)..."));
  fileMenu->addSeparator();
  item(fileMenu, "PrintItem", QStringLiteral("Print(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
  item(fileMenu, "PreviewItem", QStringLiteral("Preview(&V)..."), QKeySequence(Qt::CTRL | Qt::Key_V));
  item(fileMenu, "PrinterSetupItem", QStringLiteral("Printer setting(&T)..."));
  fileMenu->addSeparator();
  item(fileMenu, "ExitItem", QStringLiteral("Exit(&X)"), QKeySequence(Qt::ALT | Qt::Key_X));

  menus.InstItem = item(viewMenu, "InstItem", QStringLiteral("Initial settings"));
  menus.ParamItem = item(viewMenu, "ParamItem", QStringLiteral("Set parameters"));
  menus.SampleItem = item(viewMenu, "SampleItem", QStringLiteral("Sample measurements"));
  menus.StdItem = item(viewMenu, "StdItem", QStringLiteral("Standard curves"));
  menus.ReportItem = item(viewMenu, "ReportItem", QStringLiteral("Test results"));
  QAction* pageItems[] = {menus.InstItem, menus.ParamItem, menus.SampleItem, menus.StdItem, menus.ReportItem};
  for (int i = 0; i < 5; ++i)
    pageItems[i]->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
  viewMenu->addSeparator();
  item(viewMenu, "VertItem", QStringLiteral("Vertical(&V)"));
  item(viewMenu, "TileItem", QStringLiteral("Tile(&T)"));
  item(viewMenu, "CascadeItem", QStringLiteral("Cascade(&C)"));

  item(measureMenu, "StartItem", QStringLiteral("Start(&S)"), QKeySequence(Qt::Key_Space));
  item(measureMenu, "mmStdBlankItem", QStringLiteral("Standard blank(&B)"));
  item(measureMenu, "mmStdItem", QStringLiteral("Standard(&T)"));
  item(measureMenu, "mmUnkBlankItem", QStringLiteral("Sample blank(&K)"));
  item(measureMenu, "mmUnkItem", QStringLiteral("Sample(&A)"));
  item(measureMenu, "StopItem", QStringLiteral("Stop(&P)"));
  measureMenu->addSeparator();
  item(measureMenu, "RealTimeItem", QStringLiteral("Real Time(&R)"));
  item(measureMenu, "RealTimeSetItem", QStringLiteral("Real Time Setting(&E)..."));
  measureMenu->addSeparator();
  item(measureMenu, "PumpEmptyItem", QStringLiteral("Pump Empty(&E)"));
  item(measureMenu, "PumpRunItem", QStringLiteral("Pump Run(&R)"));
  item(measureMenu, "PumpStopItem", QStringLiteral("Pump Stop(&O)"));
  item(measureMenu, "OpenCleanItem", QStringLiteral("Tube wash(&O)"));
  item(measureMenu, "FlowExhaustItem", QStringLiteral("Gas purge(&F)"));
  item(measureMenu, "PowerOffCleanItem", QStringLiteral("Clean before exit(&C)"));
  measureMenu->addSeparator();
  item(measureMenu, "menuTestMode", QStringLiteral("道间干扰测试模式(&D)"));

  item(systemMenu, "CommSetupItem", QStringLiteral("Set communication port(&C)..."));
  systemMenu->addSeparator();
  item(systemMenu, "FireItem", QStringLiteral("Ignite(&I)"));
  item(systemMenu, "OffFireItem", QStringLiteral("Fire Off(&O)"));
  QMenu* optical = systemMenu->addMenu(QStringLiteral("Optical path conversion (&T)..."));
  optical->setObjectName(QStringLiteral("OpticalPathMenu"));
  item(optical, "N14", QStringLiteral("Reference Beam(&R)"));
  item(optical, "N15", QStringLiteral("Sample Beam(&M)"));
  item(systemMenu, "ReplaceLiqItem", QStringLiteral("Replace liquid (&L)"));
  item(systemMenu, "ValveControlItem", QStringLiteral("Valve Control(&L)"));
  menus.ChangeBriItem = item(systemMenu, "ChangeBriItem", QString::fromUtf8("修改炉丝亮度"));
  systemMenu->addSeparator();
  item(systemMenu, "ASCInitItem1", QStringLiteral("Initialize(&L)..."));
  item(systemMenu, "ASCDebug", QStringLiteral("Sampler settings (&P)..."));
  menus.StartSelfCheckingS1 = item(systemMenu, "StartSelfCheckingS1", QStringLiteral("Self-Checking (&S) ..."));
  menus.StartSelfCheckingS1->setVisible(false);
  systemMenu->addSeparator();
  item(systemMenu, "ViewlogItem", QStringLiteral("View Log(&V)..."));
  item(systemMenu, "AddlogItem", QStringLiteral("Add Log(&A)..."));
  systemMenu->addSeparator();
  item(systemMenu, "ManageItem", QStringLiteral("Administrate(&M)..."));
  menus.RunLumiscribe = item(systemMenu, "RunLumiscribe", QStringLiteral("Document Management (&D)..."));
  item(systemMenu, "SaMethodItem", QStringLiteral("Method Setting(&N)"));
  item(systemMenu, "SaSampleItem", QStringLiteral("Samples Setting(&L)"));

  menus.HelpItem = item(helpMenu, "HelpItem", QStringLiteral("Item(&I)..."), QKeySequence(Qt::Key_F1));
  helpMenu->addSeparator();
  item(helpMenu, "AboutItem", QStringLiteral("About(&A)..."));
  return menus;
}

void LimitMenusToLocale(const MainMenus& menus, bool chinese) {
  menus.RunLumiscribe->setEnabled(chinese);
  menus.StartSelfCheckingS1->setEnabled(chinese);
  if (!chinese) menus.HelpItem->setEnabled(false);
  // A greyed item says why, in its tool tip and in the status bar.
  if (!chinese) {
    const std::pair<QAction*, const char*> chineseOnly[] = {{menus.RunLumiscribe, kLumiscribeChineseOnly},
                                                            {menus.StartSelfCheckingS1, kSelfCheckChineseOnly},
                                                            {menus.HelpItem, kHelpChineseOnly}};
    for (const auto& [action, why] : chineseOnly) {
      action->setToolTip(QString::fromLatin1(why));
      action->setStatusTip(QString::fromLatin1(why));
    }
    menus.SystemMenu->setToolTipsVisible(true);
    menus.HelpMenu->setToolTipsVisible(true);
  }
}
