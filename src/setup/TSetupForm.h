#pragma once
// The setup page: instrument settings, sampling and measurement settings,
// standard concentrations, sample settings and, in debug mode, the flow
// circuit and information tabs.  The main window creates it once and docks
// it into its page area.  The page shows the method's values in
// its controls (the loaders), keeps one modified flag per parameter group
// for Apply, walks its tabs with Next and Previous and checks the standards
// before "Standard conc." is left, and loads method files ("Loading Method").
//
// Each tab is a class of its own (TSetupInstrumentTab, TSetupMeasureTab,
// TSetupStandardsTab, TSetupSamplesTab, TSetupFlowTab, TSetupInfoTab) that
// shares no control with another; the page holds the tab control, the
// buttons below it, the filter group, the hidden value holders and the
// modified flags, and runs Apply over the tabs (TSetupFormMeasure.cpp).  The
// form is built in TSetupFormLayout.cpp, the rest is in TSetupForm.cpp.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "core/ISetupPageHost.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ParamRecords.h"
#include "setup/SetupChanges.h"
#include "setup/TSetupInstrumentTab.h"
#include "setup/TSetupMeasureTab.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSetupStandardsTab.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "widgets/LazyWidget.h"

class IMainWindowPanels;
class Instrument;
class Measurement;
class Method;
class Session;
class TSetupFlowTab;
class TSetupInfoTab;
class TScanForm;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
struct RunState;

class TSetupForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kChangedMarkCount = SetupChanges::kChangedMarkCount;
  // Tab indexes.
  enum Tab : int {
    InstrumentTab = 0,
    MeasureTab = 1,
    ConcTab = 2,
    UnkSampleTab = 3,
    FlowTab = 4,
    SamplerTab = 5,
  };
  static constexpr int kStandardConcentrationPage = ConcTab;

  // The modified flags, by index into ChangedMarks.
  using ModifiedFlag = SetupChanges::ModifiedFlag;
  using enum SetupChanges::ModifiedFlag;

  // `panels`: the main window's panels the page refreshes; `host`: what the
  // page asks of the main window and the other pages (null: the defaults of
  // ISetupPageHost).
  TSetupForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
             IMainWindowPanels& panels, ISetupPageHost* host = nullptr, QWidget* owner = nullptr);
  ~TSetupForm() override;

  // ---- Modified flags ----
  // Flag per parameter group; 1 = Apply sends (or checks) the group.
  SetupChanges::Marks ChangedMarks{};
  // Marks every parameter group as modified: the next Apply sends them all.
  void MarkAllChanged();
  // Whether the group of `flag` waits for Apply; its mark cleared when the
  // group went to the instrument another way.
  bool Changed(ModifiedFlag flag) const { return ChangedMarks[flag] != 0; }
  void ClearChanged(ModifiedFlag flag) { ChangedMarks[flag] = 0; }

  // ---- Called by other modules ----
  // After a connect that kept the measured rows: the controls show the
  // run's method again (the connect put its defaults in them) and every
  // group is sent, as Apply does but without its question.  True when the
  // instrument took them all.
  bool SendRunMethod();
  // Default texts of gas, temperature, high voltage and the six lamp
  // currents (the program values stay); enables tabs 0 to 2.
  void ResetInstrumentDefaults();
  // Enables the instrument, measurement and standards tabs.
  void EnableParameterTabs();
  // The loaders of the blocks that have controls outside the tabs.
  void LoadMeasureOptions(const double* intTime);
  void LoadMeasureParams(MEASURE_PARAMS params);
  // The unit rows of the channels the instrument reported, the table
  // column counts and the result table's columns.
  void ShowChannelControls();
  // The column counts of StdGrid and SampleGrid for the channel
  // configuration (any configuration outside 0..6 leaves them).
  void SetTableColumnCounts();
  // The standard-concentration tab brought to the front, and whether it is
  // the tab in front.
  void ShowStandardConcentrationTab();
  bool StandardConcentrationTabShown() const;

  // ---- Handlers ----
  void FormShow();
  void NextPageBtnClick();
  void PreviousPageBtnClick();
  // Before a tab change: `leaving` is the tab being left.
  void PageControlChanging(int leaving);
  // After a tab change.
  void PageControlChange();
  // "Loading Method"; also the main window's open-method command (no sender).
  void LoadMeasureBtnClick(QObject* sender = nullptr);
  // Bound to no control: adds no channel.
  void ChannelAddButtonClick();

  // ---- Controls ----
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* InstrumentTabSheet = nullptr;
  QWidget* MeasureTabSheet = nullptr;
  QWidget* ConcSheet = nullptr;
  QWidget* UnkSampleTabSheet = nullptr;
  QWidget* FlowTabSheet = nullptr;  // holds the flow-circuit tab, FlowCircuitTab()
  QWidget* SamplerTabSheet = nullptr;  // holds the information tab, InformationTab()

  // Button group below the tabs.
  QGroupBox* RzGroupBox6 = nullptr;
  QPushButton* MeasureButton = nullptr;
  QPushButton* NextPageBtn = nullptr;
  QPushButton* PreviousPageBtn = nullptr;
  QPushButton* LoadMeasureBtn = nullptr;

  // Drop-down editors of the table cells, hidden until a cell is edited.
  QComboBox* ModalityComboBox = nullptr;
  QComboBox* UnitComboBox = nullptr;
  QComboBox* ZoneComboBox = nullptr;
  QComboBox* TrayComboBox = nullptr;

  // Outside the tabs: the filter group (debug mode only).
  QGroupBox* FilterGroupBox = nullptr;
  QComboBox* FilterTypeComboBox = nullptr;
  QLabel* FilterNumLabel = nullptr;
  QLineEdit* FilterEdit = nullptr;
  QPushButton* FilterButton = nullptr;
  QCheckBox* ZeroCheckBox = nullptr;
  QLabel* ZeroFilterLabel = nullptr;
  QLineEdit* ZeroFilterEdit = nullptr;

  // Hidden value holders.
  QGroupBox* SignalGroupBox = nullptr;
  QLineEdit* IntEdit = nullptr;
  QLineEdit* StdBlankRepeatEdit = nullptr;
  QLineEdit* UnkBlankRepeatEdit = nullptr;
  QLineEdit* RealTimeEdit = nullptr;
  QLineEdit* PushTimeEdit = nullptr;
  QLineEdit* AutoSaveEdit = nullptr;

  // Tab 0: channels, lamps, high voltage, gas and temperature.
  TSetupInstrumentTab& InstrumentSettingsTab() { return *instrumentTab_; }
  const TSetupInstrumentTab& InstrumentSettingsTab() const { return *instrumentTab_; }
  // Tab 1: measurement parameters, repeats, sampling and work mode, volumes,
  // furnace height and the debug groups.
  TSetupMeasureTab& MeasureSettingsTab() { return *measureTab_; }
  const TSetupMeasureTab& MeasureSettingsTab() const { return *measureTab_; }
  // Tab 2: the standards table, units, auto dilution and the standards' rack
  // (built when first shown or asked for).
  TSetupStandardsTab& StandardsTab() const { return *standardsTab_.Get(); }
  // Tab 3: the sample table and the sample racks (built when first shown or
  // asked for).
  TSetupSamplesTab& SamplesTab() const { return *samplesTab_.Get(); }
  // Whether the two tabs were built yet.
  bool StandardsTabBuilt() const { return standardsTab_.Built() != nullptr; }
  bool SamplesTabBuilt() const { return samplesTab_.Built() != nullptr; }
  // What the sample entry dialogs the two tables open remember between
  // their openings.
  SampleEntryMemory& EntryMemory() { return entryMemory_; }

  // What the page keeps for the standards and sample tabs while they are
  // not built, and hands them when they are.
  // The unit lists and the "Auto dilute" box (LoadConcUnits of the tab).
  void LoadConcUnits(STOCK_PARAMS params);
  // The window of the sample tab's scan button.
  void SetScanWindow(std::function<TScanForm*()> window);
  // The sample tab's scan button, shown for first-generation instruments.
  void ShowScanButton(bool shown);
  // With "Auto dilute" ticked: false when a stock concentration of the
  // configuration is 0 (CheckStockConcentration of the standards tab).
  bool CheckStockConcentration() const;
  // 2 when a standard exceeds its stock concentration with "Auto dilute"
  // ticked, else 0 (CheckAutoDiluteStandards(2) of the standards tab).
  int CheckAutoDiluteStandards() const;
  // Tab 4: the flow-circuit service controls (built when first shown or
  // asked for).
  TSetupFlowTab& FlowCircuitTab() { return *flowTab_.Get(); }
  // Tab 5: the lamp information write and the gas flow calibration (built
  // when first shown or asked for).
  TSetupInfoTab& InformationTab() { return *infoTab_.Get(); }

  // The twelve group boxes that are locked and unlocked together.
  std::array<QGroupBox*, 12> LockableGroupBoxes() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The form itself (TSetupFormLayout.cpp).
  void BuildForm();
  void BuildButtonGroup(QWidget* parent);
  void BuildFilterGroup(QWidget* parent);
  void BuildValueHolders(QWidget* parent);
  // The routine of ChannelAddButtonClick: returns true, does nothing else.
  bool AddChannel();
  int shownTab_ = 0;

  // ==== The Apply sequence (TSetupFormMeasure.cpp) ====
 public:
  // "Apply": the rack check, the busy text, the question; Yes runs
  // ApplyModifiedSettings; after Yes with success, and after No, the
  // standards follow the method's rows and the sample page repaints.
  void MeasureButtonClick();
  // The volume limits, then every flagged step in its fixed order; the first
  // failing step stops the sequence with its own and every later flag still
  // set (a failed gas step is passed over); generation 3 sends the sipper
  // speed on every call.  True when everything went through.
  bool ApplyModifiedSettings();
  // The hidden auto-save interval: stored only when it is a whole number.
  bool ValidateAutoSave();
  // Nothing to send for the cleaning option.
  bool ApplyCleaningOption();
  // The stop command, then a 100 ms pause in which no user input is taken.
  void SendStopCommand();
  // The filter group (debug mode).
  void FilterTypeComboBoxChange();
  void FilterButtonClick();
  void ZeroCheckBoxClick();


 private:
  // Binds Apply and the filter group.
  void BindMeasureControls();
  // True while ApplyModifiedSettings runs (its waits keep the event loop
  // running, so a second Apply must not start inside it).
  bool applyRunning_ = false;

  TSetupInstrumentTab* instrumentTab_ = nullptr;
  TSetupMeasureTab* measureTab_ = nullptr;
  // Built on first use; mutable: the const accessors build too.
  mutable LazyWidget<TSetupStandardsTab> standardsTab_;
  mutable LazyWidget<TSetupSamplesTab> samplesTab_;
  // Builds the two tabs into their sheets with what they would have been
  // given so far (TSetupFormLayout.cpp).
  TSetupStandardsTab* BuildStandardsTab();
  TSetupSamplesTab* BuildSamplesTab();
  // What an unbuilt tab would show: the stock parameters last loaded, the
  // unit rows and column counts last set, the scan button and its window.
  struct PendingTabState {
    STOCK_PARAMS stockParams{};
    int unitRowsMode = -1;
    int stdColumns = 0;
    int sampleColumns = 0;
    int scanButtonShown = -1;
    std::function<TScanForm*()> scanWindow;
  } pending_;
  // Set once the constructor is done.
  bool constructed_ = false;
  SampleEntryMemory entryMemory_;
  LazyWidget<TSetupFlowTab> flowTab_;
  LazyWidget<TSetupInfoTab> infoTab_;
  Instrument& instrument_;
  ISetupPageHost defaultHost_;
  ISetupPageHost* host_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
};
