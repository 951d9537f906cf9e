#pragma once
// The report information dialog ("Measurement Info"): the header texts of
// the printed report (report number, ambient temperature and humidity,
// sample category and source, pretreatment, consignor, measuring unit) and
// whether the operator is printed; the instrument number is shown only.
//
// Before it is shown it asks the instrument for the ambient temperature and
// humidity (command 41, three seconds): when they come, the edits offer them
// and an information box asks the analyst to correct them; otherwise the
// stored values are shown, silently.  OK checks the two numbers and stores
// everything in ReportInfo (and the operator name in SystemParams.LastUser);
// Cancel stores nothing.  Each text edit takes no more than its field keeps,
// so nothing typed is cut when it is stored.  GUI thread only.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Instrument;
class Method;
class Session;

class TKVReportInfoForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 530;
  static constexpr int kClientHeight = 344;

  TKVReportInfoForm(Instrument& instrument, Method& method, Session& session, QWidget* owner = nullptr);

  // Stores the values and closes with OK; with a temperature or humidity
  // that is not a number, message 93 and the dialog stays open (a valid
  // temperature is stored already).
  void OkButtonClick();

  QGroupBox* InfoGroupBox = nullptr;
  QLineEdit* ReportNumEdit = nullptr;
  QLineEdit* InstNumEdit = nullptr;
  QLineEdit* TemperatureEdit = nullptr;
  QLineEdit* HumidityEdit = nullptr;
  QLineEdit* SampleTypeEdit = nullptr;
  QLineEdit* SampleSourceEdit = nullptr;
  QLineEdit* SamplePretreatmentEdit = nullptr;
  QLineEdit* ConsignorSectionEdit = nullptr;
  QLineEdit* MeasureSectionEdit = nullptr;
  QCheckBox* cbPrintOptInfo = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  Instrument& instrument_;
  Method& method_;
  Session& session_;
};
