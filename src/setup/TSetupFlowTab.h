#pragma once
// The flow-circuit tab of the setup page (debug mode only): motor speed,
// motor steps and the furnace zero point, the valves, the washes, the stop
// of the liquid circuit and the washing volume.  Each control sends one or
// a few commands, waits for the reply and reports what failed.
#include <QWidget>
#include <array>
#include <cstdint>

class IMainWindowPanels;
class Instrument;
class Method;
class Measurement;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSetupFlowTab : public QWidget {
  Q_OBJECT
 public:
  TSetupFlowTab(Instrument& instrument, Method& method, Measurement& measurement, IMainWindowPanels& panels,
                QWidget* owner = nullptr);

  // Motor speed of the flow motor chosen; false on an empty or bad text and
  // when the frame could not be sent (a missing reply still gives true).
  bool ApplyMotorSpeed();
  void FlowPathButtonClick();
  void MicRzButtonClick();
  void MicAppRzButtonClick();
  void SetMVRzButtonClick();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void StopButtonClick();
  void Button7Click();
  void btnSXLClick();
  // Steps the furnace height motor was moved since the last zero-point
  // send (anticlockwise counts up).
  int32_t FurnaceZeroSteps = 0;

  QGroupBox* MotorSpeedGroupBox = nullptr;
  QRadioButton* ConRadioButton = nullptr;
  QRadioButton* MicRadioButton = nullptr;
  QRadioButton* HigRadioButton = nullptr;
  QRadioButton* MagRadioButton = nullptr;
  QRadioButton* ForewardRadioButton = nullptr;
  QRadioButton* InversionRadioButton = nullptr;
  QLineEdit* RevolvingSpeedEdit = nullptr;
  QPushButton* FlowPathButton = nullptr;
  QGroupBox* MotorStepGroupBox = nullptr;
  QRadioButton* ConRzRadioButton = nullptr;
  QRadioButton* MicRzRadioButton = nullptr;
  QRadioButton* HigRzRadioButton = nullptr;
  QRadioButton* CloRzRadioButton = nullptr;
  QRadioButton* AnCloRzRadioButton = nullptr;
  QLineEdit* SpeedRzEdit = nullptr;
  QPushButton* MicRzButton = nullptr;
  QPushButton* MicAppRzButton = nullptr;
  QGroupBox* ValveGroupBox = nullptr;
  std::array<QRadioButton*, 11> OpenButtons{};   // OpenButton_1 .. OpenButton_11
  std::array<QRadioButton*, 11> CloseButtons{};  // CloseButton_1 .. CloseButton_11
  QPushButton* SetMVRzButton = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* StopButton = nullptr;
  QPushButton* Button7 = nullptr;
  QGroupBox* WashVolumeGroupBox = nullptr;
  QLineEdit* edtSXL = nullptr;
  QPushButton* btnSXL = nullptr;

 private:
  void BuildForm();
  // Each button's operation holds the link for its whole length.
  void BindControls();

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  IMainWindowPanels& panels_;
};
