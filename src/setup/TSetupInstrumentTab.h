#pragma once
// The "Instrument settings" tab of the setup page: the element bars and
// what follows a bar's move, the channel rows, the colour panels, the lamp
// information buttons, the high voltage and lamp currents, gas and
// temperature, and the three send operations (gas flows, lamp currents,
// furnace and high voltage).
#include <QWidget>
#include <array>
#include <cstdint>

#include "core/ParamRecords.h"
#include "setup/SetupChanges.h"

class IMainWindowPanels;
class ISetupPageHost;
class Instrument;
class Measurement;
class Method;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class TSpinEdit;

// The channel configuration (0..6) a non-zero channel mask stands for; -1
// for mask 0 and for values above 7.
int ChannelConfigOfMask(int32_t mask);

class TSetupInstrumentTab : public QWidget {
  Q_OBJECT
 public:
  // `marks`: the page's modified flags the controls set; `panels`: the main
  // window's panels that follow the lamps; `host`: told when the channels
  // of the standards change.
  TSetupInstrumentTab(Instrument& instrument, Method& method, Measurement& measurement, SetupChanges::Marks& marks,
                      IMainWindowPanels& panels, ISetupPageHost& host, QWidget* owner = nullptr);

  // The loaders: each shows one block of the method in the tab's controls.
  void LoadChannelSettings(CHANNEL_PARAMS params);
  void LoadGasTemperature(SAMPLING_PARAMS params);
  void LoadLampParams(LAMP_PARAMS params);
  // Default texts of gas, temperature, high voltage and the six lamp
  // currents (the program values stay).
  void ShowDefaultTexts();
  // The defaults after a connection: HVEdit := 280; the main currents :=
  // 40; the auxiliary currents := 40, or 0 for a mercury channel.
  void SetDefaultHighVoltage();
  void SetDefaultMainCurrents();
  void SetDefaultAuxCurrents();

  // A bar moved: LampStates from the bars, the lamp-current controls (and
  // the lamp currents sent), the channel configuration, the rows, then the
  // main window's panels and the standards follow; ChannelsChanged last.
  void ElementBarChange();
  // LampChannelMask from the visible bars in use; a non-zero mask sets the
  // channel configuration, mask 0 keeps it.  Always true.
  bool DeriveChannelConfiguration();
  // Enables the current edits of the lit channels, shows or hides the main
  // window's lamp panels and, when the link is connected, sends the
  // currents (0, 0 for a stopped or hidden channel; one retry after 1 s).
  void UpdateLampCurrentControls();
  // The channel rows for the instrument's Status().DetectedChannelMode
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

  // Reads items 0, 5, 8, 9, 10, 12, 14 of `channel` (1..3) into its lamp
  // information record, with the progress in a long operation's window; the
  // first failure ends it and is shown (one box).  True when every item was
  // read; false too when its Stop ended the reading.
  bool ReadLampInformation(int channel);
  // The "Info" buttons: read the channel's lamp information and show it
  // (no window when an item was not read).
  void LampInfoButtonClick(int channel);
  void ALampBtnClick() { LampInfoButtonClick(1); }
  void BLampBtnClick() { LampInfoButtonClick(2); }
  void CLampBtnClick() { LampInfoButtonClick(3); }

  // ---- What the main window shows on the tab ----
  // Every element bar to "in use" (a bar that moves runs ElementBarChange).
  void SetElementBarsInUse();
  // The element bars show the lamp states set elsewhere (the speciation
  // settings' bars), without running ElementBarChange: a later move of one
  // bar here then keeps the others' states.
  void ShowLampStates();
  // The brightness edit's text; the brightness now in force shown without
  // marking it for sending (the instrument has it already).
  QString BrightnessText() const;
  void ShowBrightness(int brightness);
  // The colour panels from the channel colours of SystemParams.
  void ShowChannelColors(const SYSTEM_PARAMS& system);
  // The element names of the channels that carry an element.
  void ShowElements(const CHANNEL_PARAMS& channels);

  // Channel settings.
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
  // High voltage and lamp currents.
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
  // Gas and temperature.
  QGroupBox* GasTempGroupBox = nullptr;
  TSpinEdit* GasEdit = nullptr;
  TSpinEdit* PBGasEdit = nullptr;
  TSpinEdit* TemperatureEdit = nullptr;
  QLabel* BurnerLabel = nullptr;
  TSpinEdit* BrightnessEdit = nullptr;

 signals:
  // The channels in use changed: the tables' columns follow.
  void ChannelsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  // The bars, the colour panels, the lamp information buttons and the
  // change handlers of the modified flags.
  void BindControls();
  // Sends the six currents with one retry after 1 s; false when the
  // instrument did not confirm either.
  bool SendLampCurrents(const std::array<int, 6>& currents);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  SetupChanges::Marks& marks_;
  IMainWindowPanels& panels_;
  ISetupPageHost& host_;
};
