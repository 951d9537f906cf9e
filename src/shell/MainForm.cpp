/*
 * Builds the main window, joins its pages, tool bars, file commands and instrument connection, and
 * takes them apart again in a set order. Several pages and side windows are made by builders on
 * first use, so code that merely refreshes asks Built() and passes over those that do not exist
 * yet. Clicks on page buttons and menu items go on to PageCommands, and page changes reach the
 * window through the hosts and PageServices. A close first lets a running instrument operation
 * end, then runs the close sequence with the polling timers stopped.
 */
#include "shell/MainForm.h"

#include <QAction>
#include <utility>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/TMyGuage.h"
#include "foundation/ApplicationTitle.h"
#include "foundation/TreeFiles.h"
#include "foundation/LogCategories.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "platform/LabDatabaseClient.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/TCommThread.h"
#include "measure/NewMeasurement.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "stationwidgets/TScanForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "report/SampleTableExport.h"
#include "report/TKVReportForm.h"
#include "service/TTestForm.h"
#include "setup/TMeterFrameForm_1.h"
#include "setup/TSetupForm.h"
#include "core/Calibration.h"
#include "shell/CloseSequence.h"
#include "shell/MainConnectHost.h"
#include "shell/MainCloseHost.h"
#include "shell/MainMethodHost.h"
#include "shell/MainPageOperations.h"
#include "shell/MainSamplePageHost.h"
#include "shell/MainSpeciationHost.h"
#include "shell/MainStatusBar.h"
#include "shell/MainWindowCommands.h"
#include "shell/MainSetupHost.h"
#include "shell/MainWindowPanels.h"
#include "core/EmergencyFileWriter.h"
#include "shell/FileCommands.h"
#include "shell/MainCurveFileHost.h"
#include "shell/MainDataFileHost.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "widgets/TManualWarnForm.h"
#include "shell/StartupConnection.h"
#include "shell/MainFormTexts.h"
#include "foundation/RunLog.h"
#include "shell/SharedWindowRoutines.h"
#include "shell/ShellImages.h"
#include "shell/TStatusBar.h"
#include "speciation/TSaParamForm.h"

namespace {

constexpr int kChineseLocaleId = 0x0804;
// The module bar's colour while the tool bar is off.
const QColor kSilver(0xC0, 0xC0, 0xC0);
constexpr char kLogDatabaseFile[] = "qelto.mdb";
constexpr char kLogConnectionPrefix[] = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";

// The file part of a name written with either separator.
QString FilePart(const QString& name) {
  // A name without a separator gives -1 from both searches, so the cut starts at 0 and the whole
  // name is returned; data/run1.dat gives run1.dat.
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return name.mid(slash + 1);
}

}  // namespace

// Language and territory must both match, so Chinese set for another territory gives 0 like every
// other locale.
int UserDefaultLocaleId() {
  const QLocale locale;
  if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China)
    return kChineseLocaleId;
  return 0;
}

TMainForm::TMainForm(Instrument& instrument, ::Method& method, Measurement& measurement, Session& session,
                     LabDatabaseClient& labDatabase, const QStringList& settingsNotes, QWidget* owner)
    : QMainWindow(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      labDatabase_(labDatabase) {
  setObjectName(QStringLiteral("MainForm"));
  // The hosts come before the layout and the pages: the status bar dereferences emergencyFile_,
  // and the setup page is given panels_ and setupHost_.
  BuildHosts();
  setWindowTitle(ApplicationTitle());
  BuildLayout();

  RunLog("************************Start**************************");
  // Settings that took their defaults on reading.
  for (const QString& line : settingsNotes) RunLogText(line);

  QWidget* const noPage = BuildPages();
  BuildCommands();
  Guage = AddProgressGauge(StatusBar, this);
  BuildSideWindows();

  RefreshChannelColors(method_, &labels_, &pages_);
  RefreshPlotColors(&pages_);

  StartupHooks startupHooks = DefaultStartupHooks(*this, pages_, InitDialogActive);
  InstallFileCommands(*sampleFile_, *standardsFile_, *emergencyFile_, *pageServices_, startupHooks);
  sampleFile_->UpdateCaption = [this](const QString& name) { UpdateCaption(name); };
  StartupConnection = new TStartupConnection(instrument_, method_, measurement_, session_, *this,
                                             {.TestTimer = TestTimer,
                                              .AutoConnetTimer = AutoConnetTimer,
                                              .StatusBar = StatusBar,
                                              .Labels = labels_,
                                              .Switches = switches_,
                                              .Pages = pages_,
                                              .FirstTick = FirstTick,
                                              .ResultUploadShown = ResultUploadShown},
                                             startupHooks);
  // The timer delivers its ticks through the event loop, and the flag is set before it starts, so
  // even the first tick finds it true.
  FirstTick = true;
  TestTimer->start();

  ShowFirstPage(noPage);
  const QString logDatabase = StationPath(ProgramFolder() + QLatin1String(kLogDatabaseFile));
  // Without the database file the connection text keeps the value it had.
  if (QFile::exists(logDatabase))
    AdoConnectionString = QLatin1String(kLogConnectionPrefix) + QFileInfo(logDatabase).absoluteFilePath();
  ShowStartTexts();

  // With IsPrintOptInfo off the last user is emptied, so a name from an earlier session does not
  // stay.
  method_.SystemParams.LastUser = method_.ReportInfo.IsPrintOptInfo ? session_.CurrentUserInfo.GetName() : QString();
  BuildCloseRule();
}

// The order follows the references between the objects: methodFile_ takes methodHost_, the
// emergency writer takes the file inside sampleFile_, and setupHost_ takes methodFile_ and
// methodHost_. pages_ is still empty here; the data and curve file hosts keep a reference to it
// and look a page up when they are called.
void TMainForm::BuildHosts() {
  pageServices_ = std::make_unique<PageServices>();
  methodHost_ = std::make_unique<TMainMethodHost>(*this);
  methodFile_ = std::make_unique<MethodFile>(method_, measurement_, session_, methodHost_.get());
  dataFileHost_ = std::make_unique<TMainDataFileHost>(*this, pages_);
  curveFileHost_ = std::make_unique<TMainCurveFileHost>(*this, pages_);
  sampleFile_ = std::make_unique<DataFileCommands>(method_, measurement_, session_, dataFileHost_.get());
  standardsFile_ = std::make_unique<CurveFileCommands>(method_, measurement_, session_, curveFileHost_.get());
  emergencyFile_ = std::make_unique<EmergencyFileWriter>(measurement_, sampleFile_->File());
  setupHost_ = std::make_unique<TMainSetupHost>(*methodFile_, *methodHost_, pageServices_.get(), &pages_);
  panels_ = std::make_unique<TMainWindowPanels>(*this, labels_, pages_);
}

// The bar and panel members are set by the Build calls in between, so each call must stay above
// the addWidget that uses its result.
void TMainForm::BuildLayout() {
  auto* central = new QWidget(this);
  auto* columns = new QVBoxLayout(central);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  BuildMenus();
  BuildCoolBar();
  columns->addWidget(CoolBar);
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  BuildModuleBar(central);
  body->addWidget(modules_.Bar);
  MainPanel = new QStackedWidget(central);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  MainPanel->setFrameShape(QFrame::Box);
  // The stretch of 1 gives the page area all spare width; the module bar keeps its own.
  body->addWidget(MainPanel, 1);
  columns->addLayout(body, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildTimers();
}

// Returns the empty placeholder page, which ShowFirstPage later removes and deletes.
QWidget* TMainForm::BuildPages() {
  // The pages, docked into the page area.  The instrument, sample,
  // standards and report pages when first shown or used (a normal start
  // shows only the setup page).
  samplePageHost_ =
      std::make_unique<TMainSamplePageHost>(*this, pages_, labels_, switches_, tools_.StopBtn, StartupConnection);
  // Remembers a fit made while the standards page does not exist. BuildStandardsPage then draws
  // the curves, and ClearStandardsCurves resets the flag.
  connect(&method_, &::Method::CurvesFitted, this, [this] { standardsCurvesFitted_ = true; });
  UpdateStdList(method_, measurement_);
  // Until the first page switch the page area shows an empty page, so that
  // the switch to the setup page runs in full (checks, tool buttons).
  auto* noPage = new QWidget(MainPanel);
  MainPanel->addWidget(noPage);
  pages_.SetupForm =
      new TSetupForm(GetInstrument(), method_, measurement_, session_, *panels_, setupHost_.get(), MainPanel);
  MainPanel->addWidget(pages_.SetupForm);
  // The interference test's window when first asked for.
  pages_.TestForm.SetBuilder([this] {
    // The window gets no parent here, so the destructor of the main window deletes it.
    auto* form = new TTestForm(measurement_);
    // The interference test is over: the setup page's lamp currents again.
    form->OnClosed = [this] {
      // Looked up when the test closes, as the setup page may already be gone by then.
      if (pages_.SetupForm) pages_.SetupForm->InstrumentSettingsTab().ApplyLampCurrents();
    };
    return form;
  });
  // Built() leaves the slots of unbuilt pages null. Each build routine later writes its page into
  // the slot of its page index, so the order here must agree with those index constants.
  pages_.PageList = {pages_.MeterFrameForm_1, pages_.SetupForm, pages_.SampleForm.Built(), pages_.StdForm.Built(),
                     pages_.KVReportForm.Built()};
  pages_.SampleForm.SetBuilder([this] { return BuildSamplePage(); });
  pages_.StdForm.SetBuilder([this] { return BuildStandardsPage(); });
  pages_.KVReportForm.SetBuilder([this] { return BuildReportPage(); });
  return noPage;
}

void TMainForm::BuildCommands() {
  // The instrument, service and exit commands of the tool bar and menus
  // (before the page commands, which read the ignite item's state).
  new MainWindowCommands(*this, switches_, pages_, TestTimer);
  PageCommandControls pageControls = PageCommandControls::FromWindow(this, pages_.PageList, MainPanel);
  pageControls.SetupPage = pages_.SetupForm;
  // Makes a page when it is first needed. The sample, standards and report pages come from the
  // builders set in BuildPages; the instrument page is made right here and put into its slot, and
  // later calls return the same one.
  pageControls.BuildPage = [this](int index) -> QWidget* {
    if (index == PageReport) return pages_.KVReportForm.Get();
    if (index == PageSample) return pages_.SampleForm.Get();
    if (index == PageStandards) return pages_.StdForm.Get();
    if (index != PageInstrument || pages_.MeterFrameForm_1) return pages_.MeterFrameForm_1;
    pages_.MeterFrameForm_1 = new TMeterFrameForm_1(GetInstrument(), method_, MainPanel);
    MainPanel->addWidget(pages_.MeterFrameForm_1);
    pages_.PageList[PageInstrument] = pages_.MeterFrameForm_1;
    return pages_.MeterFrameForm_1;
  };
  PageCommands = new TPageCommands(instrument_, method_, measurement_, session_, *pageServices_,
                                   std::move(pageControls), this);
  InstallSamplePageServices();
}

void TMainForm::BuildSideWindows() {
  // The bar-code and speciation settings windows when first asked for.
  pages_.ScanForm.SetBuilder([this] { return new TScanForm(measurement_, labDatabase_, this); });
  // The window is fetched when the setup page asks, so installing this hook does not build it.
  pages_.SetupForm->SetScanWindow([this]() -> TScanForm* { return pages_.ScanForm; });
  speciationHost_ = std::make_unique<TMainSpeciationHost>(*this, pages_, rows_.BPumpPressurePanel);
  pages_.SaParamForm.SetBuilder([this] {
    return new TSaParamForm(GetInstrument(), method_, measurement_, *panels_, *speciationHost_, this);
  });
}

void TMainForm::ShowFirstPage(QWidget* noPage) {
  BusyIcon = QIcon();
  menus_.InstItem->setVisible(false);

  // In debug mode the tool bar and the module bar are switched off as a whole and the frame
  // counter starts, whose rate then takes the place of the user name in the status bar.
  if (session_.IsDebugMode()) {
    tools_.Bar->setEnabled(false);
    modules_.Bar->setEnabled(false);
    menus_.StartSelfCheckingS1->setVisible(true);
    StartPacketRateCount();
  }

  // The button is checked first because SwitchPage is given no page number.
  modules_.SetupBtn->setChecked(true);
  SwitchPage();
  // removeWidget takes the placeholder out of the stack without deleting it, so it is deleted
  // separately. This has to follow the switch, which needs another page to leave.
  MainPanel->removeWidget(noPage);
  delete noPage;
}

void TMainForm::ShowStartTexts() {
  menus_.ChangeBriItem->setVisible(session_.IsDebugMode());
  menus_.StartSelfCheckingS1->setVisible(true);
  LimitMenusToLocale(menus_, UserDefaultLocaleId() == kChineseLocaleId);

  switches_.HeatBtn->setText(QString::fromUtf8(_HeatOnStr));
  switches_.TurnLampBtn->setText(QString::fromUtf8(_LampOffStr));
  switches_.CoolingToolButton->setText(QString::fromUtf8(_OpenRefriStr));
  switches_.StirToolButton->setText(QString::fromUtf8(_OpenMixingStr));
  labels_.WarnPanel->setText(QString::fromUtf8(_LevelStr));
  labels_.FluxPanel->setText(QString::fromUtf8(_GasFlowStr));
  // The dashes stand in until a temperature is shown.
  labels_.AtomTemDataPanel->setText(FormatResourceText(_AtomTemp, {QStringLiteral("--")}));
}

// Must run after the start-up connection is made. The close host copies the pointer, so built
// earlier it would hold null and its StopKeepAlive and QuietKeepAlive would do nothing.
void TMainForm::BuildCloseRule() {
  closeHost_ = std::make_unique<TMainCloseHost>(*this, TestTimer, StartupConnection);
  closeSequence_ = std::make_unique<CloseSequence>(instrument_, measurement_, session_, closeHost_.get());
  connectHost_ = std::make_unique<TMainConnectHost>(*this, pages_, switches_, labels_.Panel2, tools_.StopBtn);
  // The instrument is not owned by this window, so the destructor takes the host away again.
  instrument_.SetConnectHost(connectHost_.get());
}

TMainForm::~TMainForm() {
  RemoveWindowPageOperations(*pageServices_);
  // The page commands go first: they call the pages' routines, which go
  // with this window's members.
  delete std::exchange(PageCommands, nullptr);
  // The handler uses the file commands and the emergency writer. It is cut off before the lists
  // and pages are taken down, so changes made during that no longer reach them.
  disconnect(&measurement_, &Measurement::ResultsChanged, this, nullptr);
  RemoveFileCommands(*pageServices_);
  // The thread's poll runs connect routines, so it is stopped before the connect host is taken
  // away and before the pages go.
  if (StartupConnection) StartupConnection->StopKeepAlive();
  // Clears the host only while it is still this window's, so one installed by somebody else stays
  // in place.
  if (instrument_.ConnectHost() == connectHost_.get()) instrument_.SetConnectHost(nullptr);
  delete std::exchange(pages_.MeterFrameForm_1, nullptr);
  // The builders are emptied first; otherwise a request for a page during the teardown could build
  // a new one.
  pages_.StdForm.SetBuilder({});
  pages_.SampleForm.SetBuilder({});
  delete pages_.StdForm.Built();
  pages_.StdForm = nullptr;
  if (TSampleForm* const page = pages_.SampleForm.Built()) {
    // The holder is cleared before the delete, so code that runs while the page goes finds no
    // sample page.
    pages_.SampleForm = nullptr;
    delete page;
  } else {
    // As the page does when it goes.
    measurement_.ClearSampleLists();
  }
  // exchange sets the pointer to null before the page is deleted, so the null checks on SetupForm
  // elsewhere already hold during its destruction.
  delete std::exchange(pages_.SetupForm, nullptr);
  pages_.TestForm.SetBuilder({});
  // Should its OnClosed run now, it finds SetupForm null and does nothing.
  delete pages_.TestForm.Built();
  pages_.TestForm = nullptr;
  pages_.KVReportForm.SetBuilder({});
  TKVReportForm* const report = pages_.KVReportForm.Built();
  pages_.KVReportForm = nullptr;
  delete report;
  pages_.PageList.clear();
  // Cleared before the gauge is deleted, so that a late resize calls no handler.
  StatusBar->OnResized = nullptr;
  delete Guage;
  Guage = nullptr;
  pages_.ScanForm.SetBuilder({});
  pages_.SaParamForm.SetBuilder({});
  TScanForm* const scanWindow = pages_.ScanForm.Built();
  pages_.ScanForm = nullptr;
  delete scanWindow;
  TSaParamForm* const speciationWindow = pages_.SaParamForm.Built();
  pages_.SaParamForm = nullptr;
  delete speciationWindow;
}

// ---- Building ----------------------------------------------------------------

void TMainForm::InstallSamplePageServices() {
  PageServices& services = *pageServices_;
  // The pages start a new measurement through this service, so they get the same question about
  // unsaved results as the window's own command.
  services.NewMeasurement = [this] { return NewMeasurement(); };
  services.StandardsTouched = [this] { return measurement_.Run.StandardsDone != 0; };

  // Results changed (readings, rows, fits, dilutions): the data file counts
  // as unsaved again and the emergency copy is written once the event loop
  // turns.
  connect(&measurement_, &Measurement::ResultsChanged, this, [this] {
    SampleFileCommands().ResultsChanged();
    SampleEmergencyFile().Schedule();
  });
  InstallWindowPageOperations(services, pages_, method_);
}

TSampleForm* TMainForm::BuildSamplePage() {
  auto* page = new TSampleForm(GetInstrument(), method_, measurement_, session_, *panels_, *samplePageHost_, MainPanel);
  MainPanel->addWidget(page);
  // Filled here because PageList was set up before this page existed.
  pages_.PageList[PageSample] = page;
  page->SampleFrame()->OnExportResults = [this] {
    ExportSampleTableCommand(method_, measurement_, session_, *panels_);
  };
  // New measurement, Open and loading a method ask before unsaved results go.
  page->UnsavedResultsGuard = [this] { return ConfirmDropResults(); };
  // The columns, colours and titles the method gave the other pages since
  // the start.
  pages_.SampleForm = page;
  // These routines reach the page through pages_, so SampleForm must be set above. The builder has
  // not returned yet, and without the assignment the new page would miss the method's columns,
  // colours and titles.
  RefreshSampleColumns(method_, &pages_);
  RefreshChannelColors(method_, &labels_, &pages_);
  RefreshAxisTitles(method_, &pages_);
  RefreshPlotColors(&pages_);
  return page;
}

TStdForm* TMainForm::BuildStandardsPage() {
  auto* page = new TStdForm(method_, measurement_, session_, *panels_, MainPanel);
  MainPanel->addWidget(page);
  pages_.PageList[PageStandards] = page;
  // The channels of the method, and the curves when they were fitted since
  // they were last emptied.
  page->ClearCurves();
  page->ShowChannels();
  // Drawn last, since ClearCurves above would wipe the curves again. The page is passed directly
  // because the holder does not have it until this routine returns.
  if (standardsCurvesFitted_) DrawCalibration(method_, measurement_, *page);
  return page;
}

TKVReportForm* TMainForm::BuildReportPage() {
  auto* report = new TKVReportForm(GetInstrument(), method_, measurement_, session_, labDatabase_, *panels_, MainPanel);
  MainPanel->addWidget(report);
  pages_.PageList[PageReport] = report;
  // The printed report shows the standards page's plots and lists.
  report->CurveFrames = [this](int channel) {
    // Looked up for each channel at report time; a missing page or frame gives an empty entry
    // instead of a null access.
    const TStdFrameForm* frame = pages_.StdForm ? pages_.StdForm->Frame(channel) : nullptr;
    return frame ? ReportCurveFrame{frame->Plot, frame->ListView} : ReportCurveFrame{};
  };
  report->UpdateResultColumns();
  report->UploadResultBtn->setVisible(ResultUploadShown);
  return report;
}

bool TMainForm::NewMeasurement() {
  // One way with the sample page built or not: the page, when it is, only
  // empties and arranges its own widgets.
  return StartNewMeasurement(method_, measurement_, *samplePageHost_, [this] { return ConfirmDropResults(); },
                             pages_.SampleForm.Built());
}

// Works like NewMeasurement but passes an empty question, so the results go without asking.
// Callers must have settled that with the user beforehand.
bool TMainForm::DropResults() {
  return StartNewMeasurement(method_, measurement_, *samplePageHost_, {}, pages_.SampleForm.Built());
}

bool TMainForm::ConfirmDropResults() { return SampleFileCommands().ConfirmDropResults(); }

void TMainForm::ClearStandardsCurves() {
  // Reset even when no standards page exists; otherwise a page built later would draw curves that
  // were already cleared.
  standardsCurvesFitted_ = false;
  if (TStdForm* page = pages_.StdForm.Built()) page->ClearCurves();
}

QMenu* TMainForm::Menu(MainMenu which) const {
  switch (which) {
    case MainMenu::File: return menus_.FileMenu;
    case MainMenu::View: return menus_.ViewMenu;
    case MainMenu::Measure: return menus_.MeasureMenu;
    case MainMenu::System: return menus_.SystemMenu;
    case MainMenu::Help: return menus_.HelpMenu;
  }
  return nullptr;
}

// Finds an item by its object name and returns the first match in the order File, View, Measure,
// System, Help, or null. findChildren also searches submenus, so nested items are found.
QAction* TMainForm::MenuItem(const char* name) const {
  for (QMenu* menu : {menus_.FileMenu, menus_.ViewMenu, menus_.MeasureMenu, menus_.SystemMenu, menus_.HelpMenu}) {
    if (!menu) continue;
    const QList<QAction*> items = menu->findChildren<QAction*>(QString::fromLatin1(name));
    // A menu's own title action is skipped, so a menu that shares the name of an item is not
    // returned in its place.
    for (QAction* item : items)
      if (item != menu->menuAction()) return item;
  }
  return nullptr;
}

void TMainForm::EnableMainMenus(bool on) {
  // Switches the menu titles and leaves each item's own enabled flag as it was, so nothing has to
  // be restored afterwards.
  for (QMenu* menu : {menus_.FileMenu, menus_.ViewMenu, menus_.MeasureMenu, menus_.SystemMenu, menus_.HelpMenu})
    if (menu) menu->menuAction()->setEnabled(on);
}

// Locks or frees the window for a run. The buttons listed here follow the argument; BeamBtn and
// LightenBtn are not among them and keep their state. Both directions also clear the busy text.
void TMainForm::EnableToolBar(bool on) {
  QAction* buttons[] = {modules_.InstBtn,
                        modules_.StdBtn,
                        modules_.SampleBtn,
                        modules_.SetupBtn,
                        modules_.ReportBtn,
                        tools_.AutoStartBtn,
                        tools_.StartBtn,
                        switches_.ReCalBtn,
                        switches_.TurnLampBtn,
                        switches_.CommBtn,
                        switches_.FireBtn,
                        switches_.HeatBtn,
                        switches_.CoolingToolButton,
                        switches_.StirToolButton,
                        switches_.WashBtn};
  for (QAction* button : buttons) button->setEnabled(on);
  // The argument is inverted: switching the bar off locks the page commands. The check covers
  // calls made while no PageCommands exists.
  if (PageCommands) PageCommands->LockForRun(!on);
  // Stop stays usable whichever way the rest is switched, so a run can be ended while the other
  // buttons are locked.
  tools_.StopBtn->setEnabled(true);
  SetModuleBarColor(on ? palette().color(QPalette::Button) : kSilver);
  ShowBusy(QString());
}

void TMainForm::BuildMenus() {
  menus_ = BuildMainMenus(menuBar());
  // "OpenMethod" is the setup page's "Loading Method".
  connect(menus_.OpenMethodItem, &QAction::triggered, this, [this] {
    // The menus are built before the setup page, so the page is looked up at the click.
    if (pages_.SetupForm) pages_.SetupForm->LoadMeasureBtnClick(nullptr);
  });
  connect(menus_.SaveMethodItem, &QAction::triggered, this, [this] { methodFile_->SaveMethodClick(); });
  // The five page items share one handler and pass themselves along, which is how InstItemClick
  // tells them apart.
  for (QAction* a : {menus_.InstItem, menus_.ParamItem, menus_.SampleItem, menus_.StdItem, menus_.ReportItem})
    connect(a, &QAction::triggered, this, [this, a] { InstItemClick(a); });
}

void TMainForm::BuildModuleBar(QWidget* place) {
  // The bar is built before PageCommands, so the click handler checks for it; a click before that
  // has no effect.
  modules_ = BuildMainModuleBar(this, place, [this] {
    if (PageCommands) PageCommands->ModuleButtonClick();
  });
  SetModuleBarColor(palette().color(QPalette::Button));
}

void TMainForm::SetModuleBarColor(const QColor& color) {
  moduleBarColor_ = color;
  modules_.Bar->setStyleSheet(ModuleBarStyleSheet(color));
}

void TMainForm::BuildCoolBar() {
  CoolBar = new QWidget(this);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  auto* bands = new QVBoxLayout(CoolBar);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(1);
  // switches_ and labels_ are handed to the builders here, ahead of the commands and hosts that
  // use these buttons and labels.
  tools_ = BuildMainToolBar(CoolBar, switches_);
  bands->addWidget(tools_.Bar);
  rows_ = BuildMainStatusRows(CoolBar, labels_, kLampPanelWidth);
  bands->addWidget(rows_.Panel3);
  bands->addWidget(rows_.Panel1);
}

void TMainForm::BuildStatusBar() {
  StatusBar = BuildMainStatusBar(this);
  StatusBar->OnDrawPanel = [this](QPainter& canvas, int panel, const QRect& rect) {
    StatusBarDrawPanel(canvas, panel, rect);
  };
  setStatusBar(StatusBar);
  // Dereferences emergencyFile_, which BuildHosts must have made by now.
  AddEmergencyCopyMark(StatusBar, *emergencyFile_);
}

void TMainForm::BuildTimers() {
  // Makes a stopped timer that the window owns; the interval is in milliseconds.
  auto timer = [this](const char* name, int interval) {
    auto* t = new QTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    return t;
  };
  // Their handlers belong to the start-up connection and the instrument
  // polling; all four are stopped until then.
  TestTimer = timer("TestTimer", 1000);
  MeasureSpanTimer = timer("MeasureSpanTimer", 1000);
  AutoStartTimer = timer("AutoStartTimer", 100);
  AutoConnetTimer = timer("AutoConnetTimer", 1000);
}

void TMainForm::StartPacketRateCount() {
  // The debug panel shows the frames the receive thread accepted in the
  // last second.
  auto* timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("PacketRateTimer"));
  connect(timer, &QTimer::timeout, this, [this] {
    const uint64_t frames = instrument_.Thread().FramesReceived();
    // Shows the growth since the last tick: 1500 frames and then 1530 give 30. A count lower than
    // the last one gives 0, because the unsigned subtraction would otherwise wrap to a huge
    // number.
    PacketRate = frames >= lastFrameCount_ ? static_cast<int32_t>(frames - lastFrameCount_) : 0;
    lastFrameCount_ = frames;
    StatusBar->update();
  });
  timer->start(1000);
}

// ---- Pages ---------------------------------------------------------------------

int TMainForm::PressedModuleIndex() const {
  // The position in this list is the page index, so Setup pressed gives 1. The order must
  // therefore not change on its own.
  const QAction* buttons[] = {modules_.InstBtn, modules_.SetupBtn, modules_.SampleBtn, modules_.StdBtn, modules_.ReportBtn};
  for (int i = 0; i < PageCount; ++i)
    if (buttons[i]->isChecked()) return i;
  // No module button is pressed.
  return -1;
}

void TMainForm::SwitchPage() {
  // Does nothing before BuildCommands has run and once the destructor has dropped PageCommands;
  // SelectPage and InstItemClick behave the same.
  if (PageCommands) PageCommands->SwitchPage();
}

void TMainForm::SelectPage(int page) {
  if (PageCommands) PageCommands->SelectPage(page);
}

void TMainForm::InstItemClick(QAction* item) {
  if (PageCommands) PageCommands->InstItemClick(item);
}

// ---- Status bar ----------------------------------------------------------------

QString TMainForm::StatePanelText() const {
  // A busy text takes precedence over the connection state; once it is empty the state shows
  // again.
  const QString busy = StatusBar->PanelText(1);
  if (!busy.isEmpty()) return busy;
  const bool online = instrument_.Connected();
  return QString::fromUtf8(online ? _Connect : _Disconnect);
}

QString TMainForm::UserPanelText() const {
  if (session_.IsDebugMode()) return QString::number(PacketRate.load()) + QString::fromUtf8(_Speed);
  return session_.CurrentUserInfo.GetName();
}

// Paints one panel of the status bar. Panel 1 gets the state picture and text, panel 3 the user
// or, in debug mode, the frame rate; other panels get just their background from here.
void TMainForm::StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect) {
  canvas.fillRect(rect, palette().color(QPalette::Window));
  canvas.setPen(palette().color(QPalette::WindowText));
  const int middle = rect.top() + rect.height() / 2;
  if (panel == 1) {
    const QString busy = StatusBar->PanelText(1);
    QString picture;
    if (!busy.isEmpty()) picture = QStringLiteral("BUSY");
    else if (instrument_.Connected()) picture = QStringLiteral("ONLINE");
    else picture = QStringLiteral("OFFLINE");
    // An icon set through ShowBusy replaces all three state pictures, even while no busy text is
    // shown.
    const QPixmap image = !BusyIcon.isNull() ? BusyIcon.pixmap(16, 16) : StatusPicture(picture);
    canvas.drawPixmap(rect.left() + 2, middle - 8, image);
    // The text starts 22 pixels in: a margin of 2, the picture's 16 and a gap of 4.
    canvas.drawText(QRect(rect.left() + 22, rect.top(), rect.width() - 22, rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, StatePanelText());
  } else if (panel == 3) {
    if (session_.IsDebugMode()) {
      canvas.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, UserPanelText());
    } else {
      const QPixmap user = StatusPicture(QStringLiteral("USER"));
      canvas.drawPixmap(rect.left() + 2, middle - user.height() / 2, user);
      // Placed by the picture's real width, which is not fixed here as it is in panel 1.
      const int x = rect.left() + user.width() + 4;
      canvas.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      UserPanelText());
    }
  }
}

void TMainForm::ShowBusy(const QString& text, bool animate, const QIcon& icon) {
  // Without animate the icon stays as it is, so clearing the busy text alone does not remove it.
  // Passing animate with an empty icon brings the state pictures back.
  if (animate) BusyIcon = icon;
  // Shown with the window's next paint: every caller goes on in the event
  // loop (a reply wait, a delay, a collection of live points), and a
  // separate paint of the bar for each text cost more than the texts.
  StatusBar->SetPanelText(1, text);
  // Asks for a repaint so that a new icon shows even when the text has not changed.
  if (animate) StatusBar->update();
}

void TMainForm::ShowStatus(const QString& text) {
  StatusBar->SetPanelText(0, text);
  StatusBar->setToolTip(text);
}

void TMainForm::ShowProgress(int maximum, int position) {
  // The maximum goes first, so that the position is set against the new range.
  Guage->SetMax(maximum);
  Guage->SetPosition(position);
}

void TMainForm::ShowProgressPosition(int position) { Guage->SetPosition(position); }

void TMainForm::UpdateCaption(const QString& fileName) {
  // An empty name restores the bare title; otherwise the folder is left out, so data/run1.dat adds
  // run1.dat.
  if (fileName.isEmpty()) setWindowTitle(ApplicationTitle());
  else setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + FilePart(fileName));
}

// Shows the current method on the pages that exist. Built() keeps this from creating the sample
// and standards pages, which take the method's settings when they are built.
void TMainForm::RefreshPagesFromMethod() {
  if (pages_.SetupForm) {
    pages_.SetupForm->InstrumentSettingsTab().LoadChannelSettings(method_.ChannelParams);
    pages_.SetupForm->InstrumentSettingsTab().LoadGasTemperature(method_.SamplingParams);
    pages_.SetupForm->InstrumentSettingsTab().LoadLampParams(method_.LampParams);
    pages_.SetupForm->MeasureSettingsTab().LoadVolumes(method_.SamplingParams);
    pages_.SetupForm->LoadMeasureOptions(&method_.SystemParams.IntTime);
    pages_.SetupForm->LoadMeasureParams(method_.MeasureParams);
    pages_.SetupForm->LoadConcUnits(method_.StockParams);
  }
  if (TSampleForm* page = pages_.SampleForm.Built()) page->ClearPlots();
  if (TStdForm* page = pages_.StdForm.Built()) page->ShowChannels();
  RefreshSampleColumns(method_, &pages_);
  RefreshStatusPanels();
  RefreshChannelColors(method_, &labels_, &pages_);
  RefreshSetupElements(method_, &pages_);
  RefreshLampCurrents();
  RefreshAxisTitles(method_, &pages_);
  RefreshPlotColors(&pages_);
  // Curves fitted before this refresh no longer belong to the method shown; this also keeps a
  // standards page built later from drawing them.
  ClearStandardsCurves();
  // After the other pages have their channels.
  if (pages_.SetupForm) pages_.SetupForm->ShowChannelControls();
}

void TMainForm::RefreshStatusPanels() {
  rows_.Panel1->show();
  // The instrument's values on the rows come from the connection, which
  // shows only ones read back recently over the link now up.
  if (StartupConnection) StartupConnection->RefreshStatusRows();
  const int config = method_.ChannelParams.ChannelConfig;
  const std::vector<int> channels = ChannelsOfConfig(config);
  // A configuration without channels leaves the lamp titles and widths as they were.
  if (channels.empty()) return;
  TLampPanel* lamps[3] = {&labels_.LampA, &labels_.LampB, &labels_.LampC};
  for (int channel : channels) {
    const int element = method_.ChannelParams.Element[channel];
    // Element 11 is accepted just for channel 0 in configuration 0; elsewhere the limit is 10.
    // Above the limit the panel keeps its old title.
    const int limit = (channel == 0 && config == 0) ? 11 : 10;
    if (element <= limit) lamps[channel]->TitlePanel->setText(ElementSymbolText(element));
  }
  for (int channel = 0; channel < 3; ++channel) {
    const bool inConfig = std::find(channels.begin(), channels.end(), channel) != channels.end();
    // A channel outside the configuration shrinks to one pixel instead of being hidden, so its
    // panel stays in the row.
    lamps[channel]->Panel->setFixedWidth(inConfig ? kLampPanelWidth : 1);
  }
}

void TMainForm::RefreshLampCurrents() {
  const char* formats[3] = {_ACurrent, _BCurrent, _CCurrent};
  QLabel* panels[3] = {labels_.ACurrentPanel, labels_.BCurrentPanel, labels_.CCurrentPanel};
  QString texts[3];
  bool built[3] = {false, false, false};
  for (int channel = 0; channel < 3; ++channel) {
    const int element = method_.ChannelParams.Element[channel];
    // Channel 0 accepts elements up to 11, the others up to 10. Above that no text is built, and
    // the label keeps its old one even when it is shown.
    if (element > (channel == 0 ? 11 : 10)) continue;
    // For element 8 the auxiliary current is shown as 0, whatever value the method holds.
    const QString aux = element == 8 ? QStringLiteral("0") : QString::number(method_.LampParams.AuxCurrent[channel]);
    texts[channel] = FormatResourceText(
        formats[channel], {ElementSymbolText(element), QString::number(method_.LampParams.MainCurrent[channel]), aux});
    built[channel] = true;
  }
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  // Returns before any label changes, so a configuration without channels does not blank the row.
  if (channels.empty()) return;
  for (int channel = 0; channel < 3; ++channel) {
    const bool shown = std::find(channels.begin(), channels.end(), channel) != channels.end();
    panels[channel]->setVisible(shown);
    // Visibility follows the configuration alone; the text is set only if one was built above.
    if (shown && built[channel]) panels[channel]->setText(texts[channel]);
  }
}

// ---- Events --------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  rows_.Panel1->show();
  labels_.Panel2->show();
  // Runs at every show event, so showing the window again puts the pressure back to unknown until
  // the connect host sets a new text.
  labels_.Panel2->setText(QString::fromUtf8(_UnknownPressureStr));
}

QString TMainForm::CloseDeferredText() {
  return QStringLiteral("Closing: the running instrument operation is being stopped; the program then closes.");
}

// A close takes one of three ways. While the close sequence already runs it is refused. While an
// instrument operation runs it is refused for now and repeated when the operation ends. Otherwise
// the close sequence decides, and its refusal puts the polling timers back.
void TMainForm::closeEvent(QCloseEvent* event) {
  LinkOperations& operations = GetInstrument().Operations();
  if (closeSequence_->InProgress()) {
    // The close's questions or the wash before exit (which has its own
    // Stop) run: nothing changes.
    event->ignore();
    return;
  }
  if (operations.Active()) {
    // A long operation holds the link in a wait.  The close asks its
    // questions first (the operation waits meanwhile and goes on untouched
    // after Cancel); once confirmed, the operation is stopped (its wait
    // ends at once, then its safe state) and the close follows its end, so
    // nothing it sends comes after the close sequence.
    event->ignore();
    // The close is already confirmed and waits for the operation to end, so another click must not
    // ask the questions again.
    if (closeDeferred_) return;
    if (!closeSequence_->AskToClose()) return;
    closeDeferred_ = true;
    RunLog("Close confirmed while an instrument operation runs: it is stopped and the close follows its end");
    qCDebug(lcShell) << "close confirmed during an instrument operation: stopping it";
    ShowBusy(CloseDeferredText());
    if (!closeNotice_) {
      // Made once and afterwards hidden, not deleted, so a later deferred close uses the same
      // window.
      closeNotice_ = new TManualWarnForm(this, true);
      closeNotice_->setObjectName(QStringLiteral("CloseNotice"));
    }
    closeNotice_->ShowText(CloseDeferredText());
    operations.StopForClose();
    // The callback can outlive the window; the guarded pointer is then null and the callback
    // returns.
    QPointer<TMainForm> window(this);
    operations.WhenEnded([window] {
      if (!window) return;
      // Cleared before close(), which raises a new close event. With the flag still set, an
      // operation begun meanwhile would make that event return without asking or stopping
      // anything.
      window->closeDeferred_ = false;
      if (window->closeNotice_) window->closeNotice_->hide();
      window->ShowBusy(QString());
      window->close();
    });
    return;
  }
  // The instrument polling stays quiet while the close runs and after it:
  // nothing goes to the instrument after the close sequence.
  const bool polling = TestTimer && TestTimer->isActive();
  // Both timer states are noted before the timers stop, so a cancelled close restarts just those
  // that were running. AutoConnetTimer, for example, stays off if it was off.
  const bool reconnecting = AutoConnetTimer && AutoConnetTimer->isActive();
  if (TestTimer) TestTimer->stop();
  if (AutoConnetTimer) AutoConnetTimer->stop();
  // A refusal leaves the window open and must undo the stop above, or the instrument would no
  // longer be polled. After a confirmed close the timers stay stopped.
  if (!closeSequence_->CloseQuery()) {
    if (polling) TestTimer->start();
    if (reconnecting) AutoConnetTimer->start();
    event->ignore();
    return;
  }
  // A page never built keeps the layouts the method brought.
  if (TStdForm* page = pages_.StdForm.Built()) page->StoreFrameLayout();
  // Both layouts are read from live pages, so this happens before the close is passed on to the
  // base class.
  if (TSampleForm* page = pages_.SampleForm.Built()) page->StoreGridLayout();
  QMainWindow::closeEvent(event);
}
