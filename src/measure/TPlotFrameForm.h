#pragma once
// One channel plot frame of the sample page: a movable, resizable pasted
// frame around the channel's plot (series 0 carries the live signal).
// Three-pixel border images on its four edges resize it; a press on the
// plot outside its body, or on the panel, moves it.  The debug tool bar
// (debug mode only) holds Play, Pause, Stop, Repeat (start the drawing over
// when the time axis is full), Zoom and Restore; the plot's popup menu
// prints, copies, saves a bitmap and opens the display settings.
#include <functional>

#include "controls/ControlTypes.h"
#include "measure/TPasteFrameForm.h"

class QLabel;
class QMenu;
class QAction;
class QToolBar;
class QToolButton;
class TMyPlot;
class Instrument;
class Method;
class Measurement;
class Session;
class TSampleForm;

class TPlotFrameForm : public TPasteFrameForm {
  Q_OBJECT
 public:
  // `page`: the sample page the frame belongs to, if any (its plots follow
  // the settings dialog).
  TPlotFrameForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session, int channel,
                 QWidget* parent, TSampleForm* page = nullptr);
  ~TPlotFrameForm() override;

  int Channel() const { return channel_; }

  // Border images: mouse moves set HitCode, presses move or resize.
  void LeftImageMouseMove(const QPoint& framePoint);
  void LeftImageMouseDown(const QPoint& framePoint, const QPoint& globalPos);
  // The plot's mouse-down event: inside the plot body nothing happens,
  // elsewhere the frame starts moving.
  void PlotMouseDown(TMyPlot* sender, TMouseButton button, TShiftState shift, int x, int y);

  void PlayBtnClick();
  void PauseBtnClick();
  void StopBtnClick();
  void ZoomBtnClick();
  void RestoreBtnClick();
  void PrintItemClick();
  void CopyItemClick();
  void SaveItemClick();
  void SetParamItemClick();

  QLabel* TopImage = nullptr;
  QLabel* LeftImage = nullptr;
  QLabel* BottomImage = nullptr;
  QLabel* RightImage = nullptr;
  QWidget* MainPanel = nullptr;
  QToolBar* DebugBar = nullptr;
  QToolButton* PlayBtn = nullptr;
  QToolButton* PauseBtn = nullptr;
  QToolButton* StopBtn = nullptr;
  QToolButton* RepeatBtn = nullptr;
  QToolButton* ZoomBtn = nullptr;
  QToolButton* RestoreBtn = nullptr;
  QMenu* PlotMenu = nullptr;
  QAction* PrintItem = nullptr;
  QAction* CopyItem = nullptr;
  QAction* SaveItem = nullptr;
  QAction* SetParamItem = nullptr;

  // Last resize hit code under the mouse; -1 none.
  int32_t HitCode = -1;
  TMyPlot* Plot = nullptr;
  std::function<void(TPlotFrameForm*)> OnPlay;
  std::function<void(TPlotFrameForm*)> OnPause;
  std::function<void(TPlotFrameForm*)> OnStop;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PressOnly(QToolButton* button);

  Instrument& instrument_;
  Method& method_;
  Measurement& measurement_;
  Session& session_;
  TSampleForm* page_;
  int channel_;
};
