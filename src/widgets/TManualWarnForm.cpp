#include "widgets/TManualWarnForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

TManualWarnForm::TManualWarnForm(QWidget* owner, bool stayOnTop)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::Widget)) {
  setObjectName(QStringLiteral("ManualWarnForm"));
  setWindowTitle(QStringLiteral("Please Wait..."));
  auto* layout = new QVBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("WarnLabel"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setMinimumWidth(320);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar"));
  bar_->setRange(0, 100);
  bar_->hide();
  layout->addWidget(label_);
  layout->addWidget(bar_);
  setFixedSize(360, 90);
}

void TManualWarnForm::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
}

void TManualWarnForm::ShowText(const QString& text) {
  label_->setText(text);
  if (!isVisible()) {
    PlaceOnScreen();
    show();
  }
  label_->repaint();
}

void TManualWarnForm::SetProgress(double fraction) {
  if (bar_->isHidden()) bar_->show();
  double percent = std::trunc(fraction * 100.0);
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  bar_->setValue(static_cast<int>(percent));
}

QString TManualWarnForm::Text() const { return label_->text(); }

int TManualWarnForm::Progress() const { return bar_->isHidden() ? -1 : bar_->value(); }
