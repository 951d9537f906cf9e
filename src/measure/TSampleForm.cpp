/*
 * Runs the sample page: three plot frames and the sample table in a scroll box, together with the
 * objects that carry out a measurement. Live points enter through AddReadings, which feeds the
 * scan's row list and, while live drawing is on, series 0 of the plots. The layout methods place
 * the four frames; the commands start, stop, clear and remeasure through the run object and the
 * run state shared in the measurement. The page becomes the sink of the live data only after its
 * frames exist and withdraws first when it is destroyed.
 */
#include "measure/TSampleForm.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "controls/TextOutRotated.h"
#include "foundation/Constants.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/MeasurementActive.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "foundation/LogCategories.h"
#include "measure/ISamplePageHost.h"
#include "core/StdListKeeper.h"
#include "core/WindowRoutines.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "measure/MeasureProcedure.h"
#include "measure/ProcedureHost.h"
#include "measure/LightMonitorThread.h"
#include "measure/MeasurementRun.h"
#include "measure/NewMeasurement.h"
#include "measure/PageLayout.h"
#include "measure/RunHost.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleDiluteForm.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleFrameForm.h"
#include "widgets/TManualWarnForm.h"


namespace {

constexpr int kRightExport = 7;
constexpr int kMsgNoSampleChosen = 140;
constexpr int kMsgBlankBeforeSample = 218;
constexpr int kMsgCannotReplace = 233;
// 50 points a second, the unit of the plots' time axis: a reading time of 10 seconds spans 500
// points.
constexpr double kPointsPerSecond = 1000 * 0.05;
constexpr int kMarkerArm = 5;

// A stored extent, or a quarter of the screen's when none was stored.
int Extent(int32_t stored, int screenExtent) {
  // INT32_MAX stands for nothing stored, and extents below 100 are treated the same way. On a
  // screen 1920 wide the result is 480.
  if (stored == INT32_MAX || stored < 100) return screenExtent / 4;
  return stored;
}

// A null list or sample counts as not in the list, so callers may pass a failed lookup straight
// in.
bool InList(const TSampleList* list, const SAMPLE_PARAMS* sample) {
  return list && sample && list->IndexOf(sample) >= 0;
}

int RowCount(const Measurement& measurement) {
  int rows = 0;
  for (const TSampleList* list :
       {&measurement.StdBlankList, &measurement.StdList, &measurement.UnkBlankList, &measurement.UnkList})
    rows += list->Count();
  return rows;
}

// The channels shown: in the configuration and with the lamp in use.
std::vector<int> ShownChannels(const Method& method, const Measurement& measurement) {
  std::vector<int> shown;
  // Keeps the order of the configuration, which the layout methods use from left to right and from
  // top to bottom.
  for (int channel : ChannelsOfConfig(method.ChannelParams.ChannelConfig))
    if (measurement.LampStates[channel] == LampInUse) shown.push_back(channel);
  return shown;
}

// The picture the Chinese page background is tiled with.
QPixmap BackgroundTile() {
  QPixmap tile(16, 16);
  tile.fill(QColor(0xD8, 0xE4, 0xF0));
  QPainter p(&tile);
  p.setPen(QColor(0xC4, 0xD4, 0xE6));
  // Runs from corner to corner, so neighbouring tiles join into unbroken slanting lines.
  p.drawLine(0, 15, 15, 0);
  return tile;
}

}  // namespace

TSampleForm::TSampleForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                         IMainWindowPanels& panels, ISamplePageHost& host, QWidget* owner)
    : QWidget(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      panels_(panels),
      host_(host) {
  setObjectName(QStringLiteral("SampleForm"));
  // Each of these objects receives references to the ones made before it, so the order of creation
  // matters.
  runHost_ = std::make_unique<RunHost>(measurement_, *this);
  run_ = std::make_unique<MeasurementRun>(method_, measurement_, *runHost_, *runHost_, *runHost_);
  procedureHost_ = std::make_unique<ProcedureHost>(*this);
  procedure_ = std::make_unique<MeasureProcedure>(instrument_, method_, measurement_, session_, panels_, host_,
                                                  *procedureHost_, *run_);
  StartMeasureHook = [this] { run_->StartMeasure(); };
  // Starts made through the run's StartEntry come back to the page's StartMeasure, so they too are
  // counted in RunDepth. The hook above then leads to the run's own StartMeasure.
  run_->StartEntry = [this] { StartMeasure(); };
  content_ = PageLayout::AddScrollBox(this, &scrollBox_);
  scrollBox_->setFrameShape(QFrame::NoFrame);
  scrollBox_->setBackgroundRole(QPalette::Dark);
  image1_ = new QLabel(content_);
  image1_->setObjectName(QStringLiteral("Image1"));

  for (int channel = 0; channel < 3; ++channel) {
    TPlotFrameForm* frame = new TPlotFrameForm(instrument_, method_, measurement_, session_, channel, content_, this);
    // Stored before PlaceFrame is called, because its FitContent goes through this array and skips
    // entries that are null.
    plotFrames_[channel] = frame;
    PlaceFrame(frame, channel);
    TMyPlot* plot = frame->Plot;
    plot->LeftAxis()->SetMinMax(0, 100);
    plot->BottomAxis()->SetMinMax(0, 500);
    // Replaces the text of the bottom axis only: point 250 is labelled as 5 seconds.
    plot->OnGetAxisLabel = [](TMyPlot* p, TMyAxis* axis, int, double value, QString& text) {
      // 50 live points a second: the time axis reads seconds.
      if (axis == p->BottomAxis()) text = FormatFloat(axis->LabelFormat(), value * 0.02);
    };
    // After Stop, or when the time axis ran full, the plots are cleared before drawing goes on;
    // after Pause the curve continues where it stopped.
    frame->OnPlay = [this](TPlotFrameForm*) {
      if (ClearOnPlay) {
        ClearPlots();
        ClearOnPlay = 0;
      }
      SetShowLive(true);
    };
    frame->OnPause = [this](TPlotFrameForm*) { SetShowLive(false); };
    frame->OnStop = [this](TPlotFrameForm*) {
      SetShowLive(false);
      ClearOnPlay = 1;
    };
    frame->setFont(font());
    // Channel 0 may also hold the value NoElement itself, the other channels only smaller ones.
    // Outside the range the plot keeps the plain "IF" title from the frame's constructor.
    const int element = method_.ChannelParams.Element[channel];
    if (element >= 0 && element <= (channel == 0 ? NoElement : NoElement - 1))
      plot->TopAxis()->SetTitle(QStringLiteral("IF -- ") + ElementSymbolText(element));
    plot->OnAfterDraw = [this](TMyPlot* p) { DrawPeakMarkers(p); };
    frame->show();
  }
  sampleFrame_ = new TSampleFrameForm(method_, measurement_, session_, panels_, content_, this);
  // Layout slot 3 belongs to the table, slots 0 to 2 to the plots.
  PlaceFrame(sampleFrame_, 3);
  sampleFrame_->OnRemeasure = [this](int key) { RemeasureRow(key); };
  sampleFrame_->OnDilute = [this](int key) { DiluteRow(key); };
  // Results changed elsewhere (the standards page's fit) show in the table.
  connect(&measurement_, &Measurement::ResultsChanged, sampleFrame_, &TSampleFrameForm::RepaintGrid);
  sampleFrame_->show();

  ResetAxes();
  for (TPlotFrameForm* frame : plotFrames_) {
    frame->PlayBtn->setChecked(false);
    frame->RepeatBtn->setChecked(false);
  }
  ShowBackground();
  // Done only now, since incoming points are drawn into the frames made above.
  measurement_.Live().SetSink(this);
  connect(&measurement_, &Measurement::SampleTableChanged, this, &TSampleForm::RepaintSampleGrid);
}

// Withdraws from the live data first, so that no point reaches a page that is being taken apart.
// The sample lists belong to the measurement, which outlives the page, so they are emptied
// explicitly.
TSampleForm::~TSampleForm() {
  measurement_.Live().ClearSink(this);
  delete ManualWarnForm;
  ManualWarnForm = nullptr;
  measurement_.ClearSampleLists();
}

void TSampleForm::ShowBackground() {
  const QLocale locale;
  if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China) {
    const QSize screen = PageLayout::ScreenSize();
    QPixmap picture(screen);
    QPainter p(&picture);
    p.fillRect(picture.rect(), QBrush(BackgroundTile()));
    p.end();
    image1_->setPixmap(picture);
    // Covers a whole screen, so the background still fills the page when the window grows;
    // lowering it keeps the frames on top.
    image1_->setGeometry(QRect(QPoint(0, 0), screen));
    image1_->lower();
    image1_->show();
  } else {
    image1_->hide();
  }
}

void TSampleForm::PlaceFrame(QWidget* frame, int layoutIndex) {
  const WINDOW_LAYOUT& stored = method_.SmpLayouts[layoutIndex];
  const QSize screen = PageLayout::ScreenSize();
  // With nothing stored and a screen of 1920 by 1080 the plots are 480 by 270 at left 0, 480 and
  // 960, and the table starts at top 270.
  const int width = Extent(stored.Width, screen.width());
  const int height = Extent(stored.Height, screen.height());
  // Without a stored place: the plots side by side, the table below them.
  const int left = PageLayout::Position(stored.Left, layoutIndex < 3 ? layoutIndex * width : 0);
  const int top = PageLayout::Position(stored.Top, layoutIndex < 3 ? 0 : height);
  frame->setGeometry(left, top, width, height);
  FitContent();
}

// Sizes the scrolled area to hold the visible page and every frame that is not hidden. Starting
// from the page's client keeps it from becoming smaller than the view; a frame beyond the edge
// makes it scrollable.
void TSampleForm::FitContent() {
  QRect bounds(QPoint(0, 0), PageClient());
  for (QWidget* w : {static_cast<QWidget*>(plotFrames_[0]), static_cast<QWidget*>(plotFrames_[1]),
                     static_cast<QWidget*>(plotFrames_[2]), static_cast<QWidget*>(sampleFrame_)})
    if (w && !w->isHidden()) bounds |= w->geometry();
  // QRect's right and bottom are the last pixels inside, hence the 1 added to get sizes.
  content_->resize(bounds.right() + 1, bounds.bottom() + 1);
}

// Gives null for a channel outside 0 to 2; Plot passes that null on.
TPlotFrameForm* TSampleForm::PlotFrame(int channel) const {
  return channel >= 0 && channel < 3 ? plotFrames_[channel] : nullptr;
}

TMyPlot* TSampleForm::Plot(int channel) const {
  TPlotFrameForm* frame = PlotFrame(channel);
  return frame ? frame->Plot : nullptr;
}

// ---- Layout -----------------------------------------------------------------

// The page's client: the scroll box without its scroll bars.
QSize TSampleForm::PageClient() const { return scrollBox_->contentsRect().size(); }

void TSampleForm::ShowChannelPlots() {
  const std::vector<int> shown = ShownChannels(method_, measurement_);
  for (int channel = 0; channel < 3; ++channel)
    plotFrames_[channel]->setVisible(std::find(shown.begin(), shown.end(), channel) != shown.end());
}

void TSampleForm::SetTabSetWidth() { sampleFrame_->TabSet->setFixedWidth(sampleFrame_->width() / 2); }

// Puts the shown plots side by side in the upper half of the page and the table across the lower
// half, then records the table's place in the method.
void TSampleForm::TileWindows() {
  ShowChannelPlots();
  const QSize client = PageClient();
  const int w = client.width();
  const int h = client.height();
  content_->resize(client);
  // A QRect made of two points includes both, so the far corner is one pixel less. With a height
  // of 800 the plots take rows 0 to 399 and the table 400 to 799.
  sampleFrame_->setGeometry(QRect(QPoint(0, h / 2), QPoint(w - 1, h - 1)));

  const int band = h / 2;
  auto place = [band](TPlotFrameForm* frame, int left, int right) {
    frame->setGeometry(QRect(QPoint(left, 0), QPoint(right - 1, band - 1)));
  };
  const int config = method_.ChannelParams.ChannelConfig;
  // Configurations 0 to 2 are a single channel, and the number is itself the channel index.
  if (config >= 0 && config <= 2) {
    place(plotFrames_[config], 0, w);
  } else {
    std::vector<int> shown = ShownChannels(method_, measurement_);
    if (shown.size() == 1) {
      place(plotFrames_[shown[0]], 0, w);
      plotFrames_[shown[0]]->setFocus();
    } else if (shown.size() == 2) {
      place(plotFrames_[shown[0]], 0, w / 2);
      place(plotFrames_[shown[1]], w / 2, w);
    } else if (shown.size() == 3) {
      place(plotFrames_[0], 0, w / 3);
      // Multiplying before dividing spreads the rounding: a width of 1000 is cut at 333 and 666,
      // so the plots are 333, 333 and 334 wide.
      place(plotFrames_[1], w / 3, (2 * w) / 3);
      place(plotFrames_[2], (2 * w) / 3, w);
    }
  }
  SetTabSetWidth();
  StoreGridLayout();
  FitContent();
}

// Staggers the configured plots and then the table, each half the page in size and raised over the
// one before, so the table ends up on top. On a screen 1920 wide each step is 120 pixels right and
// down.
void TSampleForm::CascadeWindows() {
  ShowChannelPlots();
  const QSize client = PageClient();
  const int d = PageLayout::ScreenSize().width() / 16;
  const QSize size(client.width() / 2, client.height() / 2);
  int step = 0;
  for (int channel : ChannelsOfConfig(method_.ChannelParams.ChannelConfig)) {
    plotFrames_[channel]->setGeometry(QRect(QPoint(step * d, step * d), size));
    plotFrames_[channel]->raise();
    ++step;
  }
  sampleFrame_->setGeometry(QRect(QPoint(step * d, step * d), size));
  sampleFrame_->raise();
  SetTabSetWidth();
  StoreGridLayout();
  FitContent();
}

// Stacks the frames from top to bottom, with the table last. If several channels are configured
// but none has its lamp in use, no frame is moved.
void TSampleForm::ArrangeVertical() {
  ShowChannelPlots();
  const QSize client = PageClient();
  const int w = client.width();
  const int h = client.height();
  auto at = [](QWidget* frame, int left, int top, int right, int bottom) {
    frame->setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
  };
  const int config = method_.ChannelParams.ChannelConfig;
  const std::vector<int> shown = ShownChannels(method_, measurement_);
  if (config >= 0 && config <= 2) {
    at(plotFrames_[config], 0, 0, w, h / 2);
    at(sampleFrame_, 0, h / 2, w, h);
  } else if (shown.size() == 1) {
    at(plotFrames_[shown[0]], 0, 0, w, h / 2);
    at(sampleFrame_, 0, h / 2, w, h);
  } else if (shown.size() == 2) {
    // Two plots and the table take a third each: a height of 900 is cut at 300 and 600. With three
    // plots the first two share the upper third.
    at(plotFrames_[shown[0]], 0, 0, w, h / 3);
    at(plotFrames_[shown[1]], 0, h / 3, w, (2 * h) / 3);
    at(sampleFrame_, 0, (2 * h) / 3, w, h);
  } else if (shown.size() == 3) {
    at(plotFrames_[0], 0, 0, w / 2, h / 3);
    at(plotFrames_[1], w / 2, 0, w, h / 3);
    at(plotFrames_[2], 0, h / 3, w, (2 * h) / 3);
    at(sampleFrame_, 0, (2 * h) / 3, w, h);
  }
  FitContent();
}

// Writes the table's present place into slot 3 of the method's layouts, where PlaceFrame reads it.
void TSampleForm::StoreGridLayout() {
  WINDOW_LAYOUT& stored = method_.SmpLayouts[3];
  const QRect r = sampleFrame_->geometry();
  stored.Left = r.left();
  stored.Top = r.top();
  stored.Width = r.width();
  stored.Height = r.height();
}

// ---- Plots ------------------------------------------------------------------

void TSampleForm::ClearPlots() {
  // Empties series 0 only; other series of the plots are left alone.
  for (int channel = 0; channel < 3; ++channel)
    if (TMySeries* series = Plot(channel)->GetSeries(0)) series->Clear();
}

// Sets the axes for the coming measurement. Without a connected instrument the scan is ended
// first, because the choice of the time span below depends on whether a scan is active.
void TSampleForm::ResetAxes() {
  if (!instrument_.Connected()) {
    measurement_.Live().EndScan();
    MonitorRunning = 0;
    MonitorPhaseCount = 0;
  }
  const double seconds = measurement_.Live().RealTimeScan() ? method_.ScanTime : method_.MeasureParams.ReadTime;
  for (int channel = 0; channel < 3; ++channel) {
    TMyPlot* plot = Plot(channel);
    plot->RightAxis()->SetVisible(false);
    // With automatic drawing the left axis is left alone here, and AddReading fits it to the
    // signal.
    if (!method_.SystemParams.AutoDraw)
      plot->LeftAxis()->SetMinMax(method_.SystemParams.Low[channel], method_.SystemParams.High[channel]);
    plot->BottomAxis()->SetMinMax(0, seconds * kPointsPerSecond);
  }
}

void TSampleForm::ApplyPlotColors() {
  for (int channel = 0; channel < 3; ++channel) {
    TMyPlot* plot = Plot(channel);
    plot->SetBodyColor(method_.SystemParams.PlotBackColor[channel]);
    plot->LeftAxis()->Grid()->SetVisible(method_.SystemParams.ShowHorzGrid != 0);
    plot->BottomAxis()->Grid()->SetVisible(method_.SystemParams.ShowVertGrid != 0);
  }
}

void TSampleForm::AddReadings(const std::vector<DOUBLE_CHANNEL_DATA_STRUCT>& points) {
  // A scan's rows follow every point the acquisition made, whether or not
  // the plots show it (paused, or full).
  for (const DOUBLE_CHANNEL_DATA_STRUCT& point : points) {
    if (measurement_.Live().RealTimeScan()) AddScanPoint(point);
    if (ShowLive()) AddReading(point);
  }
}

void TSampleForm::AddScanPoint(const DOUBLE_CHANNEL_DATA_STRUCT& point) {
  // A negative counter is not advanced here, so rows begin only once other code has set it to 0 or
  // more.
  if (ScanPointCounter < 0) return;  // the scan's baseline
  // Converts seconds to points: an interval of 0.5 gives a row at points 0, 25, 50 and so on.
  // Below 0.02 the result is 0, and the check that follows avoids a remainder by zero and adds no
  // row.
  const int every = static_cast<int>(method_.ScanInterval * 50.0);
  if (every > 0 && ScanPointCounter % every == 0) {
    QTreeWidget* list = sampleFrame_->RepeatList;
    auto* row = new QTreeWidgetItem(list);
    // The item joined the list when it was constructed, so the count already includes it and
    // numbering starts at 1.
    row->setText(0, QString::number(list->topLevelItemCount()));
    int column = 1;
    for (int channel : ChannelsOfConfig(method_.ChannelParams.ChannelConfig))
      row->setText(column++, FormatFloat(SignalFormat, point.Get(channel)));
  }
  ++ScanPointCounter;
}

// Appends the point to series 0 of every plot, widens the left axes where automatic drawing is on,
// and then checks whether the time axis is full.
void TSampleForm::AddReading(const DOUBLE_CHANNEL_DATA_STRUCT& point) {
  for (int channel = 0; channel < 3; ++channel) {
    TMyPlot* plot = Plot(channel);
    TMySeries* series = plot->GetSeries(0);
    if (!series) continue;
    const double v = point.Get(channel);
    // The count before the call is the x value, so points are numbered from 0 and x is time in
    // fiftieths of a second.
    series->AddXY(series->Count(), v);
    // A scan keeps its left axis even with automatic drawing on.
    if (!method_.SystemParams.AutoDraw || measurement_.Live().RealTimeScan()) continue;
    TMyAxis* axis = plot->LeftAxis();
    // The first point opens a narrow range around itself: 105.7 gives 104 to 106.
    if (series->Count() == 1) axis->SetMinMax(std::trunc(v) - 1, std::trunc(v) + 1);
    // A value that reaches an end pushes it outwards with some room: 120 sets the maximum to 136,
    // 80 sets the minimum to 76, and -40 sets it to -42.
    if (v >= axis->Maximum()) axis->SetMaximum(std::trunc(v * 1.05 + 10));
    if (v <= axis->Minimum()) axis->SetMinimum(std::trunc(v > 0 ? v * 0.95238095238095 : v * 1.05));
  }

  // The first plot stands for all three, since each point is added to every plot. Repeat starts
  // the curves over; otherwise drawing stops and the next Play clears first.
  TMySeries* first = Plot(0)->GetSeries(0);
  if (first && first->Count() > 0 && first->GetXV(first->Count() - 1) >= Plot(0)->BottomAxis()->Maximum()) {
    if (plotFrames_[0]->RepeatBtn->isChecked()) {
      ClearPlots();
    } else {
      ClearOnPlay = 1;
      SetShowLive(false);
      for (TPlotFrameForm* frame : plotFrames_) {
        frame->PlayBtn->setChecked(false);
        // The redraw brings out the peak markers, which DrawPeakMarkers leaves out until the
        // series fills the axis.
        frame->Plot->Invalidate();
      }
    }
  }
}

void TSampleForm::SetShowLive(bool on) {
  const uint8_t value = on ? 1 : 0;
  // The exchange returns the old value, so the host hears of real changes only; a second Pause in
  // a row reports nothing.
  if (ShowLiveFlag.exchange(value) != value) host_.LiveShownChanged(on);
}

// Places the label beside the marked point, changing sides where it would leave the plot. For a
// label of 60 by 12 and a plot at 0, 0 that is 150 wide, the point 100, 50 gives x 35, because 100
// + 60 + 5 exceeds 150, and y 45. A point at y 10 is too high and gives y 27.
QPoint TSampleForm::PeakLabelPosition(QPoint p, QSize size, int plotLeft, int plotTop, int plotWidth) {
  const int w = size.width();
  const int h = size.height();
  const bool tooFarRight = p.x() + w + kMarkerArm > plotLeft + plotWidth;
  const bool tooHigh = p.y() - kMarkerArm - h < plotTop;
  const int x = tooFarRight ? p.x() - kMarkerArm - w : p.x() + kMarkerArm;
  const int y = tooHigh ? p.y() + h + kMarkerArm : p.y() - kMarkerArm;
  return QPoint(x, y);
}

// Point 250 with a value of 12.5 reads "5.00,12.50".
QString TSampleForm::PeakLabelText(double x, double y) {
  // The time in seconds as the bottom axis reads it (50 points a second).
  return QString::asprintf("%0.2f,%0.2f", x * 0.02, y);
}

// Marks the highest and the lowest point with a cross and a label. It draws through the canvas the
// plot offers after drawing and does nothing when there is none, when the series is empty or while
// the curve has not reached the end of the time axis.
void TSampleForm::DrawPeakMarkers(TMyPlot* plot) {
  QPainter* canvas = plot ? plot->AfterDrawCanvas() : nullptr;
  TMySeries* series = plot ? plot->GetSeries(0) : nullptr;
  if (!canvas || !series || series->Count() == 0) return;
  if (series->Count() < plot->BottomAxis()->Maximum()) return;
  int peak = -1;
  int vale = -1;
  // Finds the first point of each extreme and stops once both are known. The exact comparison
  // relies on MaxY and MinY returning stored values; on a flat curve both markers fall on point 0.
  for (int i = 0; i < series->Count() && (peak < 0 || vale < 0); ++i) {
    if (peak < 0 && series->GetYV(i) == series->MaxY()) peak = i;
    if (vale < 0 && series->GetYV(i) == series->MinY()) vale = i;
  }
  canvas->save();
  const QFontMetrics metrics = canvas->fontMetrics();
  const QRect plotRect = plot->geometry();
  for (int index : {peak, vale}) {
    // An extreme that matched no point gets no marker.
    if (index < 0) continue;
    const double x = series->GetXV(index);
    const double y = series->GetYV(index);
    QPoint p;
    plot->ValueToPoint(x, y, &p);
    canvas->setPen(QPen(Qt::blue, 0));
    canvas->drawLine(p.x() - kMarkerArm, p.y(), p.x() + kMarkerArm, p.y());
    canvas->drawLine(p.x(), p.y() - kMarkerArm, p.x(), p.y() + kMarkerArm);
    const QString text = PeakLabelText(x, y);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    const QPoint at = PeakLabelPosition(p, size, plotRect.left(), plotRect.top(), plotRect.width());
    canvas->fillRect(QRect(at, size), Qt::yellow);
    canvas->setPen(QPen(Qt::black, 0));
    TextOutAt(*canvas, at.x(), at.y(), text);
  }
  canvas->restore();
}

// ---- Commands ---------------------------------------------------------------

void TSampleForm::StopMeasurement() {
  RunState& run = measurement_.Run;
  host_.EnableStopButton(false);
  sampleFrame_->RestorePopupMenus();
  for (TPlotFrameForm* frame : plotFrames_) frame->Plot->SetPopupMenu(frame->PlotMenu);

  qCDebug(lcMeasure).nospace() << "Stop pressed " << (measurement_.RunDepth > 0 ? "during a run" : "with no run")
                               << (run.RemeasureMode ? " (the remeasure's readings are dropped)" : "");
  // Stopping a remeasurement sets the repeat count back, drops the interrupted readings and
  // returns to the list type saved for it. Clearing the current sample comes after the discard.
  if (run.RemeasureMode) {
    measurement_.CurrentRepeat = run.RemeasureCount;
    DiscardInterruptedSample();
    run.CurrentSample = nullptr;
    run.CurrentListType = run.SavedListType;
  }
  run.RemeasureMode = 0;
  run.RemeasureBuffer = SAMPLE_PARAMS();
  // Null after a stopped remeasurement, since the current sample was cleared above; otherwise the
  // sample that was being measured.
  run.LastSample = run.CurrentSample;

  measurement_.Live().EndScan();
  MonitorRunning = 0;
  MonitorPhaseCount = 0;
  OnReferenceLight = 0;
  measurement_.Live().StopCapture(CaptureList::ReferenceLight);
  measurement_.Live().StopCapture(CaptureList::SampleLight);
  // The stop flags are set before StopMeasuring is called, so a run still on the stack finds them
  // at its next check.
  measurement_.StopRequested = 1;
  run.StopPressed = 1;
  run.StopRequest = 1;
  measurement_.StopMeasuring();

  // While the run is still on the stack (it returns at its next check) the
  // tool bar stays off; the run gives it back once it has ended.
  if (measurement_.RunDepth == 0) host_.EnableToolBar(true);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // Deletion is deferred to the event loop, because the window may still be handling an event
  // further up the stack. Setting the pointer to null keeps the destructor from deleting it again.
  if (ManualWarnForm) {
    ManualWarnForm->close();
    ManualWarnForm->deleteLater();
    ManualWarnForm = nullptr;
  }
  instrument_.Link().StopAll();
}

void TSampleForm::ExportClick() {
  if (!CheckPermission(session_, kRightExport)) return;
  sampleFrame_->ExportResults();
}

bool TSampleForm::NothingMeasured() const { return !measurement_.HoldsResults(); }

bool TSampleForm::NewMeasurement() {
  return StartNewMeasurement(method_, measurement_, host_, UnsavedResultsGuard, this);
}

// Clears what the page displays and restarts the scan's point count; the sample lists are not
// touched here.
void TSampleForm::ClearForNewMeasurement() {
  ScanPointCounter = 0;
  RealTimeRows = 0;
  sampleFrame_->RepeatList->clear();
  ClearPlots();
  sampleFrame_->Grid->viewport()->update();
}

void TSampleForm::ArrangeForNewMeasurement() {
  TileWindows();
  // The new results start without a file name and carry the current user as operator.
  FileHead.SetFileName(QString());
  FileHead.SetOperator(session_.CurrentUserInfo.GetName());
  FileHead.LoadedFlag = 0;
}

void TSampleForm::RemeasureRow(int key) {
  const int rows = RowCount(measurement_) + 1;  // the grid's rows: header and every record
  // With 5 records there are 6 grid rows, and keys 0 to 5 pass; the lookup then decides whether a
  // record bears the key.
  if (key < 0 || key > rows - 1) return;
  SAMPLE_PARAMS* sample = FindSampleByKey(measurement_, key);
  // A key that no row bears yet starts nothing.
  if (!sample) return;
  // Key of the last record, counted from 0: with 5 records, 4. A failed lookup gives null, which
  // InList treats as not found.
  const SAMPLE_PARAMS* last = FindSampleByKey(measurement_, rows - 2);
  // An unknown sample is refused while the last record is one of its blanks and those blanks are
  // not finished.
  if (InList(&measurement_.UnkBlankList, last) && !measurement_.Run.SampleBlanksDone &&
      InList(&measurement_.UnkList, sample)) {
    ShowMessageByCode(kMsgBlankBeforeSample);
    return;
  }
  run_->RemeasureRow(sample);
}

void TSampleForm::DiluteRow(int key) {
  SAMPLE_PARAMS* sample = FindSampleByKey(measurement_, key);
  if (!sample) {
    ShowMessageByCode(kMsgNoSampleChosen);
    return;
  }
  TSampleDiluteForm dialog(measurement_, this);
  // The dialog writes the record itself and emits ResultsChanged, which repaints the table.
  dialog.ShowForSample(sample);
}

// Puts the readings of a remeasurement into the current sample, either all of them or just the
// channels marked in ChannelReplace. Everything is checked first, so a refusal leaves the sample
// as it was.
bool TSampleForm::TakeRemeasuredResults(bool all) {
  RunState& run = measurement_.Run;
  SAMPLE_PARAMS* sample = run.CurrentSample;
  SampleDataList* source = run.RemeasureBuffer.DataList.get();
  const bool ok = [&] {
    if (!sample || !source || !sample->DataList) return false;
    // A full replacement may change the number of readings, as long as they fit the fixed reading
    // arrays.
    if (all) return source->Count() <= SAMPLE_PARAMS::kMaxReadings;
    // Channel by channel: the same readings of the same lengths.
    const int n = sample->DataList->Count();
    // Replacing single channels needs the same shape: 3 readings of 250 points can only take over
    // 3 readings of 250 points, as the other channels keep their values.
    if (n != source->Count() || n > SAMPLE_PARAMS::kMaxReadings) return false;
    for (int i = 0; i < n; ++i)
      if (sample->DataList->GetItems(i)->Count() != source->GetItems(i)->Count()) return false;
    return true;
  }();
  if (!ok) {
    ShowMessageByCode(kMsgCannotReplace);
    return false;
  }
  if (all) {
    const int n = source->Count();
    for (int c = 0; c < 3; ++c) {
      sample->SD[c] = run.RemeasureBuffer.SD[c];
      sample->RSD[c] = run.RemeasureBuffer.RSD[c];
      // Places beyond the new count are zeroed, so when 3 readings replace 5 the old fourth and
      // fifth do not remain.
      for (int r = 0; r < SAMPLE_PARAMS::kMaxReadings; ++r)
        sample->Reading[c][r] = r < n ? run.RemeasureBuffer.Reading[c][r] : 0.0f;
    }
    sample->DataList->Clear();
    // The curves are moved, not copied, so the buffer is emptied right after. The branch for
    // single channels copies and leaves the buffer intact.
    for (int i = 0; i < n; ++i) sample->DataList->Add(std::move(*source->GetItems(i)));
    source->Clear();
    emit measurement_.ResultsChanged();
    return true;
  }
  const int n = sample->DataList->Count();
  for (int c = 0; c < 3; ++c) {
    if (!run.ChannelReplace[c]) continue;
    sample->SD[c] = run.RemeasureBuffer.SD[c];
    sample->RSD[c] = run.RemeasureBuffer.RSD[c];
    for (int r = 0; r < n; ++r) sample->Reading[c][r] = run.RemeasureBuffer.Reading[c][r];
    for (int i = 0; i < n; ++i) {
      TDoubleChannelDataList* to = sample->DataList->GetItems(i);
      const TDoubleChannelDataList* from = source->GetItems(i);
      // Overwrites channel c of each point only; the check above made sure that index p exists in
      // both lists.
      for (int p = 0; p < to->Count(); ++p) to->GetItems(p)->Set(c, from->GetItems(p)->Get(c));
    }
  }
  emit measurement_.ResultsChanged();
  return true;
}

void TSampleForm::DiscardInterruptedSample() { run_->DiscardInterruptedSample(); }

QString TSampleForm::MeasurementActiveText() { return ::MeasurementActiveText(); }

RunState& TSampleForm::PageRunState() { return measurement_.Run; }

void TSampleForm::RepaintSampleGrid() {
  if (sampleFrame_) sampleFrame_->RepaintGrid();
}

QString TSampleForm::OpenedFileText() {
  return QStringLiteral("The results shown were read from a data file and are not measured further. "
                        "Choose File > New to start a new measurement.");
}

// Counts the run as active for as long as the hook is on the stack. StopMeasurement reads the
// count: at 0 it enables the tool bar itself, otherwise that is left to the end of the run.
void TSampleForm::StartMeasure() {
  ++measurement_.RunDepth;
  if (StartMeasureHook) StartMeasureHook();
  --measurement_.RunDepth;
}

void TSampleForm::StartBlankRetest() { run_->StartBlankRetest(); }
