#include "measure/TSampleForm.h"

#include "measure/PageLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Constants.h"
#include "core/FormatFloat.h"
#include "link/LiveHandOver.h"

#include "core/Globals.h"
#include "core/WindowRoutines.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleFrameForm.h"

TSampleForm* SampleForm = nullptr;

namespace {
QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}
// A stored extent, or a quarter of the screen's when none was stored.
int Extent(int32_t stored, int screenExtent) {
  if (stored == INT32_MAX || stored < 100) return screenExtent / 4;
  return stored;
}
using PageLayout::Position;
}  // namespace

TSampleForm::TSampleForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("SampleForm"));
  content_ = PageLayout::AddScrollBox(this, &scrollBox_);

  for (int channel = 0; channel < 3; ++channel) {
    plotFrames_[channel] = new TPlotFrameForm(channel, content_);
    PlaceFrame(plotFrames_[channel], channel);
  }
  sampleFrame_ = new TSampleFrameForm(content_);
  PlaceFrame(sampleFrame_, 3);
  SetLivePointSink(this);
}

TSampleForm::~TSampleForm() {
  if (LivePointSink() == this) SetLivePointSink(nullptr);
  if (SampleForm == this) SampleForm = nullptr;
  ClearSampleLists();
}

void TSampleForm::PlaceFrame(QWidget* frame, int layoutIndex) {
  const WINDOW_LAYOUT& stored = SmpLayouts[layoutIndex];
  const QSize screen = ScreenSize();
  const int width = Extent(stored.Width, screen.width());
  const int height = Extent(stored.Height, screen.height());
  // Without a stored place: the plots side by side, the table below them.
  const int left = Position(stored.Left, layoutIndex < 3 ? layoutIndex * width : 0);
  const int top = Position(stored.Top, layoutIndex < 3 ? 0 : height);
  frame->setGeometry(left, top, width, height);
  const QRect bounds = content_->childrenRect() | frame->geometry();
  content_->resize(bounds.right() + 1, bounds.bottom() + 1);
}

TPlotFrameForm* TSampleForm::PlotFrame(int channel) const {
  return channel >= 0 && channel < 3 ? plotFrames_[channel] : nullptr;
}

TMyPlot* TSampleForm::Plot(int channel) const {
  TPlotFrameForm* frame = PlotFrame(channel);
  return frame ? frame->Plot : nullptr;
}

void TSampleForm::TileWindows() {
  const QSize area = scrollBox_->viewport()->size();
  const int width = std::max(area.width(), 200);
  const int half = std::max(area.height() / 2, 100);
  content_->resize(width, 2 * half);
  const std::vector<int> shown = ChannelsOfConfig(ChannelParams.ChannelConfig);
  for (TPlotFrameForm* frame : plotFrames_) frame->hide();
  const int n = static_cast<int>(shown.size());
  for (int i = 0; i < n; ++i) {
    TPlotFrameForm* frame = plotFrames_[shown[static_cast<size_t>(i)]];
    const int left = i * width / n;
    const int right = (i + 1) * width / n;
    frame->setGeometry(left, 0, right - left, half);
    frame->show();
  }
  sampleFrame_->setGeometry(0, half, width, half);
  StoreGridLayout();
}

void TSampleForm::ClearPlots() {
  for (int channel = 0; channel < 3; ++channel)
    if (TMySeries* series = Plot(channel)->GetSeries(0)) series->Clear();
}

void TSampleForm::AddReading(const DOUBLE_CHANNEL_DATA_STRUCT& point) {
  for (int channel = 0; channel < 3; ++channel) {
    TMyPlot* plot = Plot(channel);
    TMySeries* series = plot->GetSeries(0);
    if (!series) continue;
    const double v = point.Get(channel);
    series->AddXY(series->Count(), v);
    if (!SystemParams.AutoDraw || RealTimeScanOn.load()) continue;
    TMyAxis* axis = plot->LeftAxis();
    if (series->Count() == 1) axis->SetMinMax(std::trunc(v) - 1, std::trunc(v) + 1);
    if (v >= axis->Maximum()) axis->SetMaximum(std::trunc(v * 1.05 + 10));
    if (v <= axis->Minimum()) axis->SetMinimum(std::trunc(v > 0 ? v * 0.95238095238095 : v * 1.05));
  }

  TMySeries* first = Plot(0)->GetSeries(0);
  if (first && first->Count() > 0 && first->GetXV(first->Count() - 1) >= Plot(0)->BottomAxis()->Maximum()) {
    if (plotFrames_[0]->RepeatBtn->isChecked()) {
      ClearPlots();
    } else {
      ClearOnPlay = 1;
      ShowLiveFlag = 0;
      for (TPlotFrameForm* frame : plotFrames_) {
        frame->PlayBtn->setChecked(false);
        frame->Plot->Invalidate();
      }
    }
  }

  if (RealTimeScanOn.load()) {
    const int every = static_cast<int>(ScanInterval * 50.0);
    if (every > 0 && ScanPointCounter % every == 0) {
      QTreeWidget* list = sampleFrame_->RepeatList;
      auto* row = new QTreeWidgetItem(list);
      row->setText(0, QString::number(list->topLevelItemCount()));
      int column = 1;
      for (int channel : ChannelsOfConfig(ChannelParams.ChannelConfig))
        row->setText(column++, FormatFloat(SignalFormat, point.Get(channel)));
    }
    ++ScanPointCounter;
  }
}

void TSampleForm::StoreGridLayout() {
  WINDOW_LAYOUT& stored = SmpLayouts[3];
  const QRect r = sampleFrame_->geometry();
  stored.Left = r.left();
  stored.Top = r.top();
  stored.Width = r.width();
  stored.Height = r.height();
}
