#pragma once
// The options panel of the report's print dialog: which blocks the report
// holds (measurement information, working parameters, calibration curve,
// the SD and RSD columns), which channels it covers and whether one channel
// after the other, and the range of samples it prints, with the report
// information dialog behind "Settings" and a preview button.
//
// Every change of a box's ticked state, by the user or by the constructor,
// stores its option at once (the method's PrintParams, the print run's
// ReportPrintSD/RSD): what is
// ticked survives a Cancel of the dialog.  A channel's option is on only
// while its box is ticked and shown, so a channel the configuration lacks
// ends off.  The range text and mode are read back by the report page when
// the dialog closes.  GUI thread only.
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Instrument;
class Method;
class Session;
struct ReportPrintRun;

class TKVReportPrintFrameForm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 435;
  static constexpr int kClientHeight = 246;

  // Ticks the boxes from the print options, turns the blank pairs off and
  // the standards and samples on, shows the channel boxes of the channel
  // configuration and starts SD and RSD unticked.
  TKVReportPrintFrameForm(Instrument& instrument, Method& method, Session& session, ReportPrintRun& run,
                          QWidget* owner = nullptr);

  void SetRangeText(const QString& text);
  QString GetRangeText() const;
  // Selects "Defined range" (true) or "Print all" and enables the range
  // edit and its hint with the former.
  void SetRangeMode(bool defined);
  // True unless "Print all" is selected.
  bool IsRangeMode() const;
  // Enables each channel box unless it is the only ticked one of the three
  // (hidden boxes count), so the last ticked channel cannot be cleared.
  void UpdateChannelBoxes();

  // Runs the report's preview (the report page sets it).
  std::function<void()> OnPreview;

  QGroupBox* ParamInfoGroupBox = nullptr;
  QCheckBox* InfoCheckBox = nullptr;
  QCheckBox* ParamCheckBox = nullptr;
  QCheckBox* CurveCheckBox = nullptr;
  QPushButton* InfoButton = nullptr;
  QCheckBox* SDCheckBox = nullptr;
  QCheckBox* RSDCheckBox = nullptr;
  QGroupBox* ChannelItemGroupBox = nullptr;
  QCheckBox* ACheckBox = nullptr;
  QCheckBox* BCheckBox = nullptr;
  QCheckBox* CCheckBox = nullptr;
  QCheckBox* SelfCheckBox = nullptr;
  QGroupBox* SampleRangeBox = nullptr;
  QRadioButton* AllBtn = nullptr;
  QRadioButton* RangeBtn = nullptr;
  QLineEdit* RangeEdit = nullptr;
  QLabel* RangeLabel = nullptr;
  QPushButton* PreviewBtn = nullptr;

 private:
  void ChannelBoxToggled(int channel);
  void InfoButtonClick();
  void PreviewBtnClick();
  void ShowChannelBoxes(int config);

  Instrument& instrument_;
  Method& method_;
  Session& session_;
  ReportPrintRun& run_;
};
