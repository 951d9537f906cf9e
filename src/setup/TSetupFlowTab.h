#pragma once
// The flow-circuit tab of the setup page (debug mode only): motor speed,
// motor steps and the furnace zero point, the valves, the washes, the stop
// of the liquid circuit and the washing volume.  Each control sends one or
// a few commands, waits for the reply and reports what failed.
//
// A wash ("1st washing", "Drain waste", "Washing with power") holds the
// link for up to minutes.  Meanwhile the tab's other commands are disabled
// and "Liquid circuit stop" cuts the wash's wait short: the wash then sends
// the stop of the flow circuit itself, at once.  A close of the main window
// stops a running wash the same way.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class IMainWindowPanels;
class Instrument;
class LongOperation;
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
  // True while a wash runs.
  bool WashRunning() const { return wash_ != nullptr; }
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
  // Runs one wash's `steps` (each shows its own failure unless stopped) as
  // the long operation `name`, showing `step`, with every other command of
  // the tab disabled, then "Finshed." when `finishedBox`; a stop meanwhile
  // ends the wait under way and halts the flow circuit instead.
  void RunWash(const QString& name, const QString& step, const std::function<void(LongOperation&)>& steps,
               bool finishedBox = true);
  // The stop of the flow circuit: one exchange; its failure shown.
  void HaltFlowCircuit();

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  IMainWindowPanels& panels_;
  LongOperation* wash_ = nullptr;  // the wash under way
};
