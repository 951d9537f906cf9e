#pragma once
// "Valve Control ": the eight valves of the speciation accessory, one by one
// from tick boxes ("Custom settings"), all at once, or by the presets
// "Normal", "Ultraviolet" and "Clean".  The states outlive the dialog in
// the method's ValveStates, so each opening shows the states the instrument
// last confirmed.
// Created, shown and freed by the speciation settings' "Valve" button.
#include <QDialog>
#include <array>
#include <cstdint>

class Instrument;
class Method;
class QCheckBox;
class QGroupBox;
class QPushButton;

class TGateControlForm : public QDialog {
  Q_OBJECT
 public:
  TGateControlForm(Instrument& instrument, Method& method, QWidget* owner = nullptr);

  void CheckBox9Click();
  void TurnOnBtnClick();
  void TurnAllOnClick();
  void TurnAllOffClick();
  // Preset 1 "Normal", 2 "Ultraviolet", 3 "Clean": all its valves off when
  // they are all on, else all on.
  void TogglePreset(int preset);
  void CloseBtnClick();

  // Whether preset 1..3 shows its "on" indicator.
  bool PresetIndicatorOn(int preset) const { return indicatorOn_[preset - 1]; }

  QCheckBox* CheckBox9 = nullptr;  // "Custom settings"
  QGroupBox* RzGroupBox1 = nullptr;
  QCheckBox* ValveBoxes[8] = {};   // CheckBox1 .. CheckBox8
  QPushButton* TurnOnBtn = nullptr;
  QPushButton* TurnAllOn = nullptr;
  QPushButton* TurnAllOff = nullptr;
  QPushButton* RzBitBtn1 = nullptr;  // "Normal"
  QPushButton* RzBitBtn2 = nullptr;  // "Ultraviolet"
  QPushButton* RzBitBtn3 = nullptr;  // "Clean"
  QPushButton* CloseBtn = nullptr;

 private:
  // Sends the eight states `wanted` with a 10 ms pause after each; one
  // warning lists the valves that failed.  ValveStates takes only the
  // states the instrument confirmed (a valve that failed keeps its own).
  void SendAllValves(const std::array<int32_t, 8>& wanted);
  // Sends one valve's state and waits for the reply; true when confirmed.
  bool SendValve(int valve, int state);
  void SetIndicator(int preset, bool on);
  // The other presets locked while `preset` is on.
  void LockOtherPresets(int preset);
  QPushButton* PresetButton(int preset) const;

  Instrument& instrument_;
  Method& method_;

  bool indicatorOn_[3] = {false, false, false};
};
