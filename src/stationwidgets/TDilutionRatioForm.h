#pragma once
// "Settings" of the dilution ratio: sample amount / constant volume and the
// decimal precision in which dilution ratios are shown.  OK with two
// positive numbers stores them into DilutionAmount and DilutionVolume
// (stationwidgets/SampleEntryMemory.h) and closes; anything else is refused with a
// message and the dialog stays open.  The precision goes to DRDisplayFormat
// at once and is kept for the next opening.
//
// Use: construct, ShowModal, then read DilutionAmount and DilutionVolume
// when the result is QDialog::Accepted.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class Method;
struct SampleEntryMemory;

class TDilutionRatioForm : public QDialog {
  Q_OBJECT
 public:
  TDilutionRatioForm(Method& method, SampleEntryMemory& entry, QWidget* owner = nullptr);

  void FormShow();
  void cbDecPrecChange();
  void Button1Click();

  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QComboBox* cbDecPrec = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Both edits' numbers shown again in the format of DRDisplayFormat.
  void ApplyDisplayFormat();
  Method& method_;
  SampleEntryMemory& entry_;
};
