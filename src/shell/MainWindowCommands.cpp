/*
 * Adds the instrument, service and exit items to the main window's menus and connects them,
 * together with the tool bar's switches, to the objects that carry them out. The constructor finds
 * or creates the items, fills the controls record, makes the two hosts, then the two command
 * objects that are given pointers to them, and binds the actions last. A click runs through a
 * lambda into the instrument or service commands, which reach the window, its pages and its
 * dialogs through the hosts. A switch that is still null when the constructor runs stays unbound.
 */
#include "shell/MainWindowCommands.h"
#include "shell/NamedActions.h"

#include <QAction>
#include <QShortcut>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "link/ConnectHost.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "shell/TSetPortForm.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "service/TAddLogForm.h"
#include "service/TChangeBriForm.h"
#include "service/TLogForm.h"
#include "service/TSampleDebug.h"
#include "service/TSelfForm.h"
#include "service/TTestForm.h"
#include "speciation/TSaParamForm.h"
#include "setup/TSetupForm.h"
#include "setup/TSpinEdit.h"
#include "shell/DataFileCommands.h"
#include "shell/InstrumentSwitches.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"
#include "widgets/ChartLibrary.h"
#include "widgets/ModalDialogs.h"
#include "shell/StartupConnection.h"

namespace {

// Answers the instrument commands out of the window, its pages and the instrument. The window and
// pages are borrowed and must outlive it; a missing page or connection host turns the call that
// needs it into nothing.
class TMainInstrumentHost : public IInstrumentHost {
 public:
  TMainInstrumentHost(TMainForm& window, MainPages& pages)
      : window_(window), pages_(pages), instrument_(window.GetInstrument()) {}
  void NewMeasurement() override {
    if (IConnectHost* host = instrument_.ConnectHost()) host->NewMeasurement();
  }
  void SetElementBarsInUse() override {
    if (pages_.SetupForm) pages_.SetupForm->InstrumentSettingsTab().SetElementBarsInUse();
  }
  // Page, frame and grid may each be missing, so they are tested from the outside in. The update
  // goes to the viewport, since that is where a scrolling view paints its cells; it only schedules
  // a paint, so several calls in a row can end in one repaint.
  void RepaintResultGrid() override {
    TSampleForm* const page = pages_.SampleForm.Built();
    if (page && page->SampleFrame() && page->SampleFrame()->Grid) page->SampleFrame()->Grid->viewport()->update();
  }
  // The leading :: is needed in these three calls: without it the name would find the member
  // itself, which hides the free function.
  void ResetSamplerNeedle() override { ::ResetSamplerNeedle(instrument_, window_.GetMethod()); }
  void RefreshLiquidLevels() override { ::RefreshLiquidLevels(instrument_); }
  int DetectChannelMode(const ExchangeStop* stop) override {
    return ::DetectChannelMode(instrument_, window_.GetMethod(), stop);
  }
  void ShowBrightnessDialog() override {
    // The dialog gets the text the setup page shows at this moment, or an empty one without that
    // page.
    const QString text = pages_.SetupForm ? pages_.SetupForm->InstrumentSettingsTab().BrightnessText() : QString();
    TChangeBriForm form(window_.GetInstrument(), window_.GetMethod(), &window_, text);
    // A cancelled dialog leaves the setup page as it is. After an accepted one the value is read
    // back from the method, not from the dialog.
    if (ShowModal(form) != QDialog::Accepted || !pages_.SetupForm) return;
    // The setup page shows the brightness now in force.
    pages_.SetupForm->InstrumentSettingsTab().ShowBrightness(window_.GetMethod().FilamentBrightness);
  }

 private:
  TMainForm& window_;
  MainPages& pages_;
  ::Instrument& instrument_;
};

// Answers the service commands with modal dialogs over the main window, the saving of results and
// the window's timer. What the interface calls the test timer is the tick timer handed in here; it
// is used without a null test, so the caller must supply one.
class TMainServiceHost : public IServiceHost {
 public:
  TMainServiceHost(TMainForm& window, MainPages& pages, QTimer* tick) : window_(window), pages_(pages), tick_(tick) {}
  QWidget* DialogOwner() override { return &window_; }
  void StopTestTimer() override { tick_->stop(); }
  // Without an argument start() keeps the interval the timer already has, and a full interval
  // passes before the next tick.
  void StartTestTimer() override { tick_->start(); }
  // True means that no unsaved results are left: nothing was measured, the file is already saved,
  // or saving it now succeeded. False comes only from a save that did not succeed.
  bool SaveResults() override {
    // Nothing measured is nothing to save (no empty data file).
    if (!window_.GetMeasurement().HoldsResults()) return true;
    DataFileCommands& data = window_.SampleFileCommands();
    // The save runs only if Saved() is false, so an already saved file is not written twice.
    return data.File().Saved() || data.SaveDataFile();
  }
  void DropResults() override { window_.DropResults(); }
  bool ShowPortDialog(const std::function<void()>& beforeConnect) override {
    // A stack object with a parent is in order here: it is destroyed on return and takes itself
    // off the window's list of children, so the window does not delete it again. The other dialogs
    // below rely on the same.
    TSetPortForm form(window_.GetInstrument(), window_.GetMethod(), window_.GetMeasurement(), &window_);
    // Must be set before the dialog is shown, because ShowModal returns only after the user has
    // finished with it.
    form.BeforeConnect = beforeConnect;
    return ShowModal(form) == QDialog::Accepted;
  }
  // The start-up connection is looked up among the window's children at each call, so one made
  // after this host is found too; until there is one, the call does nothing.
  void ConnectAndConfigure(bool showConnectDialog) override {
    if (auto* startup = window_.findChild<TStartupConnection*>()) startup->ConnectAndConfigure(showConnectDialog);
  }
  // The same initialisation dialog that the connection runs.
  void ShowInitDialog() override {
    auto* startup = window_.findChild<TStartupConnection*>();
    // The hook may be unset even when the connection exists, so both are tested before the call.
    if (startup && startup->Hooks().RunInitDialog) startup->Hooks().RunInitDialog();
  }
  void MarkAllSetupGroupsChanged() override {
    if (pages_.SetupForm) pages_.SetupForm->MarkAllChanged();
  }
  void ShowTestMode() override {
    if (pages_.TestForm) pages_.TestForm->ShowTopmost();
  }
  // The self-diagnosis wizard, shown modally and freed.  Its charts need the
  // chart library: without it the wizard is not opened and the box says why.
  void ShowSelfCheck() override {
    QString why;
    if (!ChartLibrary::Load(&why)) {
      ShowError(QStringLiteral("The self-diagnosis cannot be opened: ") + why);
      return;
    }
    TSelfForm form(window_.GetInstrument(), window_.GetMethod(), window_.GetMeasurement(), &window_);
    ShowModal(form);
  }
  void ShowLogViewer() override {
    TLogForm form(&window_);
    ShowModal(form);
  }
  void ShowAddLog() override {
    TAddLogForm form(&window_);
    ShowModal(form);
  }
  void ShowSamplerDebug() override {
    TSampleDebug form(window_.GetInstrument(), window_.GetSession(), &window_);
    ShowModal(form);
  }
  void ShowSpeciationSettings() override {
    if (pages_.SaParamForm) pages_.SaParamForm->ShowSettings();
  }

 private:
  TMainForm& window_;
  MainPages& pages_;
  QTimer* tick_;
};

}  // namespace

// The window is the Qt parent and so deletes this object, which makes the window reference good
// for its whole life.
MainWindowCommands::MainWindowCommands(TMainForm& window, const InstrumentSwitches& switches, MainPages& pages,
                                       QTimer* tick)
    : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("MainWindowCommands"));

  // The items of these commands, added where the menus do not have them.
  QMenu* const fileMenu = window.Menu(TMainForm::MainMenu::File);
  QMenu* const measureMenu = window.Menu(TMainForm::MainMenu::Measure);
  QMenu* const systemMenu = window.Menu(TMainForm::MainMenu::System);
  QMenu* const helpMenu = window.Menu(TMainForm::MainMenu::Help);
  const NamedActions items(window);
  QAction* exitItem = AddItem(items, fileMenu, "ExitItem", QStringLiteral("Exit(&X)"));
  // Set outside AddItem, so an exit item the menus already had gets the shortcut as well.
  exitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  QAction* printerItem = AddItem(items, fileMenu, "PrinterSetupItem", QStringLiteral("Printer setting(&T)..."));

  QAction* pumpEmpty = AddItem(items, measureMenu, "PumpEmptyItem", QStringLiteral("Pump Empty(&E)"));
  QAction* pumpRun = AddItem(items, measureMenu, "PumpRunItem", QStringLiteral("Pump Run(&R)"));
  QAction* pumpStop = AddItem(items, measureMenu, "PumpStopItem", QStringLiteral("Pump Stop(&O)"));
  // Hidden, yet bound below like the other items, so showing one is enough to put it to use.
  for (QAction* a : {pumpEmpty, pumpRun, pumpStop}) a->setVisible(false);
  QAction* tubeWash = AddItem(items, measureMenu, "OpenCleanItem", QStringLiteral("Tube wash(&O)"));
  QAction* gasPurge = AddItem(items, measureMenu, "FlowExhaustItem", QStringLiteral("Gas purge(&F)"));
  QAction* cleanBeforeExit = AddItem(items, measureMenu, "PowerOffCleanItem", QStringLiteral("Clean before exit(&C)"));
  cleanBeforeExit->setVisible(false);
  QAction* testMode = AddItem(items, measureMenu, "menuTestMode", QStringLiteral("道间干扰测试模式(&D)"));
  testMode->setVisible(false);
  // The item stays hidden, and a hidden action's shortcut is off: F5
  // belongs to the window.
  auto* testModeKey = new QShortcut(QKeySequence(Qt::Key_F5), &window);
  testModeKey->setObjectName(QStringLiteral("TestModeShortcut"));
  // The key triggers the item instead of calling the command directly, so both take the one path
  // bound to the item below.
  connect(testModeKey, &QShortcut::activated, testMode, &QAction::trigger);

  QAction* fireItem = AddItem(items, systemMenu, "FireItem", QStringLiteral("Ignite(&I)"));
  QAction* offFireItem = AddItem(items, systemMenu, "OffFireItem", QStringLiteral("Fire Off(&O)"));
  offFireItem->setEnabled(false);
  // A submenu that is already there is used again instead of being added twice; the object name
  // given to a new one is what this search goes by.
  QMenu* optical = systemMenu->findChild<QMenu*>(QStringLiteral("OpticalPathMenu"));
  if (!optical) {
    optical = systemMenu->addMenu(QStringLiteral("Optical path conversion (&T)..."));
    optical->setObjectName(QStringLiteral("OpticalPathMenu"));
  }
  QAction* referenceBeam = AddItem(items, optical, "N14", QStringLiteral("Reference Beam(&R)"));
  QAction* sampleBeam = AddItem(items, optical, "N15", QStringLiteral("Sample Beam(&M)"));
  QAction* replaceLiquid = AddItem(items, systemMenu, "ReplaceLiqItem", QStringLiteral("Replace liquid (&L)"));
  QAction* valveControl = AddItem(items, systemMenu, "ValveControlItem", QStringLiteral("Valve Control(&L)"));
  valveControl->setVisible(false);
  QAction* commSetup = AddItem(items, systemMenu, "CommSetupItem", QStringLiteral("Set communication port(&C)..."));
  QAction* manage = AddItem(items, systemMenu, "ManageItem", QStringLiteral("Administrate(&M)..."));
  QAction* ascInit = AddItem(items, systemMenu, "ASCInitItem1", QStringLiteral("Initialize(&L)..."));
  QAction* viewLog = AddItem(items, systemMenu, "ViewlogItem", QStringLiteral("View Log(&V)..."));
  QAction* addLog = AddItem(items, systemMenu, "AddlogItem", QStringLiteral("Add Log(&A)..."));
  QAction* samplerDebug = AddItem(items, systemMenu, "ASCDebug", QStringLiteral("Sampler settings (&P)..."));
  QAction* saMethod = AddItem(items, systemMenu, "SaMethodItem", QStringLiteral("Method Setting(&N)"));
  saMethod->setShortcut(QKeySequence(Qt::Key_F10));
  QAction* saSample = AddItem(items, systemMenu, "SaSampleItem", QStringLiteral("Samples Setting(&L)"));
  saSample->setShortcut(QKeySequence(Qt::Key_F11));
  saMethod->setVisible(false);
  saSample->setVisible(false);
  QAction* about = AddItem(items, helpMenu, "AboutItem", QStringLiteral("About(&A)..."));

  InstrumentControls controls;
  // Copies the whole switches part in one assignment, so a switch added to that record comes along
  // by itself. The pointers are copied as they are now: a switch filled in later would not reach
  // the commands. The record's remaining fields follow one by one.
  static_cast<InstrumentSwitches&>(controls) = switches;
  controls.Owner = &window;
  controls.FireItem = fireItem;
  controls.OffFireItem = offFireItem;
  controls.PumpRunItem = pumpRun;
  // The hosts are made first and kept in members, because the command objects receive only plain
  // pointers to them.
  instrumentHost_ = std::make_unique<TMainInstrumentHost>(window, pages);
  serviceHost_ = std::make_unique<TMainServiceHost>(window, pages, tick);
  instrument_ = std::make_unique<InstrumentCommands>(window.GetInstrument(), window.GetMethod(),
                                                     window.GetMeasurement(), window.GetSession(), controls, instrumentHost_.get());
  service_ = std::make_unique<ServiceCommands>(window.GetInstrument(), window.GetMethod(), window.GetMeasurement(),
                                               window.GetSession(), serviceHost_.get());

  // The handlers capture these plain pointers, so instrument_ and service_ must not be replaced
  // once the actions are bound.
  InstrumentCommands* ic = instrument_.get();
  ServiceCommands* sc = service_.get();
  // Skips a null action, which lets the calls below pass on switches and looked-up menu items
  // untested. With this object as context, the connections end when it is destroyed.
  auto bind = [this](QAction* a, auto handler) {
    if (a) connect(a, &QAction::triggered, this, handler);
  };
  // The Ignite button and the Ignite item make the same call and so behave alike; the two
  // communication port actions below share a handler in the same way.
  bind(switches.FireBtn, [ic] { ic->FireItemClick(); });
  bind(fireItem, [ic] { ic->FireItemClick(); });
  bind(offFireItem, [ic] { ic->OffFireItemClick(); });
  bind(switches.HeatBtn, [ic] { ic->HeatBtnClick(); });
  bind(switches.CoolingToolButton, [ic] { ic->CoolingToolButtonClick(); });
  bind(switches.StirToolButton, [ic] { ic->StirToolButtonClick(); });
  bind(switches.LightenBtn, [ic] { ic->LightenBtnClick(); });
  bind(switches.TurnLampBtn, [ic] { ic->TurnLampBtnClick(); });
  bind(switches.BeamBtn, [ic] { ic->BeamBtnClick(); });
  bind(switches.ReCalBtn, [ic] { ic->ReCalBtnClick(); });
  bind(referenceBeam, [ic] { ic->N14Click(); });
  bind(sampleBeam, [ic] { ic->N15Click(); });
  bind(pumpEmpty, [ic] { ic->PumpEmptyItemClick(); });
  bind(pumpRun, [ic] { ic->PumpRunItemClick(); });
  bind(pumpStop, [ic] { ic->PumpStopItemClick(); });
  bind(tubeWash, [ic] { ic->OpenCleanItemClick(); });
  bind(gasPurge, [ic] { ic->FlowExhaustItemClick(); });
  bind(switches.WashBtn, [ic] { ic->WashBtnClick(); });
  bind(cleanBeforeExit, [ic] { ic->PowerOffCleanItemClick(); });
  bind(replaceLiquid, [ic] { ic->ReplaceLiqItemClick(); });
  // This item is not added here but looked up by name, so the name must match the one given to it
  // in the menus; if nothing is found, bind leaves it out.
  bind(window.MenuItem("ChangeBriItem"), [ic] { ic->ChangeBriItemClick(); });
  bind(valveControl, [ic] { ic->ValveControlBtnClick(); });

  bind(about, [sc] { sc->AboutItemClick(); });
  bind(switches.CommBtn, [sc] { sc->CommSetupItemClick(); });
  bind(commSetup, [sc] { sc->CommSetupItemClick(); });
  bind(manage, [sc] { sc->ManageItemClick(); });
  bind(window.MenuItem("RunLumiscribe"), [sc] { sc->RunLumiscribeClick(); });
  bind(printerItem, [sc] { sc->PrinterSetupItemClick(); });
  bind(window.MenuItem("HelpItem"), [sc] { sc->HelpItemClick(); });
  bind(ascInit, [sc] { sc->ASCInitItem1Click(); });
  bind(window.MenuItem("StartSelfCheckingS1"), [sc] { sc->StartSelfCheckingS1Click(); });
  bind(viewLog, [sc] { sc->ViewlogItemClick(); });
  bind(addLog, [sc] { sc->AddlogItemClick(); });
  bind(samplerDebug, [sc] { sc->ASCDebugClick(); });
  bind(testMode, [sc] { sc->menuTestModeClick(); });
  bind(saMethod, [sc] { sc->SaMethodItemClick(); });
  bind(saSample, [sc] { sc->SaSampleItemClick(); });
  // Tied to the menu's opening, not to an item: the handler runs each time just before the Help
  // menu appears.
  if (helpMenu) connect(helpMenu, &QMenu::aboutToShow, this, [sc] { sc->HelpMenuClick(); });
  bind(exitItem, [this] { ExitItemClick(); });
}

// Defined here, where the classes held by the unique pointers are complete, as deleting them
// requires.
MainWindowCommands::~MainWindowCommands() = default;

// Looks for the object name first, so an item the menus already have is returned with its own
// caption and place, and `menu` and `caption` are not used. Only when nothing is found is a new
// item appended, and then `menu` must not be null.
QAction* MainWindowCommands::AddItem(const NamedActions& items, QMenu* menu, const char* name,
                                     const QString& caption) {
  if (QAction* existing = items.Find(QString::fromLatin1(name))) return existing;
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// Searches the window's whole tree of children and returns null when no action has that name.
QAction* MainWindowCommands::Item(const char* name) const {
  return window_.findChild<QAction*>(QString::fromLatin1(name));
}

// Closing sends the window a close event, so its own handling of that event runs first and may
// still refuse.
void MainWindowCommands::ExitItemClick() { window_.close(); }
