#pragma once
// The pages of the main window and the commands that follow the page shown.
//
// The main window shows one of five pages.  Generic commands (Save, Open,
// Print, Start, Stop ...) mean different things on different pages, so the
// window keeps sixteen page-command slots: every page switch empties them
// and the page shown binds its own operations.  A generic command calls its
// slot when it is bound and no measurement runs (Stop is never blocked); the
// tool buttons follow the slots after every switch and the menu items when
// their menu opens.
//
// The pages register the operations they offer with SetPageOperation; a slot
// is bound to the operation whether or not the page has registered it yet
// (an unregistered operation does nothing when called).
//
// GUI thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>

class Instrument;
class QAction;
class QMenu;
class QStackedWidget;
class QWidget;

// The sixteen slots.
enum PageSlot : int {
  SlotVertical = 0,
  SlotTile = 1,
  SlotCascade = 2,
  SlotRealTime = 3,
  SlotStart = 4,
  SlotStdBlank = 5,
  SlotStd = 6,
  SlotUnkBlank = 7,
  SlotUnk = 8,
  SlotStop = 9,
  SlotSave = 10,
  SlotSaveAs = 11,
  SlotOpen = 12,
  SlotExport = 13,
  SlotPrint = 14,
  SlotPreview = 15,
  PageSlotCount = 16,
};

// Page indexes: the order of the page list, of the module buttons and of the
// View menu's page items.
enum PageIndex : int {
  PageInstrument = 0,
  PageSetup = 1,
  PageSample = 2,
  PageStandards = 3,
  PageReport = 4,
  PageIndexCount = 5,
};

// The operations the pages offer to the slots.
enum class PageOperation : int {
  SampleArrangeVertical,
  SampleTileWindows,
  SampleCascadeWindows,
  SampleRealTimeScan,
  SampleStartMeasure,
  SampleStopMeasurement,
  SampleSaveClick,
  SampleSaveAsClick,
  SampleOpenClick,
  SampleExportClick,
  SamplePrintClick,
  SamplePreviewClick,
  StdArrangeVertical,
  StdTileWindows,
  StdCascadeWindows,
  StdSaveCurve,
  StdOpenCurve,
  StdPrintCurves,
  StdPreviewCurves,
  ReportExportData,
  ReportPrint,
  ReportPreview,
  // Bound to the run slots 5 to 8: does nothing.
  Nothing,
  Count,
};

// An operation of a page; `sender` is the control that triggered it (null
// when run by the program).
using PageOperationFn = std::function<void(QObject* sender)>;

struct PageServices;

// Registers in `services` (or with an empty function removes) the page's
// implementation of `operation`.  The arrangement commands of the sample
// and standards pages, the sample page's Start, Stop and Export, and the
// print and preview commands of the sample and standards pages, are
// registered from the start.
void SetPageOperation(PageServices& services, PageOperation operation, PageOperationFn fn);
// Runs the registered operation; nothing when none is registered.
void RunPageOperation(const PageServices& services, PageOperation operation, QObject* sender);
// Whether the operation can run: registered by its page (Nothing always is).
// A slot bound to an operation that is not available yet counts as empty,
// so its controls stay disabled instead of doing nothing.
bool PageOperationAvailable(const PageServices& services, PageOperation operation);

// What the page commands ask of the pages beyond the slot operations.  The
// main window owns it and fills in the routines of its pages; the defaults
// (a routine left empty) are stated with each member.
struct PageServices {
  // The sample page's axes follow the settings again (default: nothing).
  std::function<void()> ResetAxes;
  // A new measurement; false when the user kept the old one (default: true).
  std::function<bool()> NewMeasurement;
  // The File menu's emergency-file open (default: nothing).
  std::function<void()> OpenEmergencyFile;
  // The real-time settings dialog, shown modally (default: nothing).
  std::function<void()> ShowRealTimeSettings;
  // A standard was measured or a curve file loaded since the last new
  // measurement (default: false).
  std::function<bool()> StandardsTouched;
  // The atomizer is not ignited (default: the FireItem action is enabled,
  // or true when there is none).
  std::function<bool()> AtomizerNotIgnited;
  // The operations the pages offer, by PageOperation (SetPageOperation).
  std::array<PageOperationFn, static_cast<int>(PageOperation::Count)> Operations{};
};

// A bound slot: the window the operation belongs to and the operation.
struct PageCommand {
  QPointer<QObject> Window;
  PageOperation Operation = PageOperation::Count;
  bool Bound() const { return Operation != PageOperation::Count; }
};

// The controls the page commands drive; any may be null.
class TSetupForm;

struct PageCommandControls {
  std::array<QAction*, PageIndexCount> ModuleButtons{};
  std::array<QAction*, PageIndexCount> ViewPageItems{};
  QStackedWidget* MainPanel = nullptr;
  QList<QWidget*> Pages;  // by PageIndex
  // Builds a page whose entry in Pages is null when it is first shown (the
  // instrument and report pages, which a normal start does not show); it
  // returns the page, put into MainPanel.
  std::function<QWidget*(int)> BuildPage;
  // The setup page, whose checks a page change asks and whose groups a run
  // locks (null: none).
  QPointer<TSetupForm> SetupPage;

  QAction *NewBtn = nullptr, *OpenBtn = nullptr, *SaveBtn = nullptr, *PrintBtn = nullptr;
  QAction *StartBtn = nullptr, *AutoStartBtn = nullptr, *StopBtn = nullptr, *ReCalBtn = nullptr;
  QAction *CommBtn = nullptr, *TurnLampBtn = nullptr, *FireBtn = nullptr, *HeatBtn = nullptr;
  QAction *CoolingToolButton = nullptr, *StirToolButton = nullptr;

  QMenu *FileMenu = nullptr, *ViewMenu = nullptr, *MeasureMenu = nullptr;
  QAction *NewItem = nullptr, *OpenItem = nullptr, *OpenUrgItem = nullptr, *SaveItem = nullptr,
          *SaveAsItem = nullptr, *ExportItem = nullptr, *PrintItem = nullptr, *PreviewItem = nullptr;
  QAction *VertItem = nullptr, *TileItem = nullptr, *CascadeItem = nullptr;
  QAction *StartItem = nullptr, *mmStdBlankItem = nullptr, *mmStdItem = nullptr, *mmUnkBlankItem = nullptr,
          *mmUnkItem = nullptr, *StopItem = nullptr, *RealTimeItem = nullptr, *RealTimeSetItem = nullptr;
  QAction* FireItem = nullptr;

  // The controls of `window` found by their object names; the menu items of
  // the page commands that the File, View ("FileMenu", "ViewMenu") and
  // Measure ("MeasureMenu") menus do not hold yet are added to them.
  static PageCommandControls FromWindow(QWidget* window, const QList<QWidget*>& pages,
                                        QStackedWidget* mainPanel);
};

class Method;
class Measurement;
class Session;

class TPageCommands : public QObject {
  Q_OBJECT
 public:
  // Connects the generic commands' actions and the menus' opening to the
  // handlers below.  The module buttons and the View page items are the
  // window's: it calls SwitchPage.
  // `services`: the pages' routines (not owned; it outlives this object).
  TPageCommands(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                PageServices& services, const PageCommandControls& controls, QObject* parent = nullptr);

  const PageCommandControls& Controls() const { return c_; }
  PageServices& Services() { return services_; }
  const PageCommand& Slot(int slot) const;
  bool SlotBound(int slot) const {
    return Slot(slot).Bound() && PageOperationAvailable(services_, Slot(slot).Operation);
  }
  // Calls slot `slot` when bound (no measurement check); true when it ran.
  bool CallSlot(int slot, QObject* sender = nullptr);

  // Index of the first module button that is down; -1 when none.
  int PressedModuleIndex() const;
  // The page of `index`, built now when it was not yet; null outside 0..4.
  QWidget* PageByIndex(int index);
  // The index of the page shown; -1 when none.
  int ShownPageIndex() const;
  // Shows the page whose module button is down and binds its commands;
  // refuses (setup page, standard concentrations) while the auto-dilution
  // stock and standards do not agree.  Always true.
  bool SwitchPage();
  // Presses module button `index` and switches; nothing for an invalid index.
  void SelectPage(int index);
  // Presses the module button after the one that is down (wrapping) and
  // switches.
  void NextItemClick();
  // Enables the tool buttons by their slots and, while a measurement runs,
  // disables the start and instrument buttons.
  void UpdateToolButtons();
  // Disables (lock) or enables the setup page's twelve group boxes.
  void LockSetupControls(bool lock);
  // A run or real-time scan begins (true) or has ended (false): meanwhile
  // New, Open, Save and Print (tool buttons and File menu items), the View
  // page items and the Measure menu's start items are disabled, shortcuts
  // included; Stop stays.  Afterwards they follow their page's slots again.
  void LockForRun(bool running);
  // The text of a command refused while a measurement runs.
  static QString RunningCommandText();

  // ---- Handlers ----
  // A module button was pressed: its page is shown, unless a measurement
  // runs (refused with a message; the shown page's button stays down).
  void ModuleButtonClick();
  // The same for a View menu page item.
  void InstItemClick(QAction* item);
  void ViewMenuClick();
  void VertItemClick();
  void TileItemClick();
  void CascadeItemClick();
  void FileMenuClick();
  void NewItemClick();
  void OpenItemClick();
  void OpenUrgItemClick();
  void SaveItemClick();
  void SaveAsItemClick();
  void ExportItemClick();
  void PrintItemClick();
  void PreviewItemClick();
  void MeasureMenuClick();
  void RealTimeItemClick();
  void RealTimeSetItemClick();
  void StartItemClick();
  void AutoStartBtnClick();
  void StopItemClick();

 private:
  void ClearSlots();
  void Bind(int slot, QObject* window, PageOperation operation);
  void ShowOnly(int index);
  void RefuseToSetupPage();
  // The generic File command of `slot`: when the slot is bound; refused
  // with a message while a measurement runs.
  void GenericCommand(int slot, QObject* sender);
  // True (after the message and a log line) while a measurement runs.
  bool RefusedForRun(const char* command);
  // True (after saying so) while the instrument is offline.
  bool RefusedOffline();
  // True (after saying so) while the instrument reports other channels
  // than the kept rows (channels held back at a connect,
  // link/InstrumentConnect.h).
  bool RefusedForChannels();
  // True (after saying so) while the instrument has not confirmed the
  // method of the kept rows since a connect (Instrument::RunMethodUnconfirmed).
  bool RefusedForMethod();
  // The File and Measure menus' items by their slots.
  void EnableFileItems();
  void EnableMeasureItems();

  Instrument& instrument_;
  PageCommandControls c_;
  std::array<PageCommand, PageSlotCount> slots_{};
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  PageServices& services_;
};

// True while the sample page of `measurement` measures (its Measuring flag).
bool MeasurementRunning(Measurement& measurement);
