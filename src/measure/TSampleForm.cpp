#include "measure/TSampleForm.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <climits>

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
// A stored position, or `fallback` when none was stored (or it lies far
// outside any screen).
int Position(int32_t stored, int fallback) {
  if (stored == INT32_MAX || stored < -100000 || stored > 100000) return fallback;
  return stored;
}
}  // namespace

TSampleForm::TSampleForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("SampleForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox"));
  scrollBox_->setWidgetResizable(false);
  content_ = new QWidget();
  scrollBox_->setWidget(content_);
  layout->addWidget(scrollBox_);

  for (int channel = 0; channel < 3; ++channel) {
    plotFrames_[channel] = new TPlotFrameForm(channel, content_);
    PlaceFrame(plotFrames_[channel], channel);
  }
  sampleFrame_ = new TSampleFrameForm(content_);
  PlaceFrame(sampleFrame_, 3);
}

TSampleForm::~TSampleForm() {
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
  if (!shown.empty()) {
    const int each = width / static_cast<int>(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      TPlotFrameForm* frame = plotFrames_[shown[i]];
      frame->setGeometry(static_cast<int>(i) * each, 0, each, half);
      frame->show();
    }
  }
  sampleFrame_->setGeometry(0, half, width, half);
}

void TSampleForm::StoreGridLayout() {
  WINDOW_LAYOUT& stored = SmpLayouts[3];
  const QRect r = sampleFrame_->geometry();
  stored.Left = r.left();
  stored.Top = r.top();
  stored.Width = r.width();
  stored.Height = r.height();
}
