#pragma once
// One channel frame of the standards page: the calibration plot of the
// channel (standards as points, the fitted curve as a line), the element
// title, the correlation coefficient, the curve equation, the choice of
// equation kind and the list of standards with their signal and
// concentration.  The calibration (core/Calibration.h) fills it; nothing in
// the frame is the master copy of any data.
//
// Through the list's menu the analyst leaves a standard out of the fit (or
// takes it back) or deletes it; a change of the equation kind refits.  A
// left-button press on the frame, its captions, its list or its plot moves
// the frame inside the page.
#include <cstdint>

#include "measure/TPasteFrameForm.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class TMyPlot;
class TMySeries;

class Method;
class Measurement;

class TStdFrameForm : public TPasteFrameForm {
  Q_OBJECT
 public:
  TStdFrameForm(Method& method, Measurement& measurement, QWidget* owner);
  ~TStdFrameForm() override;

  // Stores the layout mode, shows the list of standards and makes the frame
  // as wide as the list's right edge + 8.
  void SetMode(uint8_t mode);
  // Standard `index` of StdList: a point at (concentration, signal) unless
  // the standard is left out of the fit, and in every case a list row
  // numbered from 1 that shows, for a standard in the fit, its signal
  // ("0.00") and concentration ("0.0000").
  void AddStandardPoint(int index, double concentration, double signal);
  // Empties both series, the correlation and equation texts and the list.
  void ClearCurve();

  // ---- Handlers ----
  // A left-button press on the frame's components: the frame follows the
  // mouse until the button is released.
  void FormMouseDown(const QPoint& globalPos);
  // Enables the menu items for the selected standard: both off with no row
  // selected, while measuring, when the standard is being remeasured, or
  // when it is in the fit and no more than two standards are.
  void StdSampleDoFitPopupMenuPopup();
  // Leaves the selected standard out of the fit or takes it back; refits
  // when the last standard is measured and reads the sample blanks' and
  // samples' concentrations from the curves again.
  void DoFitItemClick();
  // Deletes the selected standard and its fit flag, renumbers the rows and
  // goes on as DoFitItemClick after its toggle.
  void DeleteItemClick();
  // A new equation kind for the channel: once a standard is measured, the
  // channel's curve type changes, every curve is refitted and the sample
  // blanks' and samples' concentrations are read from the curves again.
  void EquationListChange();

  // The standard of the selected list row; -1 when none is selected.
  int SelectedStandard() const;

  QWidget* PlotBevel = nullptr;
  QLabel* R2Label = nullptr;
  QLabel* EquationLabel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QTreeWidget* ListView = nullptr;
  QLabel* TitlePanel = nullptr;
  QComboBox* EquationList = nullptr;
  QMenu* StdSampleDoFitPopupMenu = nullptr;
  QAction* DoFitItem = nullptr;
  QAction* DeleteItem = nullptr;

  // The layout mode kept in the standards layouts.
  uint8_t Mode = 0;
  // The channel shown: 0 A, 1 B, 2 C (set by the page).
  int32_t Channel = 0;
  TMyPlot* Plot = nullptr;
  TMySeries* CurveSeries = nullptr;
  TMySeries* PointSeries = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // After an exclusion, inclusion or deletion: the refit and the samples.
  void RefitAndRecompute();
  Method& method_;
  Measurement& measurement_;
};
