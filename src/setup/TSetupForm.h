#pragma once
// The setup page: instrument settings, sampling and measurement settings,
// standard concentrations, sample settings and, in debug mode, the flow
// circuit and information tabs.  The main window creates it once and docks
// it into its page area.  The page shows the program-wide method values in
// its controls (the loaders), keeps one modified flag per parameter group
// for Apply, walks its tabs with Next and Previous and checks the standards
// before "Standard conc." is left, and loads method files ("Loading Method").
//
// The form is built in TSetupFormLayout.cpp; the behaviour is here and in
// TSetupForm.cpp.  The flow-circuit and the information tabs are classes of
// their own, TSetupFlowTab and TSetupInfoTab.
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
#include "setup/TSetupMeasureTab.h"
#include "setup/TSetupSamplesTab.h"
#include "setup/TSetupStandardsTab.h"

class IMainWindowPanels;
class Instrument;
class Measurement;
class Method;
class Session;
class TScanForm;
class TSetupFlowTab;
class TSetupInfoTab;

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QMenu;
class QAction;
class QTableView;
class QTableWidget;
class StdGridModel;
class SampleTableModel;
struct RunState;
class QTabWidget;
class TSpinEdit;

// The channel configuration (0..6) a non-zero channel mask stands for; -1
// for mask 0 and for values above 7.
int ChannelConfigOfMask(int32_t mask);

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

  // ---- Called by other modules ----
  // Default texts of gas, temperature, high voltage and the six lamp
  // currents (the program values stay); enables tabs 0 to 2.
  void ResetInstrumentDefaults();
  // Enables the instrument, measurement and standards tabs.
  void EnableParameterTabs();
  // The loaders: each shows one program-wide block in the page's controls.
  void LoadChannelSettings(CHANNEL_PARAMS params);
  void LoadGasTemperature(SAMPLING_PARAMS params);
  void LoadLampParams(LAMP_PARAMS params);
  void LoadMeasureOptions(const double* intTime);
  void LoadMeasureParams(MEASURE_PARAMS params);
  // The unit rows of the channels the instrument reported, the table
  // column counts and the result table's columns.
  void ShowChannelControls();
  // The column counts of StdGrid and SampleGrid for the channel
  // configuration (any configuration outside 0..6 leaves them).
  void SetTableColumnCounts();

  // The defaults after a connection: HVEdit := 280; the main currents :=
  // 40; the auxiliary currents := 40, or 0 for a mercury channel.
  void SetDefaultHighVoltage();
  void SetDefaultMainCurrents();
  void SetDefaultAuxCurrents();


  // ---- Instrument parameters (tab 0; TSetupFormInstrument.cpp) ----
  // A bar moved: LampStates from the bars, the lamp-current controls (and
  // the lamp currents sent), the channel configuration, the rows, then the
  // main window's panels and the other pages follow.
  void ElementBarChange();
  // LampChannelMask from the visible bars in use; a non-zero mask sets the
  // channel configuration, mask 0 keeps it.  Always true.
  bool DeriveChannelConfiguration();
  // Enables the current edits of the lit channels, shows or hides the main
  // window's lamp panels and, when the link is connected, sends the
  // currents (0, 0 for a stopped or hidden channel; one retry after 1 s).
  void UpdateLampCurrentControls();
  // The channel rows of tab 0 for the instrument's Status().DetectedChannelMode
  // (rows of absent channels hidden, the others moved up); a mercury channel
  // gets 40 and 0; the hidden "Simultaneously Lighting" list.
  void LayoutChannelControls();
  // The colour dialog of channel `tag` (0..2); on OK the channel colour is
  // stored and every place that shows channel colours repainted.
  void ColorPanelClick(int tag);
  void FirstColorPanelClick() { ColorPanelClick(0); }
  void SecondColorPanelClick() { ColorPanelClick(1); }
  void ThirdColorPanelClick() { ColorPanelClick(2); }
  // The three send operations.  Each checks its edits, stores each value
  // as it passes, sends (one retry) and shows its own message on a refused
  // value or a failed send; true when the instrument confirmed.
  bool ApplyGasFlows();
  bool ApplyLampCurrents();
  bool ApplyFurnaceAndHighVoltage();
  // HVEdit := `voltage` formatted "0".
  void ShowHighVoltage(double voltage);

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

  // ---- Lamp information (TSetupFormLampInfo.cpp) ----
  // Reads items 0, 5, 8, 9, 10, 12, 14 of `channel` (1..3) into its lamp
  // information record, each failure shown, with the progress in a busy
  // window.
  void ReadLampInformation(int channel);
  // The "Info" buttons: read the channel's lamp information and show it.
  void LampInfoButtonClick(int channel);
  void ALampBtnClick() { LampInfoButtonClick(1); }
  void BLampBtnClick() { LampInfoButtonClick(2); }
  void CLampBtnClick() { LampInfoButtonClick(3); }

  // ---- Controls ----
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* InstrumentTabSheet = nullptr;
  QWidget* MeasureTabSheet = nullptr;
  QWidget* ConcSheet = nullptr;
  QWidget* UnkSampleTabSheet = nullptr;
  QWidget* FlowTabSheet = nullptr;  // the flow-circuit tab, FlowCircuitTab()
  QWidget* SamplerTabSheet = nullptr;  // the information tab, InformationTab()

  // Button group below the tabs.
  QGroupBox* RzGroupBox6 = nullptr;
  QPushButton* MeasureButton = nullptr;
  QPushButton* NextPageBtn = nullptr;
  QPushButton* PreviousPageBtn = nullptr;
  QPushButton* LoadMeasureBtn = nullptr;

  // Tab 0: channel settings.
  QGroupBox* ChannelSettingGroupBox = nullptr;
  QLabel* FirstElementLabel = nullptr;
  QLabel* SecondElementLabel = nullptr;
  QLabel* ThirdElementLabel = nullptr;
  QLabel* FirstElement = nullptr;
  QLabel* SecondElement = nullptr;
  QLabel* ThirdElement = nullptr;
  QSlider* FirstElementBar = nullptr;
  QSlider* SecondElementBar = nullptr;
  QSlider* ThirdElementBar = nullptr;
  QPushButton* ALampBtn = nullptr;
  QPushButton* BLampBtn = nullptr;
  QPushButton* CLampBtn = nullptr;
  QLabel* FirstColorPanel = nullptr;
  QLabel* SecondColorPanel = nullptr;
  QLabel* ThirdColorPanel = nullptr;
  QLabel* MultiLampLabel = nullptr;
  QComboBox* MultiLampComboBox = nullptr;
  // Tab 0: high voltage and lamp currents.
  QGroupBox* VoltageGroupBox = nullptr;
  TSpinEdit* HVEdit = nullptr;
  TSpinEdit* A_LCEdit = nullptr;
  TSpinEdit* A_ALCEdit = nullptr;
  TSpinEdit* B_LCEdit = nullptr;
  TSpinEdit* B_BLCEdit = nullptr;
  TSpinEdit* C_LCEdit = nullptr;
  TSpinEdit* C_CLCEdit = nullptr;
  QLabel* A_LCLabel = nullptr;
  QLabel* B_LCLabel = nullptr;
  QLabel* C_LCLabel = nullptr;
  QLabel* A_ALCLabel = nullptr;
  QLabel* B_BLCLabel = nullptr;
  QLabel* C_CLCLabel = nullptr;
  // Tab 0: gas and temperature.
  QGroupBox* GasTempGroupBox = nullptr;
  TSpinEdit* GasEdit = nullptr;
  TSpinEdit* PBGasEdit = nullptr;
  TSpinEdit* TemperatureEdit = nullptr;
  QLabel* BurnerLabel = nullptr;
  TSpinEdit* BrightnessEdit = nullptr;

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

  // Tab 1: measurement parameters, repeats, sampling and work mode, volumes,
  // furnace height and the debug groups.
  TSetupMeasureTab& MeasureSettingsTab() { return *measureTab_; }
  const TSetupMeasureTab& MeasureSettingsTab() const { return *measureTab_; }
  // Tab 2: the standards table, units, auto dilution and the standards' rack.
  TSetupStandardsTab& StandardsTab() { return *standardsTab_; }
  const TSetupStandardsTab& StandardsTab() const { return *standardsTab_; }
  // Tab 3: the sample table and the sample racks.
  TSetupSamplesTab& SamplesTab() { return *samplesTab_; }
  const TSetupSamplesTab& SamplesTab() const { return *samplesTab_; }
  // Tab 4: the flow-circuit service controls.
  TSetupFlowTab& FlowCircuitTab() { return *flowTab_; }
  // Tab 5: the lamp information write and the gas flow calibration.
  TSetupInfoTab& InformationTab() { return *infoTab_; }

  // The twelve group boxes that are locked and unlocked together.
  std::array<QGroupBox*, 12> LockableGroupBoxes() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The form itself (TSetupFormLayout.cpp).
  void BuildForm();
  QWidget* BuildInstrumentTab();
  void BuildButtonGroup(QWidget* parent);
  void BuildFilterGroup(QWidget* parent);
  void BuildValueHolders(QWidget* parent);
  // The change handlers of the modified flags.
  void BindModifiedFlags();
  // The constructor's column widths of the two tables.
  void SetInitialColumnWidths();
  // The routine of ChannelAddButtonClick: returns true, does nothing else.
  bool AddChannel();
  // Binds the bars and the colour panels of tab 0.
  void BindInstrumentControls();
  // Sends the six currents with one retry after 1 s; false when the
  // instrument did not confirm either.
  bool SendLampCurrents(const std::array<int, 6>& currents);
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

  // Where the sample page's run state comes from (the sample page when
  // unset); the delete commands keep the run's position and the page's
  // reference to its current row valid.
  std::function<RunState*()> SampleRunState;

 private:
  // Binds Apply, the filter group and the lamp information buttons.
  void BindMeasureControls();
  void BindServiceControls();
  // True while ApplyModifiedSettings runs (its waits keep the event loop
  // running, so a second Apply must not start inside it).
  bool applyRunning_ = false;

  TSetupMeasureTab* measureTab_ = nullptr;
  TSetupStandardsTab* standardsTab_ = nullptr;
  TSetupSamplesTab* samplesTab_ = nullptr;
  TSetupFlowTab* flowTab_ = nullptr;
  TSetupInfoTab* infoTab_ = nullptr;
  Instrument& instrument_;
  ISetupPageHost defaultHost_;
  ISetupPageHost* host_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  IMainWindowPanels& panels_;
};
