#pragma once
// "Real time settings": the scan time (typed; 300 to 3600 offered) and the
// scan interval (30 or 60 through the spin buttons only) of the real-time
// scan.  Apply checks and stores both and has the sample page's axes follow;
// Cancel changes nothing.  The values last until the program ends.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class Method;
class TSampleForm;

class TSetRealTimeForm : public QDialog {
  Q_OBJECT
 public:
  // `page`, when given, has its axes reset when the settings are applied.
  explicit TSetRealTimeForm(Method& method, TSampleForm* page = nullptr, QWidget* owner = nullptr);

  // Both values as decimal texts in the two edits.
  void ShowSettings(int scanTime, int scanInterval);

  void ApplyBtnClick();
  // Both texts integers and both values taken; false otherwise (with the
  // message of the first fault, none for a negative interval).
  bool CheckInput();
  // A scan time from 1 to 3600 and not below the interval is taken.
  bool ApplyScanTime();
  // An interval of 30 or more and a multiple of 30 is taken.
  bool ApplyScanInterval();

  QGroupBox* RzGroupBox1 = nullptr;
  QLineEdit* ScanTimeEdit = nullptr;
  QSpinBox* ScanIntervalEdit = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  Method& method_;
  TSampleForm* page_;
};
