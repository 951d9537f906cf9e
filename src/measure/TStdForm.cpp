#include "measure/TStdForm.h"

#include "measure/PageLayout.h"

#include <QComboBox>
#include <algorithm>
#include <climits>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Globals.h"
#include "core/WindowRoutines.h"
#include "measure/TStdFrameForm.h"

TStdForm* StdForm = nullptr;

namespace {
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 300;
using PageLayout::Position;
}  // namespace

TStdForm::TStdForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("StdForm"));
  content_ = PageLayout::AddScrollBox(this, &scrollBox_);

  for (int channel = 0; channel < 3; ++channel) {
    auto* frame = new TStdFrameForm(channel, content_);
    const WINDOW_LAYOUT& stored = StdLayouts[channel];
    frame->setGeometry(Position(stored.Left, 0), Position(stored.Top, channel * kFrameHeight), kFrameWidth,
                       kFrameHeight);
    frame->SetSimpleMode(stored.Flag != 0);
    frames_[channel] = frame;
  }
  FitContent();
  SetStdPage(this);
}

TStdForm::~TStdForm() {
  if (StdPage() == this) SetStdPage(nullptr);
  if (StdForm == this) StdForm = nullptr;
}

TStdFrameForm* TStdForm::Frame(int channel) const {
  return channel >= 0 && channel < 3 ? frames_[channel] : nullptr;
}

void TStdForm::FitContent() {
  QRect bounds;
  for (TStdFrameForm* frame : frames_)
    if (!frame->isHidden()) bounds |= frame->geometry();
  content_->resize(std::max(bounds.right() + 1, 1), std::max(bounds.bottom() + 1, 1));
}

std::vector<TStdFrameForm*> TStdForm::VisibleFrames() const {
  std::vector<TStdFrameForm*> shown;
  for (TStdFrameForm* frame : frames_)
    if (!frame->isHidden()) shown.push_back(frame);
  return shown;
}

void TStdForm::ShowChannels() {
  const std::vector<int> channels = ChannelsOfConfig(ChannelParams.ChannelConfig);
  for (int channel = 0; channel < 3; ++channel) {
    const bool shown = std::find(channels.begin(), channels.end(), channel) != channels.end();
    frames_[channel]->setVisible(shown);
    const int element = ChannelParams.Element[channel];
    if (element <= 10 || (channel == 0 && element == 11))
      frames_[channel]->TitlePanel->setText(ElementSymbolText(element));
  }
  FitContent();
}

void TStdForm::ArrangeVertical() {
  int top = 0;
  for (TStdFrameForm* frame : VisibleFrames()) {
    frame->move(0, top);
    top += frame->height();
  }
  FitContent();
}

void TStdForm::TileWindows() {
  const int width = scrollBox_->viewport()->width();
  int left = 0;
  int top = 0;
  int rowHeight = 0;
  for (TStdFrameForm* frame : VisibleFrames()) {
    if (left > 0 && left + frame->width() > width) {
      left = 0;
      top += rowHeight;
      rowHeight = 0;
    }
    frame->move(left, top);
    left += frame->width();
    rowHeight = std::max(rowHeight, frame->height());
  }
  FitContent();
}

void TStdForm::CascadeWindows() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int step = (screen ? screen->size().width() : 1024) / 16;
  int i = 0;
  for (TStdFrameForm* frame : VisibleFrames()) {
    frame->move(i * step, i * step);
    frame->raise();
    ++i;
  }
  FitContent();
}

void TStdForm::StoreFrameLayout() {
  for (int channel = 0; channel < 3; ++channel) {
    StdLayouts[channel].Left = frames_[channel]->x();
    StdLayouts[channel].Top = frames_[channel]->y();
    StdLayouts[channel].Flag = frames_[channel]->SimpleMode() ? 1 : 0;
  }
}

void TStdForm::ClearCurves() {
  for (TStdFrameForm* frame : frames_) frame->ClearCurve();
}

void TStdForm::SetEquationIndex(int channel, int index) {
  if (TStdFrameForm* frame = Frame(channel)) frame->EquationList->setCurrentIndex(index);
}

void TStdForm::SetBottomAxisRange(int channel, double minimum, double maximum) {
  if (TStdFrameForm* frame = Frame(channel)) frame->Plot->BottomAxis()->SetMinMax(minimum, maximum);
}

void TStdForm::SetLeftAxisRange(int channel, double minimum, double maximum) {
  if (TStdFrameForm* frame = Frame(channel)) frame->Plot->LeftAxis()->SetMinMax(minimum, maximum);
}

double TStdForm::LeftAxisMinimum(int channel) const {
  TStdFrameForm* frame = Frame(channel);
  return frame ? frame->Plot->LeftAxis()->Minimum() : 0.0;
}

double TStdForm::LeftAxisMaximum(int channel) const {
  TStdFrameForm* frame = Frame(channel);
  return frame ? frame->Plot->LeftAxis()->Maximum() : 0.0;
}

void TStdForm::AddStandardPoint(int channel, int index, double signal, double concentration) {
  if (TStdFrameForm* frame = Frame(channel)) frame->AddStandardPoint(index, signal, concentration);
}

void TStdForm::AddCurvePoint(int channel, double concentration, double signal) {
  if (TStdFrameForm* frame = Frame(channel)) frame->CurveSeries->AddXY(concentration, signal);
}

void TStdForm::SetCorrelationText(int channel, const QString& text) {
  if (TStdFrameForm* frame = Frame(channel)) frame->R2Label->setText(text);
}

void TStdForm::SetEquationText(int channel, const QString& text) {
  if (TStdFrameForm* frame = Frame(channel)) frame->EquationLabel->setText(text);
}
