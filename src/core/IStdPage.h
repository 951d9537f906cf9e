#pragma once
// What the calibration needs of the standards page: one channel frame per
// channel (0 = A, 1 = B, 2 = C) with its equation list, the two axes of its
// plot, the standards series and list view, the curve series and the two
// captions.  The standards page implements it and draws the curves through
// DrawCalibration (core/Calibration.h) whenever the method's curves were
// fitted.
#include <QString>

class IStdPage {
 public:
  virtual ~IStdPage() = default;

  // Empties both series of each channel plot, the two captions and the
  // standards list view of each frame.
  virtual void ClearCurves() = 0;
  // Selects entry `index` of the channel's equation list (the curve type).
  virtual void SetEquationIndex(int channel, int index) = 0;
  // Concentration axis (bottom) and signal axis (left) of the channel plot.
  virtual void SetBottomAxisRange(int channel, double minimum, double maximum) = 0;
  virtual void SetLeftAxisRange(int channel, double minimum, double maximum) = 0;
  virtual double LeftAxisMinimum(int channel) const = 0;
  virtual double LeftAxisMaximum(int channel) const = 0;
  // Standard `index` of StdList: a point at (concentration, signal) unless
  // the standard is excluded from the fit, and in every case a row of the
  // frame's list view.
  virtual void AddStandardPoint(int channel, int index, double signal, double concentration) = 0;
  // One point of the fitted curve, plotted like the standards.
  virtual void AddCurvePoint(int channel, double concentration, double signal) = 0;
  virtual void SetCorrelationText(int channel, const QString& text) = 0;
  virtual void SetEquationText(int channel, const QString& text) = 0;
};
