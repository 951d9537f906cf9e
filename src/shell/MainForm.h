#pragma once
// The workstation's main window: module bar with one button per page, tool
// bar, two rows of instrument status panels, the page area, the status bar,
// the main menu and the four timers.  It creates the pages once and docks
// them into its page area; the setup page is shown first.
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "shell/InstrumentSwitches.h"
#include "shell/MainMenus.h"
#include "shell/MainModuleBar.h"
#include "shell/MainPages.h"
#include "shell/MainStatusRows.h"
#include "shell/MainToolBar.h"
#include "shell/StatusRowLabels.h"

class QAction;
class QMenu;
class QStackedWidget;
class QTimer;
class CloseSequence;
class CurveFileCommands;
class DataFileCommands;
class EmergencyFileWriter;
class MethodFile;
class TMainSetupHost;
class TMainWindowPanels;
class TMainMethodHost;
class TMainDataFileHost;
class TMainCurveFileHost;
class TMainCloseHost;
class TMainSpeciationHost;
class TMainSamplePageHost;
class TPageCommands;
struct PageServices;
class TStartupConnection;
class TMainConnectHost;
class TMyGuage;
class TStatusBar;
class TManualWarnForm;
class TSampleForm;
class TStdForm;
class TKVReportForm;

class Instrument;
class LabDatabaseClient;
class Measurement;
class Method;
class Session;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kLampPanelWidth = 145;
  // Pages in the order of the page list and of the module buttons.
  enum Page { InstrumentPage = 0, SetupPage, SamplePage, StandardsPage, ReportPage, PageCount };

  // The window of `instrument`, which it hands on to its pages and
  // command classes; the report page and the barcode window get
  // `labDatabase`.  `settingsNotes` (the settings' values that took their
  // defaults) go to the run log.
  TMainForm(Instrument& instrument, ::Method& method, Measurement& measurement, Session& session,
            LabDatabaseClient& labDatabase, const QStringList& settingsNotes = {}, QWidget* owner = nullptr);
  ~TMainForm() override;

  // The instrument of this window, handed on to the command classes.
  Instrument& GetInstrument() const { return instrument_; }
  ::Method& GetMethod() const { return method_; }
  Measurement& GetMeasurement() const { return measurement_; }
  Session& GetSession() const { return session_; }

  // Busy text of status panel 1; an empty text shows the link state again.
  // With `animate`, `icon` becomes the busy picture (a null icon clears it).
  void ShowBusy(const QString& text, bool animate = false, const QIcon& icon = QIcon());
  // Maximum and position of the progress gauge in status panel 2.
  // The first panel of the status bar (its whole text as the tool tip).
  void ShowStatus(const QString& text);
  void ShowProgress(int maximum, int position);
  void ShowProgressPosition(int position);
  // Caption: the application title, followed by " - " and the file's name
  // (without folder) when a name is given.
  void UpdateCaption(const QString& fileName);
  // Temperature panel and the lamp panels from the method.
  void RefreshStatusPanels();
  // Lamp-current panels from the method's lamp parameters.
  void RefreshLampCurrents();
  // After a method or a data file was read: the setup page reloads the
  // method, the plots are emptied, the standards page shows its channels and
  // clears its curves, columns, panels, lamps, colours and titles follow.
  void RefreshPagesFromMethod();
  // Gives the page commands their routines and binds the pages' operations.
  void InstallSamplePageServices();
  // A new measurement over the method and the measurement (the sample
  // page, when built, shows it): false when refused or when the user kept
  // the unsaved results.
  bool NewMeasurement();
  // The same after the analyst answered a question that drops the results
  // (the port change's): nothing more is asked.
  bool DropResults();
  // Empties the standards page's curves; a page built later shows none
  // until the curves are fitted again.
  void ClearStandardsCurves();

  // Index of the module button that is down (-1 when none).
  int PressedModuleIndex() const;
  // Shows the page of the module button that is down and binds its page
  // commands.
  void SwitchPage();
  // Presses the module button of `page` and shows that page.
  void SelectPage(int page);

  // Draws status panel 1 (state) or 3 (user / packet rate).
  void StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect);
  // The text that panel 1 shows now (busy text, "Online" or "Offline").
  QString StatePanelText() const;
  // The text that panel 3 shows now.
  QString UserPanelText() const;

  // ---- Menus ----
  enum class MainMenu { File, View, Measure, System, Help };
  // One of the five main menus, for the command classes that add their
  // items to it.
  QMenu* Menu(MainMenu which) const;
  // An item of the main menus by its object name (null when there is none).
  QAction* MenuItem(const char* name) const;
  // The five main menus enabled or disabled (a run disables them).
  void EnableMainMenus(bool on);
  // Enables or disables the tool buttons and the module bar for a run (the
  // Stop button stays enabled; the page commands lock their controls) and
  // clears the busy text.
  void EnableToolBar(bool on);

  // False until the first tick of the status timer has run its start-up
  // work (connection, instrument initialisation, emergency restore).
  bool StartupDone() const { return !FirstTick; }

  // The method file commands with the header and name of the method file
  // last loaded or saved (MethodHead, MethodFileName).
  MethodFile& Method() { return *methodFile_; }
  // The sample page's data-file commands, the standards page's curve-file
  // commands and the emergency copy of the sample page's data (started by
  // the workstation entry, never by tests that build windows).
  DataFileCommands& SampleFileCommands() { return *sampleFile_; }
  CurveFileCommands& StandardsFileCommands() { return *standardsFile_; }
  EmergencyFileWriter& SampleEmergencyFile() { return *emergencyFile_; }
  // What the page commands ask of the pages (handed to PageCommands).
  PageServices& PageCommandServices() { return *pageServices_; }

  // The module bar's background colour (silver while the tool bar is off).
  void SetModuleBarColor(const QColor& color);
  QColor ModuleBarColor() const { return moduleBarColor_; }

  // The text shown while a close waits for an instrument operation to end.
  static QString CloseDeferredText();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The tests reach the parts through one access point.
  friend struct MainFormTestAccess;

  // ---- Components ----
  TStatusBar* StatusBar = nullptr;
  QStackedWidget* MainPanel = nullptr;
  // The module bar with its buttons, the tool bar with the file and run
  // buttons (the page commands find them by name), the instrument switches
  // (handed to their users) and the menus.
  MainModuleBar modules_;
  MainToolBar tools_;
  InstrumentSwitches switches_;
  MainMenus menus_;
  // The two status rows' labels.
  StatusRowLabels labels_;
  // The pages and windows.
  MainPages pages_;

  QTimer* TestTimer = nullptr;
  QTimer* AutoConnetTimer = nullptr;
  // Connection of the operation-log database; empty without "qelto.mdb".
  QString AdoConnectionString;
  // Whether the report page shows its upload button (the instrument
  // generation the start-up connection found).
  bool ResultUploadShown = false;
  // The page-command slots that the shown page binds (a child object).
  TPageCommands* PageCommands = nullptr;
  // The timers' start-up connection, status watches and keep-alive thread
  // (a child object).
  TStartupConnection* StartupConnection = nullptr;
  // True until the first TestTimer tick has run its start-up work.
  bool FirstTick = false;
  // The remembered busy picture (null when none).
  QIcon BusyIcon;
  // 1 from the moment an initialisation dialog is made until a run of its
  // steps has ended.  The connect routine opens the dialog only while it is
  // 0, so after a Skip later reconnections do not ask again.
  uint8_t InitDialogActive = 0;

  // The window's own parts: the band of the tool bar and the status rows,
  // the status rows' frames and the progress gauge inside status panel 2.
  TMyGuage* Guage = nullptr;
  QWidget* CoolBar = nullptr;
  MainStatusRows rows_;
  // Started by the accessory's timed runs and the automatic start.
  QTimer* MeasureSpanTimer = nullptr;
  QTimer* AutoStartTimer = nullptr;
  // Frames the receive thread accepted in the last second; counted in debug
  // mode, where status panel 3 shows it.
  std::atomic<int32_t> PacketRate{0};

  // The constructor's steps, in their order: the hosts and file commands;
  // the menus, bars, page area, status bar and timers; the pages (returns
  // the empty page shown until the first switch); the window and page
  // commands; the bar-code and speciation windows; the first page; the
  // start texts of the switches and panels; the close sequence and the
  // connect host.
  void BuildHosts();
  void BuildLayout();
  QWidget* BuildPages();
  void BuildCommands();
  void BuildSideWindows();
  void ShowFirstPage(QWidget* noPage);
  void ShowStartTexts();
  void BuildCloseRule();
  void BuildMenus();
  void BuildModuleBar(QWidget* place);
  void BuildCoolBar();
  void BuildStatusBar();
  void BuildTimers();
  void InstItemClick(QAction* item);
  void StartPacketRateCount();
  TSampleForm* BuildSamplePage();
  // Asks before unsaved results go (New, Open, loading a method); false
  // when the user kept them.
  bool ConfirmDropResults();
  TStdForm* BuildStandardsPage();
  TKVReportForm* BuildReportPage();

  Instrument& instrument_;
  ::Method& method_;
  Measurement& measurement_;
  Session& session_;
  LabDatabaseClient& labDatabase_;
  QColor moduleBarColor_;
  std::unique_ptr<PageServices> pageServices_;
  std::unique_ptr<TMainConnectHost> connectHost_;
  std::unique_ptr<TMainCloseHost> closeHost_;
  std::unique_ptr<CloseSequence> closeSequence_;
  std::unique_ptr<TMainMethodHost> methodHost_;
  std::unique_ptr<MethodFile> methodFile_;
  std::unique_ptr<TMainSetupHost> setupHost_;
  std::unique_ptr<TMainDataFileHost> dataFileHost_;
  std::unique_ptr<TMainCurveFileHost> curveFileHost_;
  std::unique_ptr<DataFileCommands> sampleFile_;
  std::unique_ptr<CurveFileCommands> standardsFile_;
  std::unique_ptr<EmergencyFileWriter> emergencyFile_;
  std::unique_ptr<TMainWindowPanels> panels_;
  std::unique_ptr<TMainSpeciationHost> speciationHost_;
  std::unique_ptr<TMainSamplePageHost> samplePageHost_;
  uint64_t lastFrameCount_ = 0;
  // A close waits for the end of the operation that holds the link.
  bool closeDeferred_ = false;
  // Says, while a close waits for an operation to end, that the program
  // closes then (not modal: the operation's Stop stays reachable).
  QPointer<TManualWarnForm> closeNotice_;
  // The curves were fitted since the standards page's curves were last
  // emptied: a standards page built now draws them.
  bool standardsCurvesFitted_ = false;
};

// The user's default locale identifier (0x0804 for Chinese, PRC), taken
// from the default QLocale.
int UserDefaultLocaleId();
