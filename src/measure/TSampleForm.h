#pragma once
// The sample page: three channel plot frames and the sample table frame in a
// scroll box.  The main window creates it once and docks it into its page
// area; `SampleForm` points to it from then on.
#include <QWidget>
#include <atomic>
#include <cstdint>

#include "link/ILivePointSink.h"

class QScrollArea;
class TMyPlot;
class TPlotFrameForm;
class TSampleFrameForm;

class TSampleForm : public QWidget, public ILivePointSink {
  Q_OBJECT
 public:
  explicit TSampleForm(QWidget* owner);
  ~TSampleForm() override;

  // The plot frame and plot of channel 0 (A), 1 (B) or 2 (C); null otherwise.
  TPlotFrameForm* PlotFrame(int channel) const;
  TMyPlot* Plot(int channel) const;
  TSampleFrameForm* SampleFrame() const { return sampleFrame_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }

  // Arranges the frames: the table in the lower half, the plots of the
  // current channel configuration side by side in the upper half (the other
  // plots are hidden).
  void TileWindows();
  // Stores the table frame's position and size into the last sample layout.
  void StoreGridLayout();
  // Empties series 0 of the three channel plots.
  void ClearPlots();

  // ILivePointSink: the live-display flag, and one live point appended to
  // the channel plots (scaling the signal axes when automatic drawing is on,
  // starting over or stopping when the time axis is full, and adding a row
  // of the repeat list every scan interval of a real-time scan).
  bool ShowLive() const override { return ShowLiveFlag.load() != 0; }
  void AddReading(const DOUBLE_CHANNEL_DATA_STRUCT& point) override;

  // 1 while the channel plots show live points (read by the receive thread).
  std::atomic<uint8_t> ShowLiveFlag{0};
  // Set when the drawing stopped at a full time axis: the next Play starts
  // with empty plots.
  uint8_t ClearOnPlay = 0;
  // Live points seen during the current real-time scan.
  int32_t ScanPointCounter = 0;
  // Stop request of the measurement run.
  uint8_t StopRequest = 0;
  // Set when the last standard of a run has been measured.
  uint8_t StandardsFinished = 0;

 private:
  void PlaceFrame(QWidget* frame, int layoutIndex);

  QScrollArea* scrollBox_ = nullptr;
  QWidget* content_ = nullptr;
  TPlotFrameForm* plotFrames_[3] = {};
  TSampleFrameForm* sampleFrame_ = nullptr;
};

// The sample page, or null until the main window has created it.
extern TSampleForm* SampleForm;
