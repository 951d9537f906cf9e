/*
 * Shows a yes/no prompt that answers itself with Continue when nobody reacts. Showing the dialog
 * loads the count and starts the timer, each tick updates the label, and the last tick clicks
 * btnYes. The caller reads the answer from the dialog result.
 */
#include "measure/TAutoSelectForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "foundation/Clock.h"

namespace {
constexpr int kCountdown = 59;
}

TAutoSelectForm::TAutoSelectForm(QWidget* owner, int tickMs) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("AutoSelectForm"));
  setWindowTitle(QStringLiteral("Operation Selection"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto* question = new QLabel(QStringLiteral("Continue to measure?"), this);
  auto* caption = new QLabel(QStringLiteral("Automatically select time:"), this);
  // Stands until the first tick, which replaces it with 59.
  lasttime = new QLabel(QStringLiteral("60 s"), this);
  lasttime->setObjectName(QStringLiteral("lasttime"));
  btnYes = new QPushButton(QStringLiteral("Continue"), this);
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnYes->setDefault(true);
  btnNo = new QPushButton(QStringLiteral("Stop"), this);
  btnNo->setObjectName(QStringLiteral("btnNo"));
  connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QGridLayout(this);
  layout->addWidget(question, 0, 0, 1, 2);
  layout->addWidget(caption, 1, 0);
  layout->addWidget(lasttime, 1, 1);
  layout->addWidget(btnYes, 2, 0);
  layout->addWidget(btnNo, 2, 1);

  tmr = new QTimer(this);
  tmr->setObjectName(QStringLiteral("tmr"));
  tmr->setInterval(static_cast<int>(Clock::ToRealMs(tickMs)));
  connect(tmr, &QTimer::timeout, this, &TAutoSelectForm::tmrTimer);

  if (owner) {
    // Sizes the dialog first, because centring uses its final rectangle.
    adjustSize();
    const QWidget* top = owner->window();
    move(top->geometry().center() - rect().center());
  }
}

void TAutoSelectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each show, so a dialog used again starts a full countdown.
  count_ = kCountdown;
  tmr->start();
}

void TAutoSelectForm::closeEvent(QCloseEvent* event) {
  // The close box counts as Stop.
  tmr->stop();
  setResult(QDialog::Rejected);
  QDialog::closeEvent(event);
}

void TAutoSelectForm::tmrTimer() {
  // Shows the count before lowering it: the first tick shows 59, and the 59th shows 1, brings the
  // count to 0 and continues.
  lasttime->setText(QString::asprintf("%2d s", count_));
  --count_;
  if (count_ <= 0) {
    tmr->stop();
    // Clicking the button takes the same path to accept as the user would.
    btnYes->click();
  }
}
