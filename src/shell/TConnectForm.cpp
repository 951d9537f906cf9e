/*
 * Runs one connect attempt behind a modal wait dialog. Showing the dialog arms a one-shot timer,
 * whose slot calls the connect routine, passes the results on to the connect host and closes the
 * dialog. The flags set along the way keep a second show from connecting again and hold off a
 * dismissal until the routine has returned.
 */
#include "shell/TConnectForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "link/ConnectHost.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"

namespace {

void CentreOnScreen(QWidget* w) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The dialog is not shown yet, so its layout must size it before rect() can be used for
    // centring.
    w->adjustSize();
    const QRect area = screen->availableGeometry();
    // On a 1920 x 1040 area at 0,0 a 300 x 80 dialog moves to 959 - 149 = 810, 519 - 39 = 480.
    w->move(area.center() - w->rect().center());
  }
}

}  // namespace

TConnectForm::TConnectForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      instrument_(instrument),
      method_(method),
      measurement_(measurement) {
  setWindowTitle(QStringLiteral("Connecting..."));
  setFont(QApplication::font("QMenu"));
  setModal(true);

  Image1 = new QLabel(this);
  Image1->setFixedSize(32, 32);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
  Label1 = new QLabel(QStringLiteral("It is connecting with the instrument, please wait..."), this);
  PortLabel = new QLabel(method_.SystemParams.Port, this);

  auto* texts = new QVBoxLayout;
  texts->addWidget(Label1);
  texts->addWidget(PortLabel);
  auto* row = new QHBoxLayout(this);
  row->addWidget(Image1, 0, Qt::AlignTop);
  row->addLayout(texts);

  Timer = new QTimer(this);
  Timer->setInterval(100);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, &TConnectForm::TimerTimer);
  CentreOnScreen(this);
}

void TConnectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once: showing the dialog again (after minimising it) connects no more.
  if (!started_) {
    started_ = true;
    Timer->start();
  }
}

void TConnectForm::reject() {
  if (!connecting_) QDialog::reject();
}

void TConnectForm::TimerTimer() {
  Timer->stop();
  QApplication::setOverrideCursor(Qt::WaitCursor);

  connecting_ = true;
  connectResult_ = ReconnectInstrument(instrument_, method_, measurement_, true);
  connecting_ = false;

  // Read after the connect, so a configuration it changed counts; this runs after a failed connect
  // too.
  const int config = method_.ChannelParams.ChannelConfig;
  if (IConnectHost* host = instrument_.ConnectHost()) {
    host->SetBlankLimitText(config >= 3 ? QStringLiteral("5") : QStringLiteral("4"));
    host->RefreshLampCurrents();
  }

  // Back to the normal cursor, also the one the port dialog set.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // Accepts whatever the outcome: callers learn of success from ConnectResult(), not from exec().
  accept();
}
