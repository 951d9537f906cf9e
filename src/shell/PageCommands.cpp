/*
 * Connects the tool buttons and menu items to what the shown page offers. A page change empties a
 * table of slots and fills it with the new page's operations; a click names a slot, whose
 * operation is then looked up in the shared services and run. Buttons and menu items are enabled
 * from the same table, so a command the page lacks goes grey. While a measurement runs, page
 * changes by click and the file and start commands are refused, but Stop stays reachable.
 */
#include "shell/PageCommands.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "core/StdListKeeper.h"
#include "core/MeasurementActive.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "measure/TSampleForm.h"
#include "measure/TStdForm.h"
#include "report/TKVReportForm.h"
#include "setup/TSetupForm.h"
#include "shell/NamedActions.h"

namespace {

constexpr char _SetOneLampStr[] = "Please set the parameters, and at least enable one element lamp!";
constexpr char _MeasureStr[] = "Measuring";
constexpr char _AutoMeasureStr[] = "automatic measurement";
constexpr char _StopStr[] = "Stop";
constexpr char kLastStandardUnmeasuredText[] =
    "The last standard is not measured yet: there is no curve to save.";
constexpr char kOpenedFileSaveText[] =
    "The results of an opened data file are saved under a new name (Save as).";
constexpr char kOfflineText[] = "The instrument is offline: reconnect first (Comm.)";
constexpr char kOtherChannelsText[] =
    "The instrument reports other channels than the measured rows: save them, then choose New to measure "
    "on the instrument's channels.";

constexpr char kMethodUnconfirmedText[] =
    "The instrument has not taken the method of the measured rows since it was connected again: "
    "press Apply on the setup page, then start again.";

constexpr int kMsgStockZero = 65;
constexpr int kMsgStandardAboveStock = 225;

constexpr int kMsgNewMeasurement = 37;
constexpr int kMsgNotIgnited = 229;
constexpr int kMsgPutSampleIn = 237;
// A right for CheckPermission, not a message number like the constants above.
constexpr int kRightRealTime = 5;

// Page names of the log.
const char* LoggedPageName(int index) {
  // In the order of the page indexes; -1, for no page, is logged as "none".
  static const char* const kNames[PageIndexCount] = {"instrument", "setup", "sample", "standards", "report"};
  return index >= 0 && index < PageIndexCount ? kNames[index] : "none";
}

// Any control may be missing from the window, so a null action is skipped here once for all
// callers.
void Enable(QAction* a, bool on) {
  if (a) a->setEnabled(on);
}

}  // namespace

// Registering an empty function withdraws the operation: RunPageOperation then does nothing for
// it. An operation outside the table is ignored.
void SetPageOperation(PageServices& services, PageOperation operation, PageOperationFn fn) {
  const int i = static_cast<int>(operation);
  if (i < 0 || i >= static_cast<int>(PageOperation::Count)) return;
  services.Operations[i] = std::move(fn);
}

void RunPageOperation(const PageServices& services, PageOperation operation, QObject* sender) {
  const int i = static_cast<int>(operation);
  if (i < 0 || i >= static_cast<int>(PageOperation::Count)) return;
  // A copy: the operation may replace its own registration while it runs.
  const PageOperationFn fn = services.Operations[i];
  if (fn) fn(sender);
}

bool PageOperationAvailable(const PageServices& services, PageOperation operation) {
  // Answered before the table is looked at: Nothing is available whether or not a function is
  // registered for it.
  if (operation == PageOperation::Nothing) return true;
  const int i = static_cast<int>(operation);
  if (i < 0 || i >= static_cast<int>(PageOperation::Count)) return false;
  return static_cast<bool>(services.Operations[i]);
}

// Also while a stopped run still unwinds (Measuring is already 0 then).
bool MeasurementRunning(Measurement& measurement) { return MeasurementActive(measurement); }

// ---- Controls ------------------------------------------------------------------

PageCommandControls PageCommandControls::FromWindow(QWidget* window, const QList<QWidget*>& pages,
                                                    QStackedWidget* mainPanel) {
  PageCommandControls c;
  c.Pages = pages;
  c.MainPanel = mainPanel;
  if (!window) return c;
  // The index is made before the missing items are added below. An item added after it is still
  // found, because Find falls back to a search of the tree.
  const NamedActions actions(*window);
  auto action = [&actions](const char* name) { return actions.Find(QString::fromLatin1(name)); };
  auto menu = [window](const char* name) { return window->findChild<QMenu*>(QString::fromLatin1(name)); };
  // Position i in both lists is page index i, so they must keep the order instrument, setup,
  // sample, standards, report.
  const char* modules[] = {"InstBtn", "SetupBtn", "SampleBtn", "StdBtn", "ReportBtn"};
  const char* viewItems[] = {"InstItem", "ParamItem", "SampleItem", "StdItem", "ReportItem"};
  for (int i = 0; i < PageIndexCount; ++i) {
    c.ModuleButtons[i] = action(modules[i]);
    c.ViewPageItems[i] = action(viewItems[i]);
    // ViewMenuClick marks the current page with a check, which an action shows only when it is
    // checkable.
    if (c.ViewPageItems[i]) c.ViewPageItems[i]->setCheckable(true);
  }
  c.NewBtn = action("NewBtn");
  c.OpenBtn = action("OpenBtn");
  c.SaveBtn = action("SaveBtn");
  c.PrintBtn = action("PrintBtn");
  c.StartBtn = action("StartBtn");
  c.AutoStartBtn = action("AutoStartBtn");
  c.StopBtn = action("StopBtn");
  c.ReCalBtn = action("ReCalBtn");
  c.CommBtn = action("CommBtn");
  c.TurnLampBtn = action("TurnLampBtn");
  c.FireBtn = action("FireBtn");
  c.HeatBtn = action("HeatBtn");
  c.CoolingToolButton = action("CoolingToolButton");
  c.StirToolButton = action("StirToolButton");
  c.FireItem = action("FireItem");
  c.FileMenu = menu("FileMenu");
  c.ViewMenu = menu("ViewMenu");
  c.MeasureMenu = menu("MeasureMenu");

  // The items of the page commands, added to their menu when missing.
  auto item = [&action](QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
    QAction* a = action(name);
    // An item the window already has is returned as it is, with its own caption and shortcut.
    // Without a menu there is nowhere to add one, and the result is null.
    if (a || !m) return a;
    a = m->addAction(caption);
    // The name is what lets a later lookup find this item instead of adding a second one.
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  c.NewItem = item(c.FileMenu, "NewItem", QStringLiteral("New(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
  c.OpenItem = item(c.FileMenu, "OpenItem", QStringLiteral("Open(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  c.OpenUrgItem = item(c.FileMenu, "OpenUrgItem", QStringLiteral("OpenUrgency(&U)..."));
  c.SaveItem = item(c.FileMenu, "SaveItem", QStringLiteral("Save(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
  c.SaveAsItem = item(c.FileMenu, "SaveAsItem", QStringLiteral("Save as(&A)..."));
  c.ExportItem = item(c.FileMenu, "ExportItem", QStringLiteral("Export(&E)..."));
  c.PrintItem = item(c.FileMenu, "PrintItem", QStringLiteral("Print(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
  c.PreviewItem =
      item(c.FileMenu, "PreviewItem", QStringLiteral("Preview(&V)..."), QKeySequence(Qt::CTRL | Qt::Key_V));
  // Must stand before the next line: once VertItem is added the test would always find it, and the
  // separator would never appear.
  if (c.ViewMenu && !action("VertItem")) c.ViewMenu->addSeparator();
  c.VertItem = item(c.ViewMenu, "VertItem", QStringLiteral("Vertical(&V)"));
  c.TileItem = item(c.ViewMenu, "TileItem", QStringLiteral("Tile(&T)"));
  c.CascadeItem = item(c.ViewMenu, "CascadeItem", QStringLiteral("Cascade(&C)"));
  c.StartItem = item(c.MeasureMenu, "StartItem", QStringLiteral("Start(&S)"), QKeySequence(Qt::Key_Space));
  c.mmStdBlankItem = item(c.MeasureMenu, "mmStdBlankItem", QStringLiteral("Standard blank(&B)"));
  c.mmStdItem = item(c.MeasureMenu, "mmStdItem", QStringLiteral("Standard(&T)"));
  c.mmUnkBlankItem = item(c.MeasureMenu, "mmUnkBlankItem", QStringLiteral("Sample blank(&K)"));
  c.mmUnkItem = item(c.MeasureMenu, "mmUnkItem", QStringLiteral("Sample(&A)"));
  c.StopItem = item(c.MeasureMenu, "StopItem", QStringLiteral("Stop(&P)"));
  c.RealTimeItem = item(c.MeasureMenu, "RealTimeItem", QStringLiteral("Real Time(&R)"));
  c.RealTimeSetItem = item(c.MeasureMenu, "RealTimeSetItem", QStringLiteral("Real Time Setting(&E)..."));
  return c;
}

// ---- The page commands -------------------------------------------------------------

TPageCommands::TPageCommands(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                             PageServices& services, const PageCommandControls& controls, QObject* parent)
    : QObject(parent),
      instrument_(instrument),
      c_(controls),
      method_(method),
      measurement_(measurement),
      session_(session),
      services_(services) {
  // With `this` as context object, sender() inside a handler gives the action clicked, and the
  // connection ends with this object. The lambda drops the checked state that triggered carries.
  auto on = [this](QAction* a, void (TPageCommands::*handler)()) {
    if (a) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  on(c_.NewBtn, &TPageCommands::NewItemClick);
  on(c_.NewItem, &TPageCommands::NewItemClick);
  on(c_.OpenBtn, &TPageCommands::OpenItemClick);
  on(c_.OpenItem, &TPageCommands::OpenItemClick);
  on(c_.OpenUrgItem, &TPageCommands::OpenUrgItemClick);
  on(c_.SaveBtn, &TPageCommands::SaveItemClick);
  on(c_.SaveItem, &TPageCommands::SaveItemClick);
  on(c_.SaveAsItem, &TPageCommands::SaveAsItemClick);
  on(c_.ExportItem, &TPageCommands::ExportItemClick);
  on(c_.PrintBtn, &TPageCommands::PrintItemClick);
  on(c_.PrintItem, &TPageCommands::PrintItemClick);
  on(c_.PreviewItem, &TPageCommands::PreviewItemClick);
  on(c_.VertItem, &TPageCommands::VertItemClick);
  on(c_.TileItem, &TPageCommands::TileItemClick);
  on(c_.CascadeItem, &TPageCommands::CascadeItemClick);
  on(c_.StartBtn, &TPageCommands::StartItemClick);
  on(c_.StartItem, &TPageCommands::StartItemClick);
  on(c_.AutoStartBtn, &TPageCommands::AutoStartBtnClick);
  on(c_.StopBtn, &TPageCommands::StopItemClick);
  on(c_.StopItem, &TPageCommands::StopItemClick);
  on(c_.RealTimeItem, &TPageCommands::RealTimeItemClick);
  on(c_.RealTimeSetItem, &TPageCommands::RealTimeSetItemClick);
  // The four run items of the Measure menu call their slots directly.
  const std::pair<QAction*, int> runItems[] = {
      {c_.mmStdBlankItem, SlotStdBlank}, {c_.mmStdItem, SlotStd}, {c_.mmUnkBlankItem, SlotUnkBlank}, {c_.mmUnkItem, SlotUnk}};
  for (const auto& [a, slot] : runItems) {
    if (!a) continue;
    // Slot and action are copied into the lambda, since the loop's own variables are gone when the
    // click comes.
    connect(a, &QAction::triggered, this, [this, a = a, slot = slot] { GenericCommand(slot, a); });
  }
  // The menus bring their items up to date as they open, so a change of the slots need not touch
  // them at once.
  if (c_.FileMenu) connect(c_.FileMenu, &QMenu::aboutToShow, this, &TPageCommands::FileMenuClick);
  if (c_.ViewMenu) connect(c_.ViewMenu, &QMenu::aboutToShow, this, &TPageCommands::ViewMenuClick);
  if (c_.MeasureMenu) connect(c_.MeasureMenu, &QMenu::aboutToShow, this, &TPageCommands::MeasureMenuClick);
}

const PageCommand& TPageCommands::Slot(int slot) const {
  // Static, because a reference to it is returned. A number outside the table gives this unbound
  // command, so callers can ask Bound() without testing the range first.
  static const PageCommand empty;
  if (slot < 0 || slot >= PageSlotCount) return empty;
  return slots_[slot];
}

bool TPageCommands::CallSlot(int slot, QObject* sender) {
  // A copy, because the operation may change the page while it runs and so clear the slots. The
  // result true says that the slot was bound, not that a function was registered for its
  // operation.
  const PageCommand command = Slot(slot);
  if (!command.Bound()) return false;
  RunPageOperation(services_, command.Operation, sender);
  return true;
}

void TPageCommands::ClearSlots() { slots_.fill(PageCommand{}); }

void TPageCommands::Bind(int slot, QObject* window, PageOperation operation) {
  // A slot number outside the table is dropped, as Slot answers it with the empty command.
  if (slot < 0 || slot >= PageSlotCount) return;
  slots_[slot].Window = window;
  slots_[slot].Operation = operation;
}

// The pressed button names the page wanted, while ShownPageIndex names the page on screen;
// SwitchPage works from the difference. With no button pressed the result is -1.
int TPageCommands::PressedModuleIndex() const {
  for (int i = 0; i < PageIndexCount; ++i)
    if (c_.ModuleButtons[i] && c_.ModuleButtons[i]->isChecked()) return i;
  return -1;
}

QWidget* TPageCommands::PageByIndex(int index) {
  if (index < 0 || index >= PageIndexCount || index >= c_.Pages.size()) return nullptr;
  // A page is built when first asked for and then kept in the list. If nothing was built the entry
  // stays null, and the next call tries again.
  if (!c_.Pages[index] && c_.BuildPage) c_.Pages[index] = c_.BuildPage(index);
  return c_.Pages[index];
}

int TPageCommands::ShownPageIndex() const {
  if (!c_.MainPanel) return -1;
  QWidget* current = c_.MainPanel->currentWidget();
  if (!current) return -1;
  // A page not built yet is not shown.
  for (int i = 0; i < PageIndexCount && i < c_.Pages.size(); ++i)
    if (c_.Pages[i] == current) return i;
  return -1;
}

// Asking for the page may build it. Without a page or a panel the shown page stays.
void TPageCommands::ShowOnly(int index) {
  QWidget* page = PageByIndex(index);
  if (!page || !c_.MainPanel) return;
  c_.MainPanel->setCurrentWidget(page);
  page->update();
}

// The setup button is pressed as well as the page shown, so that PressedModuleIndex and
// ShownPageIndex agree after the refusal.
void TPageCommands::RefuseToSetupPage() {
  if (c_.ModuleButtons[PageSetup]) c_.ModuleButtons[PageSetup]->setChecked(true);
  ShowOnly(PageSetup);
  if (c_.SetupPage) c_.SetupPage->ShowStandardConcentrationTab();
}

// Brings the shown page in line with the pressed button, binds its commands and updates the tool
// buttons. The result is true on every path, a refused change included, so it does not tell
// whether the wanted page is shown.
bool TPageCommands::SwitchPage() {
  const int n = PressedModuleIndex();
  // The page already shown keeps its commands.
  if (n >= 0 && ShownPageIndex() == n) return true;
  // Emptied before the checks: after a refusal the setup page is shown with no commands bound, and
  // nothing of the page left behind can still be called.
  ClearSlots();

  bool refused = false;
  // The two checks exclude each other, so at most one message appears. Without a setup page both
  // are skipped.
  if (c_.SetupPage && !c_.SetupPage->CheckStockConcentration()) {
    qCDebug(lcShell) << "page change to" << LoggedPageName(n) << "refused: a stock concentration is 0";
    ShowMessageByCode(kMsgStockZero);
    refused = true;
  } else if (c_.SetupPage && c_.SetupPage->CheckAutoDiluteStandards() == 2) {
    qCDebug(lcShell) << "page change to" << LoggedPageName(n)
                     << "refused: a standard is above the stock concentration";
    ShowMessageByCode(kMsgStandardAboveStock);
    refused = true;
  }

  if (refused) {
    RefuseToSetupPage();
  } else {
    const PageServices& services = services_;
    // ShownPageIndex still gives the page being left, so this must come before ShowOnly. Leaving
    // the concentration tab updates the standard list, but only while there are no standard blanks
    // and the standards are not reported as touched.
    if (c_.SetupPage && ShownPageIndex() == PageSetup && c_.SetupPage->StandardConcentrationTabShown() &&
        measurement_.StdBlankList.Count() == 0 && !(services.StandardsTouched && services.StandardsTouched()))
      UpdateStdList(method_, measurement_);
    if (services.ResetAxes) services.ResetAxes();
    // With no button pressed there is no page to show, and the slots stay empty.
    if (n < 0 || ShownPageIndex() == n) return true;
    qCDebug(lcShell) << "page" << LoggedPageName(n) << "shown";
    ShowOnly(n);

    QWidget* page = PageByIndex(n);
    if (n == PageSample) {
      using O = PageOperation;
      // Entry s goes to slot s, so this list must keep the order of the slot numbers.
      const O ops[PageSlotCount] = {O::SampleArrangeVertical, O::SampleTileWindows, O::SampleCascadeWindows,
                                    O::SampleRealTimeScan,    O::SampleStartMeasure, O::Nothing,
                                    O::Nothing,               O::Nothing,            O::Nothing,
                                    O::SampleStopMeasurement, O::SampleSaveClick,    O::SampleSaveAsClick,
                                    O::SampleOpenClick,       O::SampleExportClick,  O::SamplePrintClick,
                                    O::SamplePreviewClick};
      for (int s = 0; s < PageSlotCount; ++s) Bind(s, page, ops[s]);
      // The sample page's windows are tiled on each arrival, through the slot just bound.
      CallSlot(SlotTile);
    } else if (n == PageStandards) {
      Bind(SlotVertical, page, PageOperation::StdArrangeVertical);
      Bind(SlotTile, page, PageOperation::StdTileWindows);
      Bind(SlotCascade, page, PageOperation::StdCascadeWindows);
      Bind(SlotSave, page, PageOperation::StdSaveCurve);
      Bind(SlotOpen, page, PageOperation::StdOpenCurve);
      Bind(SlotPrint, page, PageOperation::StdPrintCurves);
      Bind(SlotPreview, page, PageOperation::StdPreviewCurves);
      // Only a run that has just measured its last standards needs the
      // sample page here.
      QWidget* const samplePage = measurement_.Run.StandardsFinished ? PageByIndex(PageSample) : nullptr;
      if (samplePage) {
        // A run has just measured its last standards: it goes on from here.
        measurement_.Run.StandardsFinished = 0;
        // Start and Stop act on the sample page while the standards page is shown, so the run can
        // be continued or stopped without a page change.
        Bind(SlotStart, samplePage, PageOperation::SampleStartMeasure);
        // Relies on the run slots from SlotStdBlank to SlotUnk having consecutive numbers.
        for (int s = SlotStdBlank; s <= SlotUnk; ++s) Bind(s, samplePage, PageOperation::Nothing);
        Bind(SlotStop, samplePage, PageOperation::SampleStopMeasurement);
      }
      CallSlot(SlotVertical);
    } else if (n == PageReport) {
      // Slots not bound here stay empty from ClearSlots, so Save, Open and Start are grey on the
      // report page.
      Bind(SlotExport, page, PageOperation::ReportExportData);
      Bind(SlotPrint, page, PageOperation::ReportPrint);
      Bind(SlotPreview, page, PageOperation::ReportPreview);
    }
  }
  // Must follow the binding, because the buttons are enabled from the slots. The instrument and
  // setup pages bind none, so their visit turns these buttons off.
  UpdateToolButtons();
  return true;
}

void TPageCommands::SelectPage(int index) {
  // Makes no test for a running measurement; that refusal sits in ModuleButtonClick and
  // InstItemClick.
  if (index < 0 || index >= PageIndexCount || !c_.ModuleButtons[index]) return;
  // Checking an action in code does not emit triggered, so the page change is asked for on the
  // next line.
  c_.ModuleButtons[index]->setChecked(true);
  SwitchPage();
}

void TPageCommands::NextItemClick() {
  const int n = PressedModuleIndex();
  // Wraps round: after the report page, index 4, comes (4 + 1) % 5 = 0, the instrument page. With
  // no button pressed, -1 leads to page 0 as well.
  SelectPage((n + 1) % PageIndexCount);
}

void TPageCommands::UpdateToolButtons() {
  Enable(c_.AutoStartBtn, SlotBound(SlotStart));
  Enable(c_.StartBtn, SlotBound(SlotStart));
  Enable(c_.ReCalBtn, SlotBound(SlotStart));
  Enable(c_.StopBtn, SlotBound(SlotStop));
  Enable(c_.SaveBtn, SlotBound(SlotSave));
  Enable(c_.OpenBtn, SlotBound(SlotOpen));
  Enable(c_.PrintBtn, SlotBound(SlotPrint));
  // Comes last so that a run overrides what the slots allow. StopBtn is left out and keeps the
  // state of its slot. The connection, lamp, fire, heat, cooling and stir buttons are only turned
  // off here, never on again.
  if (MeasurementRunning(measurement_)) {
    for (QAction* a : {c_.AutoStartBtn, c_.StartBtn, c_.ReCalBtn, c_.TurnLampBtn, c_.CommBtn, c_.FireBtn, c_.HeatBtn,
                       c_.CoolingToolButton, c_.StirToolButton, c_.NewBtn, c_.OpenBtn, c_.SaveBtn, c_.PrintBtn})
      Enable(a, false);
  }
}

void TPageCommands::LockForRun(bool running) {
  // Stop is not among them: it stays reachable for the whole run.
  QAction* const locked[] = {c_.NewBtn,   c_.OpenBtn,        c_.SaveBtn,   c_.PrintBtn,       c_.NewItem,
                             c_.OpenItem, c_.OpenUrgItem,    c_.SaveItem,  c_.SaveAsItem,     c_.ExportItem,
                             c_.PrintItem, c_.PreviewItem,   c_.StartItem, c_.mmStdBlankItem, c_.mmStdItem,
                             c_.mmUnkBlankItem, c_.mmUnkItem, c_.RealTimeItem};
  // Done when unlocking too: everything goes grey first, then New comes back in any case and the
  // others only where their slot is bound.
  for (QAction* a : locked) Enable(a, false);
  for (QAction* a : c_.ViewPageItems) Enable(a, !running);
  if (running) return;
  Enable(c_.NewBtn, true);
  // EnableFileItems leaves NewItem out, since New belongs to no slot, so it is enabled here.
  Enable(c_.NewItem, true);
  Enable(c_.SaveBtn, SlotBound(SlotSave));
  Enable(c_.OpenBtn, SlotBound(SlotOpen));
  Enable(c_.PrintBtn, SlotBound(SlotPrint));
  EnableFileItems();
  EnableMeasureItems();
}

// True means refused and the user already told, so the caller only has to return. `command` goes
// to the log, not into the message.
bool TPageCommands::RefusedForRun(const char* command) {
  if (!MeasurementRunning(measurement_)) return false;
  qCDebug(lcShell) << command << "refused: a measurement is running";
  ShowInfo(RunningCommandText());
  return true;
}

QString TPageCommands::RunningCommandText() {
  return QStringLiteral("A measurement is running. Stop it first, then try again.");
}

// AutoStartBtnClick locks these boxes and NewItemClick releases them once a new measurement has
// begun.
void TPageCommands::LockSetupControls(bool lock) {
  if (!c_.SetupPage) return;
  for (QGroupBox* box : c_.SetupPage->LockableGroupBoxes())
    if (box) box->setEnabled(!lock);
}

// The click has already moved the pressed state to the new button, which is why a refusal has to
// press the old one again.
void TPageCommands::ModuleButtonClick() {
  if (RefusedForRun("page change")) {
    // The button of the page shown stays down.
    const int shown = ShownPageIndex();
    if (shown >= 0 && c_.ModuleButtons[shown]) c_.ModuleButtons[shown]->setChecked(true);
    return;
  }
  SwitchPage();
}

void TPageCommands::InstItemClick(QAction* item) {
  // A page change binds the commands of the new page: the run's Stop would
  // be lost with the sample page's.
  if (RefusedForRun("page change")) return;
  for (int i = 0; i < PageIndexCount; ++i) {
    if (c_.ViewPageItems[i] == item) {
      // SwitchPage takes its target from the pressed button, so the button must be checked first.
      if (c_.ModuleButtons[i]) c_.ModuleButtons[i]->setChecked(true);
      SwitchPage();
      return;
    }
  }
}

void TPageCommands::ViewMenuClick() {
  const bool running = MeasurementRunning(measurement_);
  const int pressed = PressedModuleIndex();
  for (int i = 0; i < PageIndexCount; ++i) {
    QAction* a = c_.ViewPageItems[i];
    if (!a) continue;
    a->setEnabled(!running);
    // A click on a checkable item flips its mark, even when the page change is then refused, so
    // the marks are set from the pressed button at each opening. During a run no page is marked.
    a->setChecked(!running && i == pressed);
  }
  Enable(c_.VertItem, SlotBound(SlotVertical));
  Enable(c_.TileItem, SlotBound(SlotTile));
  Enable(c_.CascadeItem, SlotBound(SlotCascade));
}

void TPageCommands::VertItemClick() {
  CallSlot(SlotVertical, c_.VertItem);
  // Enabled again when the View menu next opens.
  Enable(c_.VertItem, false);
}

void TPageCommands::TileItemClick() { CallSlot(SlotTile, c_.TileItem); }

void TPageCommands::CascadeItemClick() { CallSlot(SlotCascade, c_.CascadeItem); }

void TPageCommands::FileMenuClick() {
  // The slots stay bound during a run, so the items are turned off here without asking them.
  if (MeasurementRunning(measurement_)) {
    for (QAction* a : {c_.NewItem, c_.OpenItem, c_.OpenUrgItem, c_.SaveItem, c_.SaveAsItem, c_.ExportItem,
                       c_.PrintItem, c_.PreviewItem})
      Enable(a, false);
    return;
  }
  Enable(c_.NewItem, true);
  EnableFileItems();
}

void TPageCommands::EnableFileItems() {
  Enable(c_.SaveItem, SlotBound(SlotSave));
  Enable(c_.SaveAsItem, SlotBound(SlotSaveAs));
  Enable(c_.OpenItem, SlotBound(SlotOpen));
  // Follows the Open slot only for its enabled state; the click itself goes to OpenEmergencyFile
  // in the services.
  Enable(c_.OpenUrgItem, SlotBound(SlotOpen));
  Enable(c_.ExportItem, SlotBound(SlotExport));
  Enable(c_.PrintItem, SlotBound(SlotPrint));
  Enable(c_.PreviewItem, SlotBound(SlotPreview));
}

// Tests the run and the slot again, because the menu items are brought up to date only at certain
// moments and may show an older state.
void TPageCommands::GenericCommand(int slot, QObject* sender) {
  if (RefusedForRun("command") || !SlotBound(slot)) return;
  CallSlot(slot, sender);
}

void TPageCommands::OpenItemClick() { GenericCommand(SlotOpen, sender()); }
void TPageCommands::SaveAsItemClick() { GenericCommand(SlotSaveAs, sender()); }
void TPageCommands::ExportItemClick() { GenericCommand(SlotExport, sender()); }
void TPageCommands::PrintItemClick() { GenericCommand(SlotPrint, sender()); }
void TPageCommands::PreviewItemClick() { GenericCommand(SlotPreview, sender()); }

void TPageCommands::SaveItemClick() {
  if (RefusedForRun("save") || !SlotBound(SlotSave)) return;
  // The same Save slot stores a curve on the standards page and measured data on the sample page,
  // so the page shown decides which test below applies.
  const bool onStandards = ShownPageIndex() == PageStandards;
  // Data read from a data file are saved again only as a curve file.
  if (method_.SystemParams.DataFileOpen && !onStandards) {
    ShowInfo(QString::fromUtf8(kOpenedFileSaveText));
    return;
  }
  if (onStandards) {
    const SAMPLE_PARAMS* last = measurement_.StdList.GetLast();
    // Having no last standard counts like an unmeasured one. Only the last entry is looked at, not
    // those before it.
    if (!last || !last->Measured) {
      ShowInfo(QString::fromUtf8(kLastStandardUnmeasuredText));
      return;
    }
  }
  CallSlot(SlotSave, sender());
}

void TPageCommands::OpenUrgItemClick() {
  // Reading a file empties the lists the run measures.
  if (RefusedForRun("open")) return;
  if (services_.OpenEmergencyFile) services_.OpenEmergencyFile();
}

void TPageCommands::NewItemClick() {
  if (RefusedForRun("new measurement")) return;
  // Any answer but IDOK leaves the measurement as it is.
  if (ShowMessageByCode(kMsgNewMeasurement) != IDOK) return;
  // Without a registered service the measurement counts as renewed. A false result keeps the setup
  // boxes locked, since the old measurement is still there.
  const bool renewed = services_.NewMeasurement ? services_.NewMeasurement() : true;
  if (renewed) LockSetupControls(false);
}

void TPageCommands::MeasureMenuClick() {
  if (MeasurementRunning(measurement_)) {
    // StopItem is not in this list and keeps the state it had, so the menu can still end the run.
    for (QAction* a : {c_.StartItem, c_.mmStdBlankItem, c_.mmStdItem, c_.mmUnkBlankItem, c_.mmUnkItem, c_.RealTimeItem})
      Enable(a, false);
    return;
  }
  EnableMeasureItems();
}

void TPageCommands::EnableMeasureItems() {
  Enable(c_.StartItem, SlotBound(SlotStart));
  Enable(c_.mmStdBlankItem, SlotBound(SlotStdBlank));
  Enable(c_.mmStdItem, SlotBound(SlotStd));
  Enable(c_.mmUnkBlankItem, SlotBound(SlotUnkBlank));
  Enable(c_.mmUnkItem, SlotBound(SlotUnk));
  Enable(c_.StopItem, SlotBound(SlotStop));
  Enable(c_.RealTimeItem, SlotBound(SlotRealTime));
}

void TPageCommands::RealTimeItemClick() {
  if (MeasurementRunning(measurement_)) return;
  if (measurement_.LampChannelMask == 0) {
    ShowInfo(QString::fromUtf8(_SetOneLampStr));
    return;
  }
  // The order matters: RefusedOffline shows a message of its own, so it is asked last, when the
  // right and the slot are there.
  if (!CheckPermission(session_, kRightRealTime) || !SlotBound(SlotRealTime) || RefusedOffline()) return;
  CallSlot(SlotRealTime, c_.RealTimeItem);
}

// Has no test for a running measurement, and LockForRun leaves its item alone, so the settings can
// be opened during a run.
void TPageCommands::RealTimeSetItemClick() {
  if (services_.ShowRealTimeSettings) services_.ShowRealTimeSettings();
}

namespace {
// Without the service the Fire item stands in: while it is enabled the atomizer counts as not
// ignited. With neither the answer is true, so the user is asked rather than the run started
// unasked.
bool AtomizerNotIgnited(const PageServices& services, const PageCommandControls& c) {
  if (services.AtomizerNotIgnited) return services.AtomizerNotIgnited();
  return c.FireItem ? c.FireItem->isEnabled() : true;
}
}  // namespace

void TPageCommands::StartItemClick() {
  // The space bar reaches Start even when the menu was not opened since the
  // run began: a running measurement is never started again.
  if (MeasurementRunning(measurement_)) return;
  // An opened data file is measured no further, whatever its lamps.
  if (method_.SystemParams.DataFileOpen) {
    // Set even though nothing starts: the flag follows the button last used, here 0 and in
    // AutoStartBtnClick 1.
    method_.MeasureParams.IsAutoRepeat = 0;
    ShowInfo(TSampleForm::OpenedFileText());
    return;
  }
  if (measurement_.LampChannelMask == 0) {
    ShowError(QString::fromUtf8(_SetOneLampStr));
    return;
  }
  // Both starts call the same slot, so the flag must be set before the call.
  method_.MeasureParams.IsAutoRepeat = 0;
  // The first refusal ends the row, so the user sees one message and not three.
  if (RefusedOffline() || RefusedForChannels() || RefusedForMethod()) return;
  // The question appears only when the atomizer is not ignited, and only IDNO stops the start.
  if (AtomizerNotIgnited(services_, c_) && ShowMessageByCode(kMsgNotIgnited) == IDNO) return;
  if (!SlotBound(SlotStart)) return;
  // Logged as it begins: the run goes on inside the call, and a Stop
  // during it is logged there.
  AddOperationLog(QString::fromUtf8(_MeasureStr));
  // The button is passed as sender even when the menu item or the space bar started the run.
  CallSlot(SlotStart, c_.StartBtn);
}

// Like the two tests after it, shows its own message and gives true when the start must not go on.
bool TPageCommands::RefusedOffline() {
  if (instrument_.Connected()) return false;
  ShowInfo(QString::fromUtf8(kOfflineText));
  return true;
}

bool TPageCommands::RefusedForChannels() {
  // The lamps answer on other channels than the kept rows were measured
  // on: nothing more is measured into those rows.
  if (!instrument_.ReportedChannelsHeldBack()) return false;
  ShowInfo(QString::fromUtf8(kOtherChannelsText));
  return true;
}

bool TPageCommands::RefusedForMethod() {
  // A connect kept the measured rows and the instrument has not taken
  // their method again: it would measure without its settings.
  if (!instrument_.RunMethodUnconfirmed()) return false;
  ShowInfo(QString::fromUtf8(kMethodUnconfirmedText));
  return true;
}

// Runs through the same tests as StartItemClick, then asks once more when the sample list is empty
// and locks the setup boxes before it starts.
void TPageCommands::AutoStartBtnClick() {
  if (MeasurementRunning(measurement_)) return;
  if (method_.SystemParams.DataFileOpen) {
    method_.MeasureParams.IsAutoRepeat = 1;
    ShowInfo(TSampleForm::OpenedFileText());
    return;
  }
  if (measurement_.LampChannelMask == 0) {
    ShowInfo(QString::fromUtf8(_SetOneLampStr));
    return;
  }
  method_.MeasureParams.IsAutoRepeat = 1;
  if (RefusedOffline() || RefusedForChannels() || RefusedForMethod()) return;
  if (AtomizerNotIgnited(services_, c_) && ShowMessageByCode(kMsgNotIgnited) == IDNO) return;
  // Asked only for an empty list; as above, only IDNO stops the start.
  if (measurement_.UnkList.Count() == 0 && ShowMessageByCode(kMsgPutSampleIn) == IDNO) return;
  if (SlotBound(SlotStart)) {
    // Locked before the call, because the run goes on inside it. The boxes are not released when
    // the call returns but in NewItemClick.
    LockSetupControls(true);
    AddOperationLog(QString::fromUtf8(_AutoMeasureStr));
    CallSlot(SlotStart, c_.AutoStartBtn);
  }
}

// The cursor, the button and the log entry are seen to even when no Stop slot is bound. Override
// cursors are stacked and each restore removes one, so the loop runs until none is left.
void TPageCommands::StopItemClick() {
  // Never blocked: Stop is how a running measurement ends.
  CallSlot(SlotStop, c_.StopBtn);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  Enable(c_.StopBtn, true);
  AddOperationLog(QString::fromUtf8(_StopStr));
}
