/*
 * Routes the Stop button, Esc and the close box into AskStop, whose guards decide whether the stop
 * action runs. ShowStopping shuts that path by disabling the button, ShowEnded by setting ended_,
 * which also lets a close event through to the base form.
 */
#include "widgets/TLongOperationForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

TLongOperationForm::TLongOperationForm(std::function<void()> stop, QWidget* owner)
    : TManualWarnForm(owner, true), stop_(std::move(stop)) {
  setObjectName(QStringLiteral("LongOperationForm"));
  setWindowModality(Qt::ApplicationModal);
  stopButton_ = new QPushButton(QStringLiteral("Stop"));
  stopButton_->setObjectName(QStringLiteral("StopButton"));
  stopButton_->setAutoDefault(false);
  stopButton_->setMinimumWidth(90);
  AddToPanel(stopButton_);
  connect(stopButton_, &QPushButton::clicked, this, [this] { AskStop(); });
}

void TLongOperationForm::AskStop() {
  // The button's enabled state doubles as the "not yet stopping" flag: after ShowStopping, Esc and
  // the close box no longer reach stop_.
  if (ended_ || !stopButton_->isEnabled()) return;
  if (stop_) stop_();
}

void TLongOperationForm::ShowStep(const QString& text) { ShowText(text); }

void TLongOperationForm::ShowProgress(double fraction) { SetProgress(fraction); }

void TLongOperationForm::ShowStopping(const QString& text) {
  stopButton_->setEnabled(false);
  ShowText(text);
}

void TLongOperationForm::ShowEnded(const QString&) {
  ended_ = true;
  hide();
}

void TLongOperationForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc is consumed even when AskStop does nothing, so the base form does not see it.
    AskStop();
    event->accept();
    return;
  }
  TManualWarnForm::keyPressEvent(event);
}

void TLongOperationForm::closeEvent(QCloseEvent* event) {
  // The window goes when its operation has ended, never before.
  if (!ended_) {
    event->ignore();
    AskStop();
    return;
  }
  TManualWarnForm::closeEvent(event);
}
