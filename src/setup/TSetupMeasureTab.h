#pragma once
// The "Sampling and meas. settings" tab of the setup page: the measurement
// parameters and their checks, the number of repeats, the sampling mode,
// the work mode and volumes (stored, turned into valve open times and
// sent), the furnace height, the sipper pump of generation-3 instruments
// and, in debug mode, the valve constant and the automatic adjustment of
// the reference light.
#include <QWidget>
#include <functional>

#include "core/ParamRecords.h"
#include "setup/SetupChanges.h"

class Instrument;
class Measurement;
class Method;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TSpinEdit;
struct RunState;

class TSetupMeasureTab : public QWidget {
  Q_OBJECT
 public:
  // `marks`: the page's modified flags the controls set; `page`: the setup
  // page, locked while the furnace moves.
  TSetupMeasureTab(Instrument& instrument, Method& method, Measurement& measurement, SetupChanges::Marks& marks,
                   QWidget& page, QWidget* owner = nullptr);

  // The measurement parameters in the controls.
  void ShowMeasureParams(MEASURE_PARAMS params);
  // Sampling mode from the auto sampler's presence, and the high-washing box.
  void ShowSamplingOptions();
  void LoadVolumes(SAMPLING_PARAMS params);
  // Manual interval editable exactly while manual sampling is chosen.
  void UpdateManualIntervalState();

  // The checks of the measurement parameters: each reads its control, shows
  // its own message on a refused text and stores the value only when it is
  // accepted.
  bool ValidateStdRepeat();
  bool ValidateUnkRepeat();
  bool ValidateStdZeroRepeat();
  bool ValidateManualDelayTime();
  bool ValidateDelayTime();
  bool ValidateReadTime();
  bool ValidateReadType();
  bool ValidateMeaMethod();
  bool ValidateBlankLimit();
  bool ValidateSampleNum();
  // The volume limits of the work mode chosen on the tab; shows the first
  // failing test's message.
  bool CheckVolumeLimits();
  // The work mode the radio buttons choose: 0 fluorescence, 1 micro
  // samples, 2 trace mercury.
  int ChosenWorkMode() const;
  // Work mode, volumes, valve constant and valve times stored and sent
  // (command 99); micro samples first initialise the micro syringe.
  bool ApplyVolumes();
  // Host, sampling and work mode sent (command 106); then IsASC.
  bool ApplySamplingMode();
  // The sipper pump (motor 4) at SipperSpeed, direction 1; false after its
  // box when the instrument did not take it.
  bool ApplySipperSpeed();
  // The valve constant group's button: ApplyVolumes, result ignored.
  void AscMVButtonClick();
  // Either sampling radio button: IsASC, the manual interval, the flag.
  void AutoRadioButtonClick();
  void ReMeasureBlankCheckBoxClick();
  void HighWashCheckBoxClick();

  // A typed furnace height: marks its group as soon as it is valid; once
  // the edit is `finished`, a refused height is said.
  void HeightEditChange(bool finished);
  // True for a furnace height the instrument takes: 0..22 mm.
  static bool IsFurnaceHeightValid(long long height);
  // Sends HeightEdit's height, adjusts the furnace and reads the height
  // back into HeightEdit; false when the height is refused or a step fails.
  bool ApplyFurnaceHeight();
  void StoInitButtonClick();
  void HeightButtonClick();
  // Reference light automatic adjustment of channel A, B, C.
  void AdjustReferenceLight(int channel);
  void Button5Click() { AdjustReferenceLight(1); }
  void Button6Click() { AdjustReferenceLight(2); }
  void Button8Click() { AdjustReferenceLight(3); }

  // ---- What the main window and the connection show on the tab ----
  void SetBlankLimitText(const QString& text);
  // The furnace height read back from the instrument, in whole mm.
  void ShowFurnaceHeight(int height);
  // The reading time in force (seconds), set elsewhere (the speciation
  // settings).
  void ShowReadTime(int seconds);
  // The generation-3 controls shown or hidden.
  void ShowKV3Controls(bool shown);

  // Measurement parameters.
  QGroupBox* MeaParamGroupBox = nullptr;
  QComboBox* ReadTypeComboBox = nullptr;
  QComboBox* MeaMethodComboBox = nullptr;
  TSpinEdit* ReadTimeEdit = nullptr;
  QLineEdit* DelayTimeEdit = nullptr;
  QLabel* ManualDelayTimeLabel = nullptr;
  TSpinEdit* ManualDelayTimeEdit = nullptr;
  QLineEdit* BlankLimitEdit = nullptr;
  QLabel* Label49 = nullptr;
  QComboBox* DepthComboBox = nullptr;
  // Number of repeats.
  QGroupBox* RzGroupBox7 = nullptr;
  TSpinEdit* StdZeroRepeatEdit = nullptr;
  TSpinEdit* StdRepeatEdit = nullptr;
  TSpinEdit* UnkRepeatEdit = nullptr;
  // Sampling mode, and the hidden blank-interval and high-washing boxes.
  QGroupBox* AddStyeGroupBox = nullptr;
  QRadioButton* AutoRadioButton = nullptr;
  QRadioButton* ManualRadioButton = nullptr;
  QCheckBox* ReMeasureBlankCheckBox = nullptr;
  TSpinEdit* SampleNumEdit = nullptr;
  QCheckBox* HighWashCheckBox = nullptr;
  // Work mode and volumes.
  QGroupBox* RzGroupBox5 = nullptr;
  QRadioButton* CommonRadioButton = nullptr;
  QRadioButton* MicInjectRadioButton = nullptr;
  QRadioButton* MicHgRadioButton = nullptr;
  QGroupBox* RzGroupBox8 = nullptr;
  QLineEdit* HClFirstEdit = nullptr;
  QLineEdit* HClSecondEdit = nullptr;
  QLineEdit* SampleEdit = nullptr;
  // Auto-sampler valve constant (debug mode only).
  QGroupBox* RzGroupBox9 = nullptr;
  QLineEdit* AscMVEdit = nullptr;
  QPushButton* AscMVButton = nullptr;
  // Furnace height.
  QGroupBox* RzGroupBox3 = nullptr;
  TSpinEdit* HeightEdit = nullptr;
  QPushButton* StoInitButton = nullptr;
  QPushButton* HeightButton = nullptr;
  // Reference light automatic adjustment (debug mode only).
  QGroupBox* RzGroupBox10 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button8 = nullptr;
  // Sipper pump (instrument generation 3 only).
  QGroupBox* KV3GroupBox = nullptr;
  TSpinEdit* SipperPumEdit = nullptr;
  // Hidden group "Host mode", read only by ApplySamplingMode.
  QGroupBox* HostModeGroupBox = nullptr;
  QRadioButton* KVRadioButton = nullptr;
  QRadioButton* PARadioButton = nullptr;

 private:
  void BuildForm();
  void BuildHostModeGroup();
  // The change handlers of the modified flags and the buttons.
  void BindControls();
  RunState* CurrentRunState() const;

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  SetupChanges::Marks& marks_;
  QWidget& page_;
};
