#pragma once
// The options panel of the repeat readings' print dialog: the statistics
// printed under the readings, RSD (over the 7 most consistent readings),
// DL (over the 11 most consistent, with the curve equations) or SCAN
// (every reading, largest deviation and spread), and a Preview button.
// A choice takes effect at once on the frame's PrintOption, so a preview
// opened from the panel and a cancelled dialog keep it.
#include <QWidget>

class QGroupBox;
class QPushButton;
class QRadioButton;
class TSampleFrameForm;

class TSampleSinglePrintForm : public QWidget {
  Q_OBJECT
 public:
  // Selects the button of frame->PrintOption (0, 1, 2; any other value
  // leaves RSD selected).  `frame` is not the owner.
  explicit TSampleSinglePrintForm(TSampleFrameForm* frame);

  // The click of every radio button: the option of the selected one.
  void RadioButton1Click();
  // The preview of the repeat readings.
  void PreviewBtnClick();

  QGroupBox* GroupBox = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QPushButton* PreviewBtn = nullptr;

 private:
  TSampleFrameForm* frame_ = nullptr;
};
