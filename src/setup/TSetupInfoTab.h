#pragma once
// The information tab of the setup page (debug mode only): the group that
// writes every item of a lamp's information, and the zero and terminal
// points of the gas flow calibration.
#include <QWidget>

class Instrument;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSetupInfoTab : public QWidget {
  Q_OBJECT
 public:
  explicit TSetupInfoTab(Instrument& instrument, QWidget* owner = nullptr);

  // Writes every item of the channel chosen in cbLampCh.
  void btnLampWriteClick();
  void btnAirWriteClick();

  QGroupBox* GasFlowGroupBox = nullptr;
  QRadioButton* rbAir1 = nullptr;
  QRadioButton* rbAir2 = nullptr;
  QLineEdit* txtValueStart = nullptr;
  QLineEdit* txtValueEnd = nullptr;
  QPushButton* btnAirWrite = nullptr;
  QGroupBox* LampWriteGroupBox = nullptr;
  QComboBox* cbLampCh = nullptr;
  QGroupBox* LampInfoGroupBox = nullptr;
  QLineEdit* txtLampID1 = nullptr;
  QLineEdit* txtLampID2 = nullptr;
  QLineEdit* txtLampID3 = nullptr;
  QComboBox* cbLampName = nullptr;
  QDateEdit* tmDate = nullptr;
  QLineEdit* txtLampA = nullptr;
  QLineEdit* txtLampLA = nullptr;
  QLineEdit* txtLampV = nullptr;
  QLineEdit* txtLampT = nullptr;
  QLineEdit* txtLampUsed = nullptr;
  QPushButton* btnLampWrite = nullptr;

 private:
  void BuildForm();
  // Each button's operation holds the link for its whole length.
  void BindControls();

  Instrument& instrument_;
};
