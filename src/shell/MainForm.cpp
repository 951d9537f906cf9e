#include "shell/MainForm.h"

#include <QAction>
#include <utility>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/TMyGuage.h"
#include "foundation/ApplicationTitle.h"
#include "foundation/Constants.h"
#include "foundation/TreeFiles.h"
#include "foundation/LogCategories.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "platform/LabDatabaseClient.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/TCommThread.h"
#include "link/TVtComm32.h"
#include "measure/NewMeasurement.h"
#include "measure/TSampleForm.h"
#include "stationwidgets/TScanForm.h"
#include "measure/TSetRealTimeForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "report/SampleTableExport.h"
#include "report/TKVReportForm.h"
#include "service/TTestForm.h"
#include "setup/TMeterFrameForm_1.h"
#include "setup/TSetupForm.h"
#include "link/InstrumentConnect.h"
#include "shell/CloseSequence.h"
#include "core/Calibration.h"
#include "shell/MainConnectHost.h"
#include "shell/InstrumentSwitches.h"
#include "shell/MainWindowCommands.h"
#include "shell/MainSetupHost.h"
#include "shell/MainWindowPanels.h"
#include "core/EmergencyFileWriter.h"
#include "shell/FileCommands.h"
#include "shell/MainCurveFileHost.h"
#include "shell/MainDataFileHost.h"
#include "shell/InstrumentCommands.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "shell/ReferenceBeam.h"
#include "widgets/ModalDialogs.h"
#include "widgets/TManualWarnForm.h"
#include "shell/StartupConnection.h"
#include "shell/TKeepAliveThread.h"
#include "shell/MainFormTexts.h"
#include "foundation/RunLog.h"
#include "shell/SharedWindowRoutines.h"
#include "shell/ShellImages.h"
#include "shell/TStatusBar.h"
#include "measure/ISamplePageHost.h"
#include "speciation/ISpeciationHost.h"
#include "speciation/TSaParamForm.h"

// What the method file commands need of the windows.
class TMainMethodHost : public IMethodFileHost {
 public:
  explicit TMainMethodHost(TMainForm& window) : window_(window) {}
  void ShowProgress(int position, int maximum) override { window_.ShowProgress(maximum, position); }
  void UpdateCaption(const QString& fileName) override { window_.UpdateCaption(fileName); }
  bool NewMeasurement() override {
    const PageServices& services = window_.PageCommandServices();
    return services.NewMeasurement ? services.NewMeasurement() : true;
  }
  void RefreshAfterMethodLoad() override { window_.RefreshPagesFromMethod(); }
  void FitCalibration() override { ::FitCalibration(window_.GetMethod(), window_.GetMeasurement()); }

 private:
  TMainForm& window_;
};

// What the speciation settings ask of the sample page and the main window.
class TMainSpeciationHost : public ISpeciationHost {
 public:
  explicit TMainSpeciationHost(TMainForm& window) : window_(window) {}
  // A sample page built later lays out and scales itself.
  void TileSampleWindows() override {
    if (TSampleForm* page = window_.pages_.SampleForm.Built()) page->TileWindows();
  }
  void ResetSampleAxes() override {
    if (TSampleForm* page = window_.pages_.SampleForm.Built()) page->ResetAxes();
  }
  void ShowPumpPressurePanel(bool visible) override {
    if (window_.BPumpPressurePanel) window_.BPumpPressurePanel->setVisible(visible);
  }
  // The setup page shows what the speciation settings stored, so its own
  // Apply never sends the values they replaced.
  void SettingsApplied() override {
    TSetupForm* const page = window_.pages_.SetupForm;
    if (!page) return;
    const Method& method = window_.GetMethod();
    page->InstrumentSettingsTab().LoadGasTemperature(method.SamplingParams);
    page->InstrumentSettingsTab().LoadLampParams(method.LampParams);
    page->MeasureSettingsTab().ShowReadTime(method.MeasureParams.ReadTime);
  }
  void LampStatesChanged() override {
    if (TSetupForm* const page = window_.pages_.SetupForm) page->InstrumentSettingsTab().ShowLampStates();
  }

 private:
  TMainForm& window_;
};

// What the close sequence needs of the main window.
class TMainCloseHost : public ICloseHost {
 public:
  explicit TMainCloseHost(TMainForm& window) : window_(window) {}
  void DisableTestTimer() override { window_.TestTimer->stop(); }
  void StopKeepAlive() override {
    if (window_.StartupConnection) window_.StartupConnection->StopKeepAlive();
  }
  void QuietKeepAlive() override {
    if (window_.StartupConnection && window_.StartupConnection->KeepAlive())
      window_.StartupConnection->KeepAlive()->Quiet();
  }
  void ResetSamplerNeedle() override { ::ResetSamplerNeedle(window_.GetInstrument(), window_.GetMethod()); }
  void RequestSampleStop() override { window_.GetMeasurement().Run.StopRequest = 1; }
  bool SampleResultsSaved() override { return window_.SampleFileCommands().File().Saved(); }
  QString SampleDataFileName() override { return window_.SampleFileCommands().File().Head.GetFileName(); }
  bool SampleRewriteAllowed() override { return !window_.SampleFileCommands().SaveAsFailed(); }
  bool WriteSampleDataFile() override { return RewriteDataFile(window_.SampleFileCommands(), window_.GetSession()); }
  bool ConfirmDropResults() override { return window_.SampleFileCommands().ConfirmDropResults(); }

 private:
  TMainForm& window_;
};

namespace {

constexpr int kChineseLocaleId = 0x0804;
// Why an item is greyed outside the Chinese (China) locale.
constexpr char kLumiscribeChineseOnly[] =
    "Available only when the system's language is Chinese (China): the document manager is in Chinese only.";
constexpr char kSelfCheckChineseOnly[] =
    "Available only when the system's language is Chinese (China): the self-diagnosis is in Chinese only.";
constexpr char kHelpChineseOnly[] =
    "Available only when the system's language is Chinese (China): the help file is in Chinese only.";
// The module bar's colour while the tool bar is off.
const QColor kSilver(0xC0, 0xC0, 0xC0);
constexpr char kLogDatabaseFile[] = "qelto.mdb";
constexpr char kLogConnectionPrefix[] = "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=";

// Tool image indexes of the buttons' start states.
enum ToolImageIndex {
  ImgNew = 0, ImgOpen = 1, ImgSave = 2, ImgPrint = 3, ImgStart = 4, ImgAuto = 5, ImgStop = 6,
  ImgReCal = 7, ImgComm = 8, ImgWash = 9, ImgLamp = 12, ImgFire = 14, ImgUV = 15, ImgHeat = 16,
  ImgCooling = 18, ImgStir = 19, ImgBeam = 42,
};

QLabel* StatusLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setAutoFillBackground(true);
  label->setContentsMargins(4, 0, 4, 0);
  return label;
}

TLampPanel MakeLampPanel(const char* name, const char* title, const char* element, QWidget* parent) {
  TLampPanel lamp;
  lamp.Panel = new QWidget(parent);
  lamp.Panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QHBoxLayout(lamp.Panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(21);
  lamp.TitlePanel = StatusLabel(title, QString(), lamp.Panel);
  lamp.ElementPanel = StatusLabel(element, QString(), lamp.Panel);
  lamp.TitlePanel->setFont(font);
  lamp.ElementPanel->setFont(font);
  layout->addWidget(lamp.TitlePanel);
  layout->addWidget(lamp.ElementPanel, 1);
  lamp.Panel->setFixedWidth(TMainForm::kLampPanelWidth);
  return lamp;
}

// The file part of a name written with either separator.
QString FilePart(const QString& name) {
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return name.mid(slash + 1);
}

}  // namespace

// What the sample page and its measurement run ask of the main window and
// the other pages.
class TMainSamplePageHost : public ISamplePageHost {
 public:
  explicit TMainSamplePageHost(TMainForm& window) : window_(window) {}
  void LiveShownChanged(bool shown) override {
    if (window_.StartupConnection) window_.StartupConnection->KeepAliveLiveShown = shown ? 1 : 0;
  }
  void EnableStopButton(bool on) override { window_.StopBtn->setEnabled(on); }
  void EnableToolBar(bool on) override { ::EnableToolBar(&window_, on); }
  void RefreshAfterNewMeasurement() override {
    ::Method& method = window_.GetMethod();
    // Channels a connect over measured rows held back are the method's now.
    TakeReportedChannels(window_.GetInstrument(), method);
    // The whole setup page follows the method in force (restored from the
    // snapshot when a data file had replaced it) and the instrument's
    // channels and sampler (a connection over no measured rows ends with a
    // new measurement); the lamp currents go out again.
    if (TSetupForm* setup = window_.pages_.SetupForm) {
      setup->InstrumentSettingsTab().LoadChannelSettings(method.ChannelParams);
      setup->InstrumentSettingsTab().LoadGasTemperature(method.SamplingParams);
      setup->InstrumentSettingsTab().LoadLampParams(method.LampParams);
      setup->MeasureSettingsTab().LoadVolumes(method.SamplingParams);
      setup->LoadMeasureParams(method.MeasureParams);
      setup->LoadConcUnits(method.StockParams);
      setup->ShowChannelControls();
      setup->LoadMeasureOptions(&method.SystemParams.IntTime);
      setup->InstrumentSettingsTab().UpdateLampCurrentControls();
    }
    window_.ClearStandardsCurves();
    if (TStdForm* standards = window_.pages_.StdForm.Built()) standards->ShowChannels();
    RefreshSampleColumns(method, &window_.pages_);
    window_.RefreshStatusPanels();
    window_.RefreshLampCurrents();
    RefreshChannelColors(method, &window_.labels_, &window_.pages_);
    RefreshAxisTitles(method, &window_.pages_);
    RefreshSetupElements(method, &window_.pages_);
    RefreshPlotColors(&window_.pages_);
  }
  void ResetAfterNewMeasurement() override {
    // The new results belong to no file yet: Save asks for a name.
    FILE_HEAD& head = window_.SampleFileCommands().File().Head;
    head.SetFileName(QString());
    head.SetOperator(window_.GetSession().CurrentUserInfo.GetName());
    head.LoadedFlag = 0;
    // The parameter tabs are usable again; their texts stay the method's
    // just loaded (the instrument defaults would hide the values in force,
    // and the next Apply would send them).
    if (window_.pages_.SetupForm) window_.pages_.SetupForm->EnableParameterTabs();
    window_.UpdateCaption(QString());
    window_.ShowBusy(QString());
    // The emptied lists need no emergency copy.
    window_.SampleEmergencyFile().Schedule();
  }
  void ReadingStored() override {
    window_.SampleFileCommands().ResultsChanged();
    window_.SampleEmergencyFile().WriteNow();
  }
  void EnableMainMenus(bool on) override { window_.EnableMainMenus(on); }
  bool LampChangeActive() override {
    return window_.switches_.TurnLampBtn && ButtonImage(window_.switches_.TurnLampBtn) == ImgLampChange;
  }
  void SelectStandardsPage() override { window_.SelectPage(PageStandards); }
  void RunLog(const QString& line) override { RunLogText(line); }
  void SelectSamplePage() override { window_.SelectPage(PageSample); }
  void CheckReferenceBeam(int channel) override {
    ::CheckReferenceBeam(window_.GetInstrument(), window_.GetMeasurement(), channel);
  }
  void SaveDataFile() override { window_.SampleFileCommands().SaveClick(); }

 private:
  TMainForm& window_;
};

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
  setWindowTitle(ApplicationTitle());

  // The form itself.
  auto* central = new QWidget(this);
  auto* columns = new QVBoxLayout(central);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(0);
  BuildMenus();
  BuildCoolBar();
  columns->addWidget(CoolBar);
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  BuildModuleBar();
  body->addWidget(ModuleBar);
  MainPanel = new QStackedWidget(central);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  MainPanel->setFrameShape(QFrame::Box);
  body->addWidget(MainPanel, 1);
  columns->addLayout(body, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildTimers();

  RunLog("************************Start**************************");
  // Settings that took their defaults on reading.
  for (const QString& line : settingsNotes) RunLogText(line);

  // The pages, docked into the page area.  The instrument, sample,
  // standards and report pages when first shown or used (a normal start
  // shows only the setup page).
  samplePageHost_ = std::make_unique<TMainSamplePageHost>(*this);
  connect(&method_, &::Method::CurvesFitted, this, [this] { standardsCurvesFitted_ = true; });
  UpdateStdList(method_, measurement_);
  // Until the first page switch below the page area shows an empty page, so
  // that the switch to the setup page runs in full (checks, tool buttons).
  auto* noPage = new QWidget(MainPanel);
  MainPanel->addWidget(noPage);
  pages_.SetupForm =
      new TSetupForm(GetInstrument(), method_, measurement_, session_, *panels_, setupHost_.get(), MainPanel);
  MainPanel->addWidget(pages_.SetupForm);
  pages_.TestForm = new TTestForm(measurement_);
  // The interference test is over: the setup page's lamp currents again.
  pages_.TestForm->OnClosed = [this] {
    if (pages_.SetupForm) pages_.SetupForm->InstrumentSettingsTab().ApplyLampCurrents();
  };
  pages_.PageList = {pages_.MeterFrameForm_1, pages_.SetupForm, pages_.SampleForm.Built(), pages_.StdForm.Built(),
                     pages_.KVReportForm.Built()};
  pages_.SampleForm.SetBuilder([this] { return BuildSamplePage(); });
  pages_.StdForm.SetBuilder([this] { return BuildStandardsPage(); });
  // The report page when first shown or used.
  pages_.KVReportForm.SetBuilder([this] {
    auto* report = new TKVReportForm(GetInstrument(), method_, measurement_, session_, labDatabase_, *panels_, MainPanel);
    MainPanel->addWidget(report);
    pages_.PageList[PageReport] = report;
    // The printed report shows the standards page's plots and lists.
    report->CurveFrames = [this](int channel) {
      const TStdFrameForm* frame = pages_.StdForm ? pages_.StdForm->Frame(channel) : nullptr;
      return frame ? ReportCurveFrame{frame->Plot, frame->ListView} : ReportCurveFrame{};
    };
    report->UpdateResultColumns();
    report->UploadResultBtn->setVisible(ResultUploadShown);
    return report;
  });
  // The instrument, service and exit commands of the tool bar and menus
  // (before the page commands, which read the ignite item's state).
  new MainWindowCommands(*this, switches_, pages_, TestTimer);
  PageCommandControls pageControls = PageCommandControls::FromWindow(this, pages_.PageList, MainPanel);
  pageControls.SetupPage = pages_.SetupForm;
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

  Guage = new TMyGuage(this);
  Guage->setObjectName(QStringLiteral("Guage"));
  Guage->setParent(StatusBar);
  Guage->setGeometry(StatusBar->PanelRect(2));
  Guage->SetBorderStyle(bsNone);
  Guage->SetBevelInner(bvLowered);
  Guage->SetBackColor(clBtnFace);
  Guage->SetShowText(false);
  Guage->SetForeColor(clNavy);
  Guage->show();
  StatusBar->OnResized = [this] { Guage->setGeometry(StatusBar->PanelRect(2)); };

  // The bar-code and speciation settings windows when first asked for.
  pages_.ScanForm.SetBuilder([this] { return new TScanForm(measurement_, labDatabase_, this); });
  pages_.SetupForm->SetScanWindow([this]() -> TScanForm* { return pages_.ScanForm; });
  speciationHost_ = std::make_unique<TMainSpeciationHost>(*this);
  pages_.SaParamForm.SetBuilder([this] {
    return new TSaParamForm(GetInstrument(), method_, measurement_, *panels_, *speciationHost_, this);
  });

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
  FirstTick = true;
  TestTimer->start();

  BusyIcon = QIcon();
  InstItem->setVisible(false);

  if (session_.IsDebugMode()) {
    ToolBar->setEnabled(false);
    ModuleBar->setEnabled(false);
    StartSelfCheckingS1->setVisible(true);
    StartPacketRateCount();
  }

  SetupBtn->setChecked(true);
  SwitchPage();
  MainPanel->removeWidget(noPage);
  delete noPage;

  const QString logDatabase = StationPath(ProgramFolder() + QLatin1String(kLogDatabaseFile));
  if (QFile::exists(logDatabase))
    AdoConnectionString = QLatin1String(kLogConnectionPrefix) + QFileInfo(logDatabase).absoluteFilePath();

  ChangeBriItem->setVisible(session_.IsDebugMode());
  StartSelfCheckingS1->setVisible(true);

  const bool chinese = UserDefaultLocaleId() == kChineseLocaleId;
  RunLumiscribe->setEnabled(chinese);
  StartSelfCheckingS1->setEnabled(chinese);
  if (!chinese) HelpItem->setEnabled(false);
  // A greyed item says why, in its tool tip and in the status bar.
  if (!chinese) {
    const std::pair<QAction*, const char*> chineseOnly[] = {
        {RunLumiscribe, kLumiscribeChineseOnly}, {StartSelfCheckingS1, kSelfCheckChineseOnly}, {HelpItem, kHelpChineseOnly}};
    for (const auto& [action, why] : chineseOnly) {
      action->setToolTip(QString::fromLatin1(why));
      action->setStatusTip(QString::fromLatin1(why));
    }
    SystemMenu->setToolTipsVisible(true);
    HelpMenu->setToolTipsVisible(true);
  }

  switches_.HeatBtn->setText(QString::fromUtf8(_HeatOnStr));
  switches_.TurnLampBtn->setText(QString::fromUtf8(_LampOffStr));
  switches_.CoolingToolButton->setText(QString::fromUtf8(_OpenRefriStr));
  switches_.StirToolButton->setText(QString::fromUtf8(_OpenMixingStr));
  labels_.WarnPanel->setText(QString::fromUtf8(_LevelStr));
  labels_.FluxPanel->setText(QString::fromUtf8(_GasFlowStr));
  labels_.AtomTemDataPanel->setText(FormatResourceText(_AtomTemp, {QStringLiteral("--")}));

  method_.SystemParams.LastUser = method_.ReportInfo.IsPrintOptInfo ? session_.CurrentUserInfo.GetName() : QString();

  closeHost_ = std::make_unique<TMainCloseHost>(*this);
  closeSequence_ = std::make_unique<CloseSequence>(instrument_, measurement_, session_, closeHost_.get());
  connectHost_ = std::make_unique<TMainConnectHost>(*this, pages_, switches_, labels_.Panel2, StopBtn);
  instrument_.SetConnectHost(connectHost_.get());
}

// The page operations the window installs over its own pages.
constexpr PageOperation kWindowPageOperations[] = {
    PageOperation::SampleArrangeVertical, PageOperation::SampleTileWindows,  PageOperation::SampleCascadeWindows,
    PageOperation::SampleStartMeasure,    PageOperation::SampleStopMeasurement, PageOperation::SampleExportClick,
    PageOperation::ReportExportData,      PageOperation::ReportPrint,        PageOperation::ReportPreview,
    PageOperation::SamplePrintClick,      PageOperation::SamplePreviewClick, PageOperation::StdPrintCurves,
    PageOperation::StdPreviewCurves,      PageOperation::StdArrangeVertical, PageOperation::StdTileWindows,
    PageOperation::StdCascadeWindows,     PageOperation::SampleRealTimeScan};

TMainForm::~TMainForm() {
  for (PageOperation operation : kWindowPageOperations) SetPageOperation(*pageServices_, operation, {});
  // The page commands go first: they call the pages' routines, which go
  // with this window's members.
  delete std::exchange(PageCommands, nullptr);
  disconnect(&measurement_, &Measurement::ResultsChanged, this, nullptr);
  RemoveFileCommands(*pageServices_);
  if (StartupConnection) StartupConnection->StopKeepAlive();
  if (instrument_.ConnectHost() == connectHost_.get()) instrument_.SetConnectHost(nullptr);
  delete std::exchange(pages_.MeterFrameForm_1, nullptr);
  pages_.StdForm.SetBuilder({});
  pages_.SampleForm.SetBuilder({});
  delete pages_.StdForm.Built();
  pages_.StdForm = nullptr;
  if (TSampleForm* const page = pages_.SampleForm.Built()) {
    pages_.SampleForm = nullptr;
    delete page;
  } else {
    // As the page does when it goes.
    measurement_.ClearSampleLists();
  }
  delete std::exchange(pages_.SetupForm, nullptr);
  delete std::exchange(pages_.TestForm, nullptr);
  pages_.KVReportForm.SetBuilder({});
  TKVReportForm* const report = pages_.KVReportForm.Built();
  pages_.KVReportForm = nullptr;
  delete report;
  pages_.PageList.clear();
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
  // A sample page built later scales its axes itself.
  services.ResetAxes = [this] {
    if (TSampleForm* page = pages_.SampleForm.Built()) page->ResetAxes();
  };
  services.NewMeasurement = [this] { return NewMeasurement(); };
  services.StandardsTouched = [this] { return measurement_.Run.StandardsDone != 0; };

  // Results changed (readings, rows, fits, dilutions): the data file counts
  // as unsaved again and the emergency copy is written once the event loop
  // turns.
  connect(&measurement_, &Measurement::ResultsChanged, this, [this] {
    SampleFileCommands().ResultsChanged();
    SampleEmergencyFile().Schedule();
  });

  SetPageOperation(*pageServices_, PageOperation::SampleArrangeVertical, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->ArrangeVertical();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleTileWindows, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->TileWindows();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleCascadeWindows, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->CascadeWindows();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleStartMeasure, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->StartMeasure();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleStopMeasurement, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->StopMeasurement();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleExportClick, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->ExportClick();
  });
  SetPageOperation(*pageServices_, PageOperation::ReportExportData, [this](QObject*) {
    if (pages_.KVReportForm) pages_.KVReportForm->ExportDataBtnClick();
  });
  SetPageOperation(*pageServices_, PageOperation::ReportPrint, [this](QObject*) {
    if (pages_.KVReportForm) pages_.KVReportForm->NewPrintButtonClick();
  });
  SetPageOperation(*pageServices_, PageOperation::ReportPreview, [this](QObject*) {
    if (pages_.KVReportForm) pages_.KVReportForm->PreviewReport();
  });
  SetPageOperation(*pageServices_, PageOperation::SamplePrintClick, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->PrintClick();
  });
  SetPageOperation(*pageServices_, PageOperation::SamplePreviewClick, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->PreviewClick();
  });
  SetPageOperation(*pageServices_, PageOperation::StdPrintCurves, [this](QObject*) {
    if (pages_.StdForm) pages_.StdForm->PrintCurves();
  });
  SetPageOperation(*pageServices_, PageOperation::StdPreviewCurves, [this](QObject*) {
    if (pages_.StdForm) pages_.StdForm->PreviewCurves();
  });
  SetPageOperation(*pageServices_, PageOperation::StdArrangeVertical, [this](QObject*) {
    if (pages_.StdForm) pages_.StdForm->ArrangeVertical();
  });
  SetPageOperation(*pageServices_, PageOperation::StdTileWindows, [this](QObject*) {
    if (pages_.StdForm) pages_.StdForm->TileWindows();
  });
  SetPageOperation(*pageServices_, PageOperation::StdCascadeWindows, [this](QObject*) {
    if (pages_.StdForm) pages_.StdForm->CascadeWindows();
  });
  SetPageOperation(*pageServices_, PageOperation::SampleRealTimeScan, [this](QObject*) {
    if (pages_.SampleForm) pages_.SampleForm->RealTimeScan();
  });
  services.ShowRealTimeSettings = [this] {
    // A sample page built later takes the scan time from the method.
    TSetRealTimeForm dialog(method_, pages_.SampleForm.Built());
    dialog.ShowSettings(method_.ScanTime, method_.ScanInterval);
    ShowModal(dialog);
  };
}

TSampleForm* TMainForm::BuildSamplePage() {
  auto* page = new TSampleForm(GetInstrument(), method_, measurement_, session_, *panels_, *samplePageHost_, MainPanel);
  MainPanel->addWidget(page);
  pages_.PageList[PageSample] = page;
  page->SampleFrame()->OnExportResults = [this] {
    ExportSampleTableCommand(method_, measurement_, session_, *panels_);
  };
  // New measurement, Open and loading a method ask before unsaved results go.
  page->UnsavedResultsGuard = [this] { return ConfirmDropResults(); };
  // The columns, colours and titles the method gave the other pages since
  // the start.
  pages_.SampleForm = page;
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
  if (standardsCurvesFitted_) DrawCalibration(method_, measurement_, *page);
  return page;
}

bool TMainForm::NewMeasurement() {
  // One way with the sample page built or not: the page, when it is, only
  // empties and arranges its own widgets.
  return StartNewMeasurement(method_, measurement_, *samplePageHost_, [this] { return ConfirmDropResults(); },
                             pages_.SampleForm.Built());
}

bool TMainForm::DropResults() {
  return StartNewMeasurement(method_, measurement_, *samplePageHost_, {}, pages_.SampleForm.Built());
}

bool TMainForm::ConfirmDropResults() { return SampleFileCommands().ConfirmDropResults(); }

void TMainForm::ClearStandardsCurves() {
  standardsCurvesFitted_ = false;
  if (TStdForm* page = pages_.StdForm.Built()) page->ClearCurves();
}

QMenu* TMainForm::Menu(MainMenu which) const {
  switch (which) {
    case MainMenu::File: return FileMenu;
    case MainMenu::View: return ViewMenu;
    case MainMenu::Measure: return MeasureMenu;
    case MainMenu::System: return SystemMenu;
    case MainMenu::Help: return HelpMenu;
  }
  return nullptr;
}

QAction* TMainForm::MenuItem(const char* name) const {
  for (QMenu* menu : {FileMenu, ViewMenu, MeasureMenu, SystemMenu, HelpMenu}) {
    if (!menu) continue;
    const QList<QAction*> items = menu->findChildren<QAction*>(QString::fromLatin1(name));
    for (QAction* item : items)
      if (item != menu->menuAction()) return item;
  }
  return nullptr;
}

void TMainForm::EnableMainMenus(bool on) {
  for (QMenu* menu : {FileMenu, ViewMenu, MeasureMenu, SystemMenu, HelpMenu})
    if (menu) menu->menuAction()->setEnabled(on);
}

void TMainForm::EnableToolBar(bool on) {
  QAction* buttons[] = {InstBtn,
                        StdBtn,
                        SampleBtn,
                        SetupBtn,
                        ReportBtn,
                        AutoStartBtn,
                        StartBtn,
                        switches_.ReCalBtn,
                        switches_.TurnLampBtn,
                        switches_.CommBtn,
                        switches_.FireBtn,
                        switches_.HeatBtn,
                        switches_.CoolingToolButton,
                        switches_.StirToolButton,
                        switches_.WashBtn};
  for (QAction* button : buttons) button->setEnabled(on);
  if (PageCommands) PageCommands->LockForRun(!on);
  StopBtn->setEnabled(true);
  SetModuleBarColor(on ? palette().color(QPalette::Button) : kSilver);
  ShowBusy(QString());
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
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
  FileMenu = menu("FileMenu", QStringLiteral("&File"));
  ViewMenu = menu("ViewMenu", QStringLiteral("&View"));
  MeasureMenu = menu("MeasureMenu", QStringLiteral("&Measure"));
  SystemMenu = menu("SystemMenu", QStringLiteral("&System"));
  HelpMenu = menu("HelpMenu", QStringLiteral("&Help"));

  // Every item stands here in its menu's order; the command builders find
  // them by name and bind them.
  item(FileMenu, "NewItem", QStringLiteral("New(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
  item(FileMenu, "OpenItem", QStringLiteral("Open(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  item(FileMenu, "OpenUrgItem", QStringLiteral("OpenUrgency(&U)..."));
  item(FileMenu, "SaveItem", QStringLiteral("Save(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
  item(FileMenu, "SaveAsItem", QStringLiteral("Save as(&A)..."));
  FileMenu->addSeparator();
  OpenMethodItem = item(FileMenu, "OpenMethodItem", QStringLiteral("OpenMethod(&M)..."));
  SaveMethodItem = item(FileMenu, "SaveMethodItem", QStringLiteral("SaveMethod(&T)..."));
  // "OpenMethod" is the setup page's "Loading Method".
  connect(OpenMethodItem, &QAction::triggered, this, [this] {
    if (pages_.SetupForm) pages_.SetupForm->LoadMeasureBtnClick(nullptr);
  });
  connect(SaveMethodItem, &QAction::triggered, this, [this] { methodFile_->SaveMethodClick(); });
  FileMenu->addSeparator();
  item(FileMenu, "ExportItem", QStringLiteral("Export(&E)..."));
  FileMenu->addSeparator();
  item(FileMenu, "PrintItem", QStringLiteral("Print(&P)..."), QKeySequence(Qt::CTRL | Qt::Key_P));
  item(FileMenu, "PreviewItem", QStringLiteral("Preview(&V)..."), QKeySequence(Qt::CTRL | Qt::Key_V));
  item(FileMenu, "PrinterSetupItem", QStringLiteral("Printer setting(&T)..."));
  FileMenu->addSeparator();
  item(FileMenu, "ExitItem", QStringLiteral("Exit(&X)"), QKeySequence(Qt::ALT | Qt::Key_X));

  InstItem = item(ViewMenu, "InstItem", QStringLiteral("Initial settings"));
  ParamItem = item(ViewMenu, "ParamItem", QStringLiteral("Set parameters"));
  SampleItem = item(ViewMenu, "SampleItem", QStringLiteral("Sample measurements"));
  StdItem = item(ViewMenu, "StdItem", QStringLiteral("Standard curves"));
  ReportItem = item(ViewMenu, "ReportItem", QStringLiteral("Test results"));
  QAction* pageItems[] = {InstItem, ParamItem, SampleItem, StdItem, ReportItem};
  for (int i = 0; i < PageCount; ++i) {
    pageItems[i]->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
    QAction* a = pageItems[i];
    connect(a, &QAction::triggered, this, [this, a] { InstItemClick(a); });
  }
  ViewMenu->addSeparator();
  item(ViewMenu, "VertItem", QStringLiteral("Vertical(&V)"));
  item(ViewMenu, "TileItem", QStringLiteral("Tile(&T)"));
  item(ViewMenu, "CascadeItem", QStringLiteral("Cascade(&C)"));

  item(MeasureMenu, "StartItem", QStringLiteral("Start(&S)"), QKeySequence(Qt::Key_Space));
  item(MeasureMenu, "mmStdBlankItem", QStringLiteral("Standard blank(&B)"));
  item(MeasureMenu, "mmStdItem", QStringLiteral("Standard(&T)"));
  item(MeasureMenu, "mmUnkBlankItem", QStringLiteral("Sample blank(&K)"));
  item(MeasureMenu, "mmUnkItem", QStringLiteral("Sample(&A)"));
  item(MeasureMenu, "StopItem", QStringLiteral("Stop(&P)"));
  MeasureMenu->addSeparator();
  item(MeasureMenu, "RealTimeItem", QStringLiteral("Real Time(&R)"));
  item(MeasureMenu, "RealTimeSetItem", QStringLiteral("Real Time Setting(&E)..."));
  MeasureMenu->addSeparator();
  item(MeasureMenu, "PumpEmptyItem", QStringLiteral("Pump Empty(&E)"));
  item(MeasureMenu, "PumpRunItem", QStringLiteral("Pump Run(&R)"));
  item(MeasureMenu, "PumpStopItem", QStringLiteral("Pump Stop(&O)"));
  item(MeasureMenu, "OpenCleanItem", QStringLiteral("Tube wash(&O)"));
  item(MeasureMenu, "FlowExhaustItem", QStringLiteral("Gas purge(&F)"));
  item(MeasureMenu, "PowerOffCleanItem", QStringLiteral("Clean before exit(&C)"));
  MeasureMenu->addSeparator();
  item(MeasureMenu, "menuTestMode", QStringLiteral("道间干扰测试模式(&D)"));

  item(SystemMenu, "CommSetupItem", QStringLiteral("Set communication port(&C)..."));
  SystemMenu->addSeparator();
  item(SystemMenu, "FireItem", QStringLiteral("Ignite(&I)"));
  item(SystemMenu, "OffFireItem", QStringLiteral("Fire Off(&O)"));
  QMenu* optical = SystemMenu->addMenu(QStringLiteral("Optical path conversion (&T)..."));
  optical->setObjectName(QStringLiteral("OpticalPathMenu"));
  item(optical, "N14", QStringLiteral("Reference Beam(&R)"));
  item(optical, "N15", QStringLiteral("Sample Beam(&M)"));
  item(SystemMenu, "ReplaceLiqItem", QStringLiteral("Replace liquid (&L)"));
  item(SystemMenu, "ValveControlItem", QStringLiteral("Valve Control(&L)"));
  ChangeBriItem = item(SystemMenu, "ChangeBriItem", QString::fromUtf8("修改炉丝亮度"));
  SystemMenu->addSeparator();
  item(SystemMenu, "ASCInitItem1", QStringLiteral("Initialize(&L)..."));
  item(SystemMenu, "ASCDebug", QStringLiteral("Sampler settings (&P)..."));
  StartSelfCheckingS1 = item(SystemMenu, "StartSelfCheckingS1", QStringLiteral("Self-Checking (&S) ..."));
  StartSelfCheckingS1->setVisible(false);
  SystemMenu->addSeparator();
  item(SystemMenu, "ViewlogItem", QStringLiteral("View Log(&V)..."));
  item(SystemMenu, "AddlogItem", QStringLiteral("Add Log(&A)..."));
  SystemMenu->addSeparator();
  item(SystemMenu, "ManageItem", QStringLiteral("Administrate(&M)..."));
  RunLumiscribe = item(SystemMenu, "RunLumiscribe", QStringLiteral("Document Management (&D)..."));
  item(SystemMenu, "SaMethodItem", QStringLiteral("Method Setting(&N)"));
  item(SystemMenu, "SaSampleItem", QStringLiteral("Samples Setting(&L)"));

  HelpItem = item(HelpMenu, "HelpItem", QStringLiteral("Item(&I)..."), QKeySequence(Qt::Key_F1));
  HelpMenu->addSeparator();
  item(HelpMenu, "AboutItem", QStringLiteral("About(&A)..."));
}

void TMainForm::BuildModuleBar() {
  ModuleBar = new QToolBar(this);
  ModuleBar->setObjectName(QStringLiteral("ModuleBar"));
  ModuleBar->setOrientation(Qt::Vertical);
  ModuleBar->setMovable(false);
  ModuleBar->setFloatable(false);
  ModuleBar->setIconSize(QSize(40, 40));
  ModuleBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ModuleGroup = new QActionGroup(this);
  ModuleGroup->setObjectName(QStringLiteral("ModuleGroup"));
  ModuleGroup->setExclusive(true);
  struct Module { QAction** action; const char* name; const char* caption; };
  const Module modules[] = {
      {&InstBtn, "InstBtn", "Initial settings"},      {&SetupBtn, "SetupBtn", "Set parameters"},
      {&SampleBtn, "SampleBtn", "Sample measurements"}, {&StdBtn, "StdBtn", "Standard curves"},
      {&ReportBtn, "ReportBtn", "Test results"},
  };
  int index = 0;
  for (const Module& m : modules) {
    // The hot picture while the pointer is over the button and while it is down.
    QAction* a = ModuleBar->addAction(ModuleButtonImage(index), QString::fromLatin1(m.caption));
    a->setObjectName(QString::fromLatin1(m.name));
    a->setCheckable(true);
    ModuleGroup->addAction(a);
    if (QWidget* button = ModuleBar->widgetForAction(a)) {
      button->setObjectName(QString::fromLatin1(m.name) + QStringLiteral("Button"));
      button->setMinimumSize(157, 46);
    }
    connect(a, &QAction::triggered, this, [this] {
      if (PageCommands) PageCommands->ModuleButtonClick();
    });
    *m.action = a;
    ++index;
  }
  // One width for all module buttons, so their pictures line up.
  int width = 157;
  for (QAction* a : ModuleGroup->actions())
    if (QWidget* button = ModuleBar->widgetForAction(a)) width = std::max(width, button->sizeHint().width());
  for (QAction* a : ModuleGroup->actions())
    if (QWidget* button = ModuleBar->widgetForAction(a)) button->setFixedWidth(width);
  InstBtn->setVisible(false);
  SetModuleBarColor(palette().color(QPalette::Button));
}

void TMainForm::SetModuleBarColor(const QColor& color) {
  moduleBarColor_ = color;
  // Hot buttons write their caption in pure blue; a pressed button shows a
  // sunken frame.
  ModuleBar->setStyleSheet(
      QStringLiteral("QToolBar#ModuleBar { background: %1; border: none; }"
                     "QToolBar#ModuleBar QToolButton { text-align: left; border: 1px solid transparent; }"
                     "QToolBar#ModuleBar QToolButton:hover { color: #0000ff; }"
                     "QToolBar#ModuleBar QToolButton:checked, QToolBar#ModuleBar QToolButton:pressed {"
                     " border-top: 1px solid palette(dark); border-left: 1px solid palette(dark);"
                     " border-bottom: 1px solid palette(light); border-right: 1px solid palette(light);"
                     " padding-left: 1px; padding-top: 1px; }")
          .arg(color.name()));
}

QAction* TMainForm::AddToolButton(const char* name, const QString& caption, int image) {
  QAction* a = ToolBar->addAction(ToolImage(image), caption);
  a->setObjectName(QString::fromLatin1(name));
  a->setData(image);
  if (QWidget* button = ToolBar->widgetForAction(a)) {
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    button->setMinimumSize(51, 52);
  }
  return a;
}

void TMainForm::BuildCoolBar() {
  CoolBar = new QWidget(this);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  auto* bands = new QVBoxLayout(CoolBar);
  bands->setContentsMargins(0, 0, 0, 0);
  bands->setSpacing(1);

  ToolBar = new QToolBar(CoolBar);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(32, 32));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  ToolBar->setMovable(false);
  NewBtn = AddToolButton("NewBtn", QStringLiteral("New"), ImgNew);
  OpenBtn = AddToolButton("OpenBtn", QStringLiteral("Open"), ImgOpen);
  SaveBtn = AddToolButton("SaveBtn", QStringLiteral("Save"), ImgSave);
  PrintBtn = AddToolButton("PrintBtn", QStringLiteral("Print"), ImgPrint);
  ToolBar->addSeparator();
  switches_.BeamBtn = AddToolButton("BeamBtn", QStringLiteral("Double"), ImgBeam);
  switches_.BeamBtn->setCheckable(true);
  switches_.BeamBtn->setChecked(true);
  switches_.BeamBtn->setVisible(false);
  StartBtn = AddToolButton("StartBtn", QStringLiteral("Meas."), ImgStart);
  AutoStartBtn = AddToolButton("AutoStartBtn", QStringLiteral("Auto"), ImgAuto);
  StopBtn = AddToolButton("StopBtn", QStringLiteral("Stop"), ImgStop);
  switches_.ReCalBtn = AddToolButton("ReCalBtn", QStringLiteral("Recalc."), ImgReCal);
  ToolBar->addSeparator();
  switches_.CommBtn = AddToolButton("CommBtn", QStringLiteral("Comm."), ImgComm);
  switches_.TurnLampBtn = AddToolButton("TurnLampBtn", QStringLiteral("Lamping"), ImgLamp);
  switches_.FireBtn = AddToolButton("FireBtn", QStringLiteral("Ignite"), ImgFire);
  switches_.LightenBtn = AddToolButton("LightenBtn", QStringLiteral("UV Lamp"), ImgUV);
  switches_.LightenBtn->setVisible(false);
  switches_.HeatBtn = AddToolButton("HeatBtn", QStringLiteral("Heater"), ImgHeat);
  switches_.CoolingToolButton = AddToolButton("CoolingToolButton", QStringLiteral("Cooling"), ImgCooling);
  switches_.StirToolButton = AddToolButton("StirToolButton", QStringLiteral("Stirring"), ImgStir);
  switches_.WashBtn = AddToolButton("WashBtn", QStringLiteral("Wash"), ImgWash);
  bands->addWidget(ToolBar);

  Panel3 = new QWidget(CoolBar);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  auto* row3 = new QHBoxLayout(Panel3);
  row3->setContentsMargins(2, 0, 2, 0);
  row3->setSpacing(2);
  labels_.AtomTemDataPanel = StatusLabel("AtomTemDataPanel", QStringLiteral("Temp. :-- \u00B0C"), Panel3);
  labels_.WarnPanel = StatusLabel("WarnPanel", QStringLiteral("Sensor: unknown"), Panel3);
  labels_.WarnPanel->setToolTip(QStringLiteral("Sensor: unknown"));
  labels_.HVPanel = StatusLabel("HVPanel", QString::fromUtf8(_NegVoltageStr), Panel3);
  labels_.ACurrentPanel = StatusLabel("ACurrentPanel", QString(), Panel3);
  labels_.BCurrentPanel = StatusLabel("BCurrentPanel", QString(), Panel3);
  labels_.CCurrentPanel = StatusLabel("CCurrentPanel", QString(), Panel3);
  for (QLabel* panel : {labels_.AtomTemDataPanel, labels_.WarnPanel, labels_.HVPanel, labels_.ACurrentPanel,
                        labels_.BCurrentPanel, labels_.CCurrentPanel})
    row3->addWidget(panel);
  row3->addStretch(1);
  labels_.ACurrentPanel->hide();
  labels_.BCurrentPanel->hide();
  labels_.CCurrentPanel->hide();
  bands->addWidget(Panel3);

  Panel1 = new QWidget(CoolBar);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row1 = new QHBoxLayout(Panel1);
  row1->setContentsMargins(2, 0, 2, 0);
  row1->setSpacing(2);
  labels_.FluxPanel = StatusLabel("FluxPanel", QString::fromUtf8(_GasFlowStr), Panel1);
  labels_.Panel2 = StatusLabel("Panel2", QString::fromUtf8(_UnknownPressureStr), Panel1);
  labels_.LampA = MakeLampPanel("LampA", "FirstTitlePanel", "FirstElementPanel", Panel1);
  labels_.LampB = MakeLampPanel("LampB", "SecondTitlePanel", "SecondElementPanel", Panel1);
  labels_.LampC = MakeLampPanel("LampC", "ThirdTitlePanel", "ThirdElementPanel", Panel1);
  APumpPressurePanel = StatusLabel("APumpPressurePanel", QString(), Panel1);
  BPumpPressurePanel = StatusLabel("BPumpPressurePanel", QString(), Panel1);
  BPumpPressurePanel->hide();
  for (QWidget* panel : {static_cast<QWidget*>(labels_.FluxPanel), static_cast<QWidget*>(labels_.Panel2),
                         labels_.LampA.Panel, labels_.LampB.Panel, labels_.LampC.Panel,
                         static_cast<QWidget*>(APumpPressurePanel), static_cast<QWidget*>(BPumpPressurePanel)})
    row1->addWidget(panel);
  row1->addStretch(1);
  Panel1->hide();
  bands->addWidget(Panel1);
}

void TMainForm::BuildStatusBar() {
  StatusBar = new TStatusBar(this);
  StatusBar->SetPanelWidths({200, 240, 200, 50});
  StatusBar->SetOwnerDrawn(1, true);
  StatusBar->SetTextIndent(1, 22);  // the state picture
  StatusBar->SetOwnerDrawn(3, true);
  StatusBar->SetBevel(2, false);
  StatusBar->OnDrawPanel = [this](QPainter& canvas, int panel, const QRect& rect) {
    StatusBarDrawPanel(canvas, panel, rect);
  };
  setStatusBar(StatusBar);

  // The emergency copy failing (a full disk): a mark the analyst sees while
  // the run goes on; it goes once a copy is written again.
  auto* mark = new QLabel(QStringLiteral("Emergency copy not written!"), StatusBar);
  mark->setObjectName(QStringLiteral("EmergencyCopyMark"));
  mark->setAutoFillBackground(true);
  QPalette colours = mark->palette();
  colours.setColor(QPalette::Window, Qt::red);
  colours.setColor(QPalette::WindowText, Qt::white);
  mark->setPalette(colours);
  mark->setContentsMargins(4, 0, 4, 0);
  mark->hide();
  StatusBar->addPermanentWidget(mark);
  emergencyFile_->FailureChanged = [mark](const QString& failure) {
    mark->setToolTip(failure);
    mark->setVisible(!failure.isEmpty());
  };
}

void TMainForm::BuildTimers() {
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
    PacketRate = frames >= lastFrameCount_ ? static_cast<int32_t>(frames - lastFrameCount_) : 0;
    lastFrameCount_ = frames;
    StatusBar->update();
  });
  timer->start(1000);
}

// ---- Pages ---------------------------------------------------------------------

int TMainForm::PressedModuleIndex() const {
  const QAction* buttons[] = {InstBtn, SetupBtn, SampleBtn, StdBtn, ReportBtn};
  for (int i = 0; i < PageCount; ++i)
    if (buttons[i]->isChecked()) return i;
  return -1;
}

void TMainForm::SwitchPage() {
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
  const QString busy = StatusBar->PanelText(1);
  if (!busy.isEmpty()) return busy;
  const bool online = instrument_.Connected();
  return QString::fromUtf8(online ? _Connect : _Disconnect);
}

QString TMainForm::UserPanelText() const {
  if (session_.IsDebugMode()) return QString::number(PacketRate.load()) + QString::fromUtf8(_Speed);
  return session_.CurrentUserInfo.GetName();
}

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
    const QPixmap image = !BusyIcon.isNull() ? BusyIcon.pixmap(16, 16) : StatusPicture(picture);
    canvas.drawPixmap(rect.left() + 2, middle - 8, image);
    canvas.drawText(QRect(rect.left() + 22, rect.top(), rect.width() - 22, rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, StatePanelText());
  } else if (panel == 3) {
    if (session_.IsDebugMode()) {
      canvas.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, UserPanelText());
    } else {
      const QPixmap user = StatusPicture(QStringLiteral("USER"));
      canvas.drawPixmap(rect.left() + 2, middle - user.height() / 2, user);
      const int x = rect.left() + user.width() + 4;
      canvas.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      UserPanelText());
    }
  }
}

void TMainForm::ShowBusy(const QString& text, bool animate, const QIcon& icon) {
  if (animate) BusyIcon = icon;
  StatusBar->SetPanelText(1, text);
  StatusBar->repaint();
}

void TMainForm::ShowStatus(const QString& text) {
  StatusBar->SetPanelText(0, text);
  StatusBar->setToolTip(text);
}

void TMainForm::ShowProgress(int maximum, int position) {
  Guage->SetMax(maximum);
  Guage->SetPosition(position);
}

void TMainForm::ShowProgressPosition(int position) { Guage->SetPosition(position); }

void TMainForm::UpdateCaption(const QString& fileName) {
  if (fileName.isEmpty()) setWindowTitle(ApplicationTitle());
  else setWindowTitle(ApplicationTitle() + QStringLiteral(" - ") + FilePart(fileName));
}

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
  ClearStandardsCurves();
  // After the other pages have their channels.
  if (pages_.SetupForm) pages_.SetupForm->ShowChannelControls();
}

void TMainForm::RefreshStatusPanels() {
  Panel1->show();
  labels_.AtomTemDataPanel->setText(
      FormatResourceText(_AtomTemp, {QString::number(instrument_.Status().AtomizerTemperature.load())}));
  const int config = method_.ChannelParams.ChannelConfig;
  const std::vector<int> channels = ChannelsOfConfig(config);
  if (channels.empty()) return;
  TLampPanel* lamps[3] = {&labels_.LampA, &labels_.LampB, &labels_.LampC};
  for (int channel : channels) {
    const int element = method_.ChannelParams.Element[channel];
    const int limit = (channel == 0 && config == 0) ? 11 : 10;
    if (element <= limit) lamps[channel]->TitlePanel->setText(ElementSymbolText(element));
  }
  for (int channel = 0; channel < 3; ++channel) {
    const bool inConfig = std::find(channels.begin(), channels.end(), channel) != channels.end();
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
    if (element > (channel == 0 ? 11 : 10)) continue;
    const QString aux = element == 8 ? QStringLiteral("0") : QString::number(method_.LampParams.AuxCurrent[channel]);
    texts[channel] = FormatResourceText(
        formats[channel], {ElementSymbolText(element), QString::number(method_.LampParams.MainCurrent[channel]), aux});
    built[channel] = true;
  }
  const std::vector<int> channels = ChannelsOfConfig(method_.ChannelParams.ChannelConfig);
  if (channels.empty()) return;
  for (int channel = 0; channel < 3; ++channel) {
    const bool shown = std::find(channels.begin(), channels.end(), channel) != channels.end();
    panels[channel]->setVisible(shown);
    if (shown && built[channel]) panels[channel]->setText(texts[channel]);
  }
}

// ---- Events --------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Panel1->show();
  labels_.Panel2->show();
  labels_.Panel2->setText(QString::fromUtf8(_UnknownPressureStr));
}

QString TMainForm::CloseDeferredText() {
  return QStringLiteral("Closing: the program closes as soon as the running instrument operation has ended.");
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (GetInstrument().Operations().Active()) {
    // An operation holds the link in a wait: the close questions and the
    // close sequence wait until it has ended (a measurement run is asked to
    // stop), so nothing it sends comes after the close sequence.
    event->ignore();
    if (!closeDeferred_) {
      closeDeferred_ = true;
      RunLog("Close requested while an instrument operation runs: the close follows its end");
      qCDebug(lcShell) << "close deferred: an instrument operation runs";
      // The analyst sees that the close was taken; the operation's own
      // window and its Stop stay usable.
      ShowBusy(CloseDeferredText());
      if (!closeNotice_) {
        closeNotice_ = new TManualWarnForm(this, true);
        closeNotice_->setObjectName(QStringLiteral("CloseNotice"));
      }
      closeNotice_->ShowText(CloseDeferredText());
      GetInstrument().Operations().StopForClose();
      QPointer<TMainForm> window(this);
      GetInstrument().Operations().WhenEnded([window] {
        if (!window) return;
        window->closeDeferred_ = false;
        if (window->closeNotice_) window->closeNotice_->hide();
        window->ShowBusy(QString());
        window->close();
      });
    }
    return;
  }
  // The instrument polling stays quiet while the close runs and after it:
  // nothing goes to the instrument after the close sequence.
  const bool polling = TestTimer && TestTimer->isActive();
  const bool reconnecting = AutoConnetTimer && AutoConnetTimer->isActive();
  if (TestTimer) TestTimer->stop();
  if (AutoConnetTimer) AutoConnetTimer->stop();
  if (!closeSequence_->CloseQuery()) {
    if (polling) TestTimer->start();
    if (reconnecting) AutoConnetTimer->start();
    event->ignore();
    return;
  }
  // A page never built keeps the layouts the method brought.
  if (TStdForm* page = pages_.StdForm.Built()) page->StoreFrameLayout();
  if (TSampleForm* page = pages_.SampleForm.Built()) page->StoreGridLayout();
  QMainWindow::closeEvent(event);
}
