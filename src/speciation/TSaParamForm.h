#pragma once
// The settings dialog of the speciation accessory, "Param Setting".  The
// main window creates it once with its Instrument and itself as owner and
// keeps it for the whole run; each showing lays the channel rows out again
// (by the channel mode the Instrument's status holds) and loads the values
// in force.  Its commands go out on that Instrument's link.
//
// Tab "AF Parameters": one row per channel (element, colour, lamp-state bar,
// lamp information) shown by the detected channel mode, the lamp currents
// and high voltage, gas flows, atomizer, reading time, cooling and stirring.
// A lamp-state bar commands the lamps at once.
//
// Tab "PumpParams": one or two pumps, the flush run, the pressure limits
// with their unit, the flow and the gradient program of up to ten rows.
// The pump count and the gradient switch take effect when clicked.
//
// Numeric fields are line edits that keep the typed text: the checks that
// read them report a text that is no number.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/ParamRecords.h"
#include "widgets/LazyWidget.h"

class IMainWindowPanels;
class ISpeciationHost;
class Instrument;
class LongOperation;
class Measurement;
class Method;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTableWidget;
class QWidget;

class TSaParamForm : public QDialog {
  Q_OBJECT
 public:
  // Element index of mercury: its lamp runs on the main current alone.
  static constexpr int kMercuryElement = 8;

  // `panels`: the main window's panels; `host`: what the dialog asks of the
  // main window and the sample page.
  TSaParamForm(Instrument& instrument, Method& method, Measurement& measurement, IMainWindowPanels& panels,
               ISpeciationHost& host, QWidget* owner);
  ~TSaParamForm() override;

  // Shows the dialog modally (through ShowModal) and returns its result.
  // Each showing lays out the channel rows of the detected channel mode
  // with their elements and loads the fields from the values in force, so
  // "Ok" on an untouched dialog closes without storing or sending
  // anything.  "Ok" applies what was edited since the dialog was shown or
  // since the last Apply that went through whole; untouched, it sends
  // nothing.  A value the sequence refused keeps the dialog open with that
  // field focused; Ok pressed again without an edit sends nothing and says
  // the refusal once more.  After an apply sequence the main window's
  // pages show the values it stored (ISpeciationHost::SettingsApplied).
  int ShowSettings();
  // True when a field, box or grid cell differs from what the dialog
  // showed when it was loaded or shown.
  bool Edited() const;

  // ---- Dialog buttons and the apply sequence ----
  void OkBtnClick();
  void ApplyBtnClick();
  void CancelBtnClick();
  void gateBtnClick();
  // Checks, stores and sends both tabs; each failing step shows its message
  // and the next step follows.  False when a field held no number where the
  // sequence stores one (the sequence ends there).
  bool ApplySettings();
  bool UpdateActiveChannelMask();
  // True when channel 0 (A), 1 (B) or 2 (C) has its row shown.
  bool ChannelRowShown(int channel) const;
  bool ApplyGasFlows();
  bool ApplyLampCurrents();
  bool ApplyFurnaceAndHighVoltage();
  // The furnace height set and moved to, inside the long operation `op`
  // (its Stop ends the move); false when refused, failed or stopped.
  bool ApplyAtomizerHeight(LongOperation& op);
  bool StoreReadTimeAndHeight();
  // Sends the gradient program: start, three frames per row, end; one
  // message when any row failed.
  bool SendGradientProgram(GRADIENT_PARAMS program);
  // The gradient grid's rows as a program; a cell that holds no number is
  // refused with a message naming its row and column (nullopt).
  std::optional<GRADIENT_PARAMS> GradientFromGrid();
  // True when every row fits the pump's frames: segment times from 0 on in
  // ascending order, each segment at most 65535 s, shares within 0..100,
  // flow x 1000 and upper pressure within 0..65535.
  static bool GradientProgramValid(const GRADIENT_PARAMS& program);
  // The field the last apply sequence refused first (null: none).
  QWidget* RefusedField() const { return refusedField_; }
  // The first row (counted from 1) that breaks those rules, or 0.
  static int FirstInvalidGradientRow(const GRADIENT_PARAMS& program);
  static constexpr char kGradientRefused[] =
      "The gradient program was not sent: the times must ascend (at most 1092 min a row), A% and B% lie within "
      "0~100, the flow within 0~65.535 ml/min and the upper pressure within 0~65535.";

  // ---- AF Parameters ----
  void ShowChannels();
  void ElementBarChange();
  void ApplyLampStates();
  // Lamp information of channel 1 (A), 2 (B) or 3 (C).
  void LampInfoClick(int channel);
  void ALampBtnClick() { LampInfoClick(1); }
  void BLampBtnClick() { LampInfoClick(2); }
  void CLampBtnClick() { LampInfoClick(3); }
  // Colour of channel 0 (A), 1 (B) or 2 (C).
  void ColorPanelClick(int channel);
  void SetAtomHeightBoxClick();

  // The current speciation sample (1 at start).
  int32_t SaCurrentSampleNo = 1;

  // ---- PumpParams ----
  void OnePumpBtnClick();
  void TwoPumpBtnClick();
  void UseGradTableBoxClick();
  void ChangeFlushPumpParamBoxClick();
  // The pressure unit changed to mpa (true) or psi (false).
  void PressureUnitChanged(bool mpa);
  void AddBtnClick();
  void DelBtnClick();
  void StopBtnClick();
  void btnStyleClick();
  void EnablePumpControls(bool twoPumps, bool gradientOn);
  void LoadGradientTable(const GRADIENT_PARAMS& program);
  // The cell rule for a change of the text of grid column `column`, row
  // `row` (row 0 is the header row, data rows count from 1) while typing.
  // A text that is no integer is kept; its "Invalid entry!" box is shown
  // once the event loop runs again, never inside the editor's handler.
  void GradTableGridSetEditText(int column, int row, const QString& text);
  // Rows of the gradient grid with its header row (at least 2).
  int GridRowCount() const;
  // Text of grid cell (column, row); data rows count from 1.
  QString GridCell(int column, int row) const;
  void SetGridCell(int column, int row, const QString& text);
  // The line edit of the grid cell being edited, or null.
  QLineEdit* GridEditor() const;

  bool Applied = false;

  QTabWidget* PageControl = nullptr;
  QWidget* MainPanel = nullptr;

  // Channel rows, A, B, C.
  QLabel* AChannelLabel = nullptr;
  QLabel* BChannelLabel = nullptr;
  QLabel* CChannelLabel = nullptr;
  QLabel* FirstElementLabel = nullptr;
  QLabel* SecondElementLabel = nullptr;
  QLabel* ThirdElementLabel = nullptr;
  QPushButton* ALampBtn = nullptr;
  QPushButton* BLampBtn = nullptr;
  QPushButton* CLampBtn = nullptr;
  QLabel* FirstColorPanel = nullptr;
  QLabel* SecondColorPanel = nullptr;
  QLabel* ThirdColorPanel = nullptr;
  QSlider* FirstElementBar = nullptr;
  QSlider* SecondElementBar = nullptr;
  QSlider* ThirdElementBar = nullptr;
  QLabel* A_LCLabel = nullptr;
  QLabel* B_LCLabel = nullptr;
  QLabel* C_LCLabel = nullptr;
  QLineEdit* A_LCEdit = nullptr;
  QLineEdit* B_LCEdit = nullptr;
  QLineEdit* C_LCEdit = nullptr;
  QLabel* A_ALCLabel = nullptr;
  QLabel* B_BLCLabel = nullptr;
  QLabel* C_CLCLabel = nullptr;
  QLineEdit* A_ALCEdit = nullptr;
  QLineEdit* B_BLCEdit = nullptr;
  QLineEdit* C_CLCEdit = nullptr;
  QLineEdit* HVEdit = nullptr;
  QLineEdit* CarrierGasEdit = nullptr;
  QLineEdit* SupportGasEdit = nullptr;
  QCheckBox* SetAtomHeightBox = nullptr;
  QLabel* AtomHeightLabel = nullptr;
  QLineEdit* AtomHeightEdit = nullptr;
  QLineEdit* TemperatureEdit = nullptr;
  QLineEdit* ReadTimeEdit = nullptr;
  QLabel* BrightnessLabel = nullptr;
  QLineEdit* BrightnessEdit = nullptr;
  QLabel* FilterLabel = nullptr;
  QLineEdit* FilterEdit = nullptr;
  QCheckBox* chkCooling = nullptr;
  QCheckBox* chkStirring = nullptr;

  // Pump tab.
  QWidget* PumpTab = nullptr;
  QRadioButton* OnePumpBtn = nullptr;
  QRadioButton* TwoPumpBtn = nullptr;
  QCheckBox* ChangeFlushPumpParamBox = nullptr;
  QGroupBox* FlushGroup = nullptr;
  QLineEdit* EmptyFlowEdit = nullptr;
  QLineEdit* EmptyTimeEdit = nullptr;
  QRadioButton* PsiBtn = nullptr;
  QRadioButton* MpaBtn = nullptr;
  QLineEdit* MaxPressureEdit = nullptr;
  QLineEdit* MinPressureEdit = nullptr;
  QLineEdit* FlowEdit = nullptr;
  QCheckBox* UseGradTableBox = nullptr;
  QTableWidget* GradTableGrid = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* StopBtn = nullptr;
  QPushButton* btnStyle = nullptr;

  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* gateBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  IMainWindowPanels& panels_;
  ISpeciationHost& host_;
  QWidget* BuildAfTab();
  // Element labels, channel rows and the fields of "AF Parameters" from
  // the values in force: gases, temperature, the lamps' currents and high
  // voltage, the reading time, the height, the hidden brightness and
  // filter.
  void LoadValuesInForce();
  // Every field's text, box state and grid cell, to tell an edit.
  QStringList FieldTexts() const;
  QWidget* BuildPumpTab();
  void LoadPumpTab();
  void LoadColorPanels();
  // The bars and Info buttons on or off while a lamp command waits.
  void SetLampCommandsEnabled(bool on);
  // Sets the grid's data rows to `dataRows` (empty new rows).
  void SetGridDataRows(int dataRows);
  // Writes entry `index` of `program` into grid row index + 1.
  void FillGridRow(int index, const GRADIENT_PARAMS& program);
  // Converts the two limits and, with the gradient on, column 5 of every
  // row; false at a value that is no integer (the ones before it stay
  // converted).
  bool ConvertPressures(bool toMpa);

  // Tells a refused value; the first refused field of a sequence is kept
  // for Ok to return to.
  void Refuse(QWidget* field, const QString& text);
  // Shows the tab of the refused field and puts the focus there.
  void ShowRefusedField();
  // Every shown field Ok sends or stores checked before anything is sent;
  // the first one refused is told (Refuse) and false.  Hidden fields are
  // left to their steps.
  bool ShownFieldsAccepted();
  // A field read for storing; a text that is no number is refused, which
  // ends the sequence.
  std::optional<int> StoredInteger(QLineEdit* field);
  std::optional<double> StoredNumber(QLineEdit* field);
  // Gives every field a row as high as the face's line needs, and the
  // dialog the height its rows need.
  void FitRowsToFace();

  bool loading_ = false;
  QStringList shownFields_;
  // The fields as the last apply sequence read them, and what it refused.
  QStringList appliedFields_;
  QWidget* refusedField_ = nullptr;
  QString refusedText_;
  // The last apply sequence ran every step without a refusal or a failure.
  bool lastApplyWhole_ = false;
  // The lamp step of the running sequence passed its checks and stored the
  // currents (whether or not the instrument took them).
  bool lampCurrentsTaken_ = false;
  bool twoPumpsShown_ = false;
  bool mpaShown_ = false;
  QButtonGroup* pumpGroup_ = nullptr;
  QButtonGroup* unitGroup_ = nullptr;
  class GridDelegate;
  GridDelegate* gridDelegate_ = nullptr;
};

