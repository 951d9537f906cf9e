#pragma once
// "Append": a number of samples at once for the rack that the setup page has
// just given a tray (CurrentRack, CurrentRackTray, FreeRackPositions,
// UsedRackPositions, InsertSampleMode; stationwidgets/SampleEntryMemory.h): their
// count, names (a base name with a rising number), type, dilution ratio,
// result unit per channel and vial positions.
//
// OK checks every field first; only then it replaces the rack's unmeasured
// samples (not during an insertion) and appends the new records to the
// target list (UnkList unless SetSampleList gave another).  A field that is
// no number shows a message and changes nothing.
//
// Use: set the rack values, construct, optionally SetSampleList, ShowModal.
#include <QDialog>

#include "core/SampleRecords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class Method;
class Measurement;
struct SampleEntryMemory;

class TSampleInfoForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCollapsedHeight = 128;
  static constexpr int kExpandedHeight = 380;

  TSampleInfoForm(Method& method, Measurement& measurement, SampleEntryMemory& entry, QWidget* owner = nullptr);

  // The new samples go to `list` instead of UnkList (an insertion, which
  // puts them into UnkList itself).
  void SetSampleList(TSampleList* list);

  void Button1Click();
  void DetailedButtonClick();
  void StartPosRadioButtonClick();
  void FixedPosRadioButtonClick();
  void ModalityComboBoxChange();
  void chkAutoNOClick();
  void FormShow();

  QGroupBox* NumberGroupBox = nullptr;
  QSpinBox* SampleNumberEdit = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* DetailedButton = nullptr;
  QGroupBox* AttributeGroupBox = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* StartIdEdit = nullptr;
  QComboBox* ModalityComboBox = nullptr;
  QLineEdit* NumeratorEdit = nullptr;
  QLineEdit* DenominatorEdit = nullptr;
  QLabel* UnitLabels[3] = {};
  QComboBox* FirstUnitComboBox = nullptr;
  QComboBox* SecondUnitComboBox = nullptr;
  QComboBox* ThirdUnitComboBox = nullptr;
  QRadioButton* StartPosRadioButton = nullptr;
  QSpinBox* StartPosEdit = nullptr;
  QRadioButton* FixedPosRadioButton = nullptr;
  QSpinBox* FixedPosEdit = nullptr;
  QCheckBox* chkAutoNO = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QComboBox* UnitComboBox(int channel) const;
  TSampleList* target_ = nullptr;
  bool targetGiven_ = false;
  Method& method_;
  Measurement& measurement_;
  SampleEntryMemory& entry_;
};
