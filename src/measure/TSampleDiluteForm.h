#pragma once
// "Dilute option": the dilution multiple (1 to 20) and the auto-dilute flag
// of one sample of the run.  Both controls stay disabled until "Edit" is
// pressed; OK stores them into the sample (and emits the measurement's
// ResultsChanged), closing without OK changes nothing.  The form refers to
// the sample; it does not own it.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Measurement;
struct SAMPLE_PARAMS;

class TSampleDiluteForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSampleDiluteForm(Measurement& measurement, QWidget* owner = nullptr);

  // Fills the controls from `sample` and remembers it.
  void SetSample(SAMPLE_PARAMS* sample);
  // SetSample, then shows the dialog modally; its result.
  int ShowForSample(SAMPLE_PARAMS* sample);

  void ChangeButtonClick();
  void OkButtonClick();

  QGroupBox* SetDiluteGroupBox = nullptr;
  QLabel* DiluteMultipleLabel = nullptr;
  QLineEdit* DiluteMultipleEdit = nullptr;
  QCheckBox* AutoDiluteCheckBox = nullptr;
  QPushButton* ChangeButton = nullptr;
  QPushButton* OkButton = nullptr;

 private:
  Measurement& measurement_;
  SAMPLE_PARAMS* sample_ = nullptr;
};
