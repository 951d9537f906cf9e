#pragma once
// "Spectrum  settings": the signal ranges of the three channel plots of the
// sample page, automatic scaling, the grid lines and the read time.  The
// automatic-scale and grid boxes take effect the moment they are clicked
// (Cancel does not undo them); the ranges and the read time change only
// through Apply, which checks every field before it stores any.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Instrument;
class Method;
class Measurement;
class TSampleForm;

class TSaveMapForm : public QDialog {
  Q_OBJECT
 public:
  TSaveMapForm(Instrument& instrument, Method& method, Measurement& measurement, TSampleForm* page = nullptr,
               QWidget* owner = nullptr);

  // Fills the controls from the settings (the boxes run their handlers).
  void ShowSettings();
  // Checks the six range texts and the read time; on any bad text shows
  // message 0 and returns false with nothing stored, otherwise stores the
  // lower and upper limits of channels A, B, C and returns true.
  bool StoreRanges();
  // Shows the rows of the configuration's channels and places them.
  void ArrangeChannelRows();

  void AutoCheckBoxClick();
  void HorzGridCheckBoxClick();
  void VertGridCheckBoxClick();
  void AcceptBtnClick();
  void CanncelClick() {}

  QGroupBox* GraphGroupBox = nullptr;
  QLabel *AHeightLabel = nullptr, *ALowLabel = nullptr, *BHeightLabel = nullptr, *BLowLabel = nullptr,
         *CHeightLabel = nullptr, *CLowLabel = nullptr;
  QLineEdit *AHighEdit = nullptr, *ALowEdit = nullptr, *BHighEdit = nullptr, *BLowEdit = nullptr,
            *CHighEdit = nullptr, *CLowEdit = nullptr;
  QWidget *ABackColorPanel = nullptr, *BBackColorPanel = nullptr, *CBackColorPanel = nullptr;
  QCheckBox* AutoCheckBox = nullptr;
  QCheckBox* HorzGridCheckBox = nullptr;
  QCheckBox* VertGridCheckBox = nullptr;
  QLabel* ReadTimeLabel = nullptr;
  QLineEdit* ReadTimeEdit = nullptr;
  QPushButton* AcceptBtn = nullptr;
  QPushButton* Canncel = nullptr;

 private:
  QLineEdit* HighEdit(int channel) const;
  QLineEdit* LowEdit(int channel) const;
  void PlaceRow(int channel, int editTop, int labelTop);
  // Reads a number within -100..3000 (ranges) or an integer within 0..3600
  // (read time); false for anything else.
  static bool ReadRange(const QLineEdit* edit, double* value);
  static bool ReadSeconds(const QLineEdit* edit, int* value);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  // The sample page whose plots follow the settings, if any.
  TSampleForm* page_;
};
