#include "widgets/TManualWarnForm.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kFrames = 12;
constexpr int kFrameMs = 100;
constexpr int kAnimationSize = 48;
constexpr int kTextPointSize = 11;

// One picture of the animation: twelve dots on a circle, the dot at `frame`
// and the two behind it brightest.
QPixmap AnimationPicture(int frame) {
  QPixmap picture(kAnimationSize, kAnimationSize);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double r = kAnimationSize / 2.0 - 6;
  for (int i = 0; i < kFrames; ++i) {
    const int age = (frame - i + kFrames) % kFrames;
    const int alpha = age < 3 ? 255 - age * 60 : 60;
    p.setBrush(QColor(255, 255, 255, alpha));
    const double a = 2 * M_PI * i / kFrames;
    p.drawEllipse(QPointF(kAnimationSize / 2.0 + r * std::cos(a), kAnimationSize / 2.0 + r * std::sin(a)), 3.5, 3.5);
  }
  return picture;
}
}  // namespace

// The animation: its pictures are drawn once, when first shown, and a new
// frame repaints the label alone: it fills its area with the panel's colour
// (it lies inside the panel's border) instead of having the panel behind it
// drawn again.  It has no style sheet of its own: a background rule there,
// even a transparent one, would make the label see-through again (the style
// takes the opaque painting back) and every frame would paint the panel and
// the window behind it.  The label keeps the first picture as its content,
// so its size and the layout stay as they are.
class TManualWarnForm::Animation : public QLabel {
 public:
  explicit Animation(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    frames_[0] = AnimationPicture(0);
    setPixmap(frames_[0]);
  }
  void ShowFrame(int frame) {
    frame_ = frame;
    update(contentsRect());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPixmap& picture = frames_[frame_];
    if (picture.isNull()) picture = AnimationPicture(frame_);
    QPainter painter(this);
    painter.fillRect(rect(), PanelColor());
    drawFrame(&painter);
    style()->drawItemPixmap(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), picture);
  }

 private:
  QPixmap frames_[kFrames];
  int frame_ = 0;
};

QColor TManualWarnForm::PanelColor() {
  // 14389587 = 0x00DB9153 in blue-green-red order.
  return QColor(0x53, 0x91, 0xDB);
}

TManualWarnForm::TManualWarnForm(QWidget* owner, bool stayOnTop)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::Widget)) {
  setObjectName(QStringLiteral("ManualWarnForm"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  setFixedSize(kClientWidth, kClientHeight);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("RzPanel1"));
  panel_->setStyleSheet(QStringLiteral("#RzPanel1 { background-color: %1; border: 2px solid white; border-radius: 8px; }")
                            .arg(PanelColor().name()));
  outer->addWidget(panel_);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(10, 10, 10, 10);

  animator_ = new Animation(panel_);
  animator_->setObjectName(QStringLiteral("RzAnimator1"));
  animator_->setFocusPolicy(Qt::StrongFocus);
  animator_->setAlignment(Qt::AlignCenter);
  layout->addWidget(animator_);

  text_ = new QPlainTextEdit(panel_);
  text_->setObjectName(QStringLiteral("WarningText"));
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setFocusPolicy(Qt::NoFocus);
  text_->setStyleSheet(QStringLiteral("background-color: %1; color: white;").arg(PanelColor().name()));
  QFont font = text_->font();
  font.setPointSize(kTextPointSize);
  text_->setFont(font);
  text_->setPlainText(QStringLiteral("Please Wait..."));
  layout->addWidget(text_, 1);

  bar_ = new QProgressBar(panel_);
  bar_->setObjectName(QStringLiteral("pb"));
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  bar_->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; }").arg(PanelColor().name()));
  bar_->hide();
  layout->addWidget(bar_);

  timer_ = new QTimer(this);
  timer_->setInterval(kFrameMs);
  connect(timer_, &QTimer::timeout, this, &TManualWarnForm::NextFrame);
  PlaceOnScreen();
}

void TManualWarnForm::hideEvent(QHideEvent* event) {
  // Nobody sees the frames of a hidden window: the timer sleeps until the
  // window is shown again.
  animateWhenShown_ = timer_->isActive();
  timer_->stop();
  QWidget::hideEvent(event);
}

void TManualWarnForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (animateWhenShown_ && !timer_->isActive()) timer_->start();
}

void TManualWarnForm::AddToPanel(QWidget* widget) {
  auto* layout = static_cast<QVBoxLayout*>(panel_->layout());
  layout->addWidget(widget, 0, Qt::AlignHCenter);
  setFixedSize(kClientWidth, height() + widget->sizeHint().height() + layout->spacing());
  PlaceOnScreen();
}

void TManualWarnForm::NextFrame() {
  frame_ = (frame_ + 1) % kFrames;
  animator_->ShowFrame(frame_);
}

void TManualWarnForm::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
}

void TManualWarnForm::ShowText(const QString& text) {
  // The same text again (a step that repeats its notice) is left as shown;
  // a new one is laid out and shown with the window's next paint.
  if (text_->toPlainText() != text || !textCentred_) {
    text_->clear();
    text_->appendPlainText(text);
    // The text is centred line by line.
    QTextCursor cursor(text_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignCenter);
    cursor.mergeBlockFormat(centred);
    textCentred_ = true;
  }
  if (!isVisible()) show();
  if (!timer_->isActive()) timer_->start();
  animator_->setFocus();
}

void TManualWarnForm::SetProgress(double fraction) {
  if (bar_->isHidden()) bar_->show();
  double percent = std::trunc(fraction * 100.0);
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  bar_->setValue(static_cast<int>(percent));
}

QString TManualWarnForm::Text() const { return text_->toPlainText(); }

int TManualWarnForm::Progress() const { return bar_->isHidden() ? -1 : bar_->value(); }
