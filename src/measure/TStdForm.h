#pragma once
// The standards page: one calibration frame per channel in a scroll box.
// The main window creates it once and docks it into its page area; it
// registers itself as the standards page of the calibration (core/IStdPage.h).
#include <QWidget>
#include <vector>

#include "core/IStdPage.h"

class QScrollArea;
class TStdFrameForm;

class TStdForm : public QWidget, public IStdPage {
  Q_OBJECT
 public:
  explicit TStdForm(QWidget* owner);
  ~TStdForm() override;

  // The frame of channel 0 (A), 1 (B) or 2 (C); null otherwise.
  TStdFrameForm* Frame(int channel) const;
  QScrollArea* ScrollBox() const { return scrollBox_; }

  // Shows the frames of the current channel configuration.
  void ShowChannels();
  // Frames stacked top to bottom / side by side wrapping at the scroll box
  // width / frame i at (i, i) times a sixteenth of the screen width.
  void ArrangeVertical();
  void TileWindows();
  void CascadeWindows();
  // Stores each frame's left, top and simple-mode flag into the standards
  // layouts.
  void StoreFrameLayout();

  // IStdPage
  void ClearCurves() override;
  void SetEquationIndex(int channel, int index) override;
  void SetBottomAxisRange(int channel, double minimum, double maximum) override;
  void SetLeftAxisRange(int channel, double minimum, double maximum) override;
  double LeftAxisMinimum(int channel) const override;
  double LeftAxisMaximum(int channel) const override;
  void AddStandardPoint(int channel, int index, double signal, double concentration) override;
  void AddCurvePoint(int channel, double concentration, double signal) override;
  void SetCorrelationText(int channel, const QString& text) override;
  void SetEquationText(int channel, const QString& text) override;

 private:
  void FitContent();
  std::vector<TStdFrameForm*> VisibleFrames() const;

  QScrollArea* scrollBox_ = nullptr;
  QWidget* content_ = nullptr;
  TStdFrameForm* frames_[3] = {};
};

// The standards page, or null until the main window has created it.
extern TStdForm* StdForm;
