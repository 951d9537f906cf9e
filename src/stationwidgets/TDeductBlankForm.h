#pragma once
// "Settings" of the blank deduction: which of the method's sample blanks (at
// most five) are deducted from the selected samples.
//
// Use: construct, SelectBlanks() (shows the dialog modally), apply the
// returned numbers to the samples' blank flags.
#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

class Measurement;

class TDeductBlankForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kBoxes = 5;

  TDeductBlankForm(Measurement& measurement, QWidget* owner = nullptr);

  // Enables one box per sample blank of UnkBlankList (at most five), shows
  // the dialog and gives the numbers 1..5 of the ticked boxes in ascending
  // order (OK and the close box count the same).
  QList<int> SelectBlanks();
  void Button1Click();

  QCheckBox* chk[kBoxes] = {};
  QPushButton* Button1 = nullptr;

 private:
  Measurement& measurement_;
};
