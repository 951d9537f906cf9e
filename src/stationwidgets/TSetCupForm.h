#pragma once
// "Set Tube": a name with its numbering (mode 1), or a start or fixed vial
// position (mode 2), or one start position (mode 3, captioned "Position").
// OK checks the fields and writes the answer into CupNameMode, CupBaseName
// and CupNumber, or CupStartMode and CupPosition (stationwidgets/SampleEntryMemory.h);
// an empty field shows its message and keeps the dialog open.
//
// Use: construct, set PresetName (mode 1) and the spin edits' maxima, call
// ShowForMode, then read the values when it gives QDialog::Accepted (or
// Confirmed is set).
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

struct SampleEntryMemory;

class TSetCupForm : public QDialog {
  Q_OBJECT
 public:
  enum Mode { NameMode = 1, PositionMode = 2, OnePositionMode = 3 };

  explicit TSetCupForm(SampleEntryMemory& entry, QWidget* owner = nullptr);

  // Prepares the dialog for `mode` and shows it modally; its result.
  int ShowForMode(int mode);
  // Mode 1 or 2 the dialog was prepared for (mode 3 counts as 2); 0 before.
  int SetCupMode = 0;

  void FormShow();
  void Button1Click();
  void chkAutoNOClick();
  void StartPosRadioButtonClick();
  void FixedPosRadioButtonClick();
  void ChkClick();

  QString PresetName;
  bool Confirmed = false;

  QLabel* NameLabel = nullptr;
  QLineEdit* NameEdit = nullptr;
  QRadioButton* StartPosRadioButton = nullptr;
  QSpinBox* StartPosEdit = nullptr;
  QRadioButton* FixedPosRadioButton = nullptr;
  QSpinBox* FixedPosEdit = nullptr;
  QCheckBox* chkAutoNO = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Prepare(int mode);
  bool movedUp_ = false;
  SampleEntryMemory& entry_;
};
