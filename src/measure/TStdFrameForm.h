#pragma once
// One channel frame of the standards page: the element title, the curve-type
// list, the correlation and equation captions, the list of standards and
// the calibration plot with its standards series (0) and curve series (1).
#include <QFrame>

class QComboBox;
class QLabel;
class QTreeWidget;
class TMyPlot;
class TMySeries;

class TStdFrameForm : public QFrame {
  Q_OBJECT
 public:
  TStdFrameForm(int channel, QWidget* parent);

  int Channel() const { return channel_; }

  // Adds standard `index` of the standards list: a point at (concentration,
  // signal) unless the standard is left out of the fit, and in every case a
  // list row numbered by its position that shows, for an included standard,
  // the concentration and the signal.
  void AddStandardPoint(int index, double signal, double concentration);
  // Empties both series, the two captions and the list of standards.
  void ClearCurve();

  // The simple (collapsed) look of the frame.
  bool SimpleMode() const { return simpleMode_; }
  void SetSimpleMode(bool simple);

  QLabel* TitlePanel = nullptr;
  QComboBox* EquationList = nullptr;
  QLabel* R2Label = nullptr;
  QLabel* EquationLabel = nullptr;
  QTreeWidget* ListView = nullptr;
  TMyPlot* Plot = nullptr;
  TMySeries* StdSeries = nullptr;
  TMySeries* CurveSeries = nullptr;

 private:
  int channel_;
  bool simpleMode_ = false;
};
