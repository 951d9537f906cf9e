#pragma once
// One channel plot frame of the sample page: a borderless frame window
// holding the channel's plot (series 0 carries the live signal) and its two
// buttons, "Repeat" (start the drawing over when the time axis is full) and
// "Play".
#include <QFrame>

class QToolButton;
class TMyPlot;

class TPlotFrameForm : public QFrame {
  Q_OBJECT
 public:
  TPlotFrameForm(int channel, QWidget* parent);

  int Channel() const { return channel_; }

  TMyPlot* Plot = nullptr;
  QToolButton* RepeatBtn = nullptr;
  QToolButton* PlayBtn = nullptr;

 private:
  int channel_;
};
