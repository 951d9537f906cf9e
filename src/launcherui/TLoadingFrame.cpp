/*
 * Builds the splash window and keeps the single instance behind a file-wide pointer. CreateSplash
 * has to come before ShowSplash, which does nothing without a window, and CloseSplash resets the
 * pointer so the cycle can start again. All of it handles widgets and belongs on the GUI thread.
 */
#include "launcherui/TLoadingFrame.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include "launcher/LanguageTexts.h"
#include "launcherui/LauncherBackground.h"

namespace {
// The program-wide splash window.  Left to the system at exit: it is only
// ever freed by CreateSplash or CloseSplash, while the application lives.
TLoadingFrame* g_splash = nullptr;
}  // namespace

TLoadingFrame::TLoadingFrame(bool workstationMode) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setFixedSize(331, 133);
  setWindowTitle(QStringLiteral("Loading..."));
  CentreOnScreen(*this);
  rzfrmshpBg = new QLabel(this);
  rzfrmshpBg->setGeometry(rect());
  // The picture label is made first, so the labels and the line created after it are stacked above
  // it.
  rzfrmshpBg->setPixmap(LauncherBackground(size(), LauncherLocaleId()));
  ProductName = new QLabel(this);
  ProductName->setGeometry(16, 20, 299, 44);
  ProductName->setWordWrap(true);
  ProductName->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 15px;"));
  Panel1 = new QFrame(this);
  Panel1->setGeometry(16, 68, 299, 1);
  Panel1->setStyleSheet(QStringLiteral("background: white;"));
  msg = new QLabel(this);
  msg->setGeometry(16, 80, 299, 30);
  msg->setText(LangText("uie01"));
  FWorkstationMode = workstationMode;
  ProductName->setText(LangText(FWorkstationMode ? "langa01" : "langa02"));
}

void CreateSplash(bool workstationMode) {
  delete g_splash;
  g_splash = new TLoadingFrame(workstationMode);
}

void ShowSplash() {
  if (!g_splash) return;
  g_splash->show();
  // Callers may go on working without returning to the event loop, so the pending paint is handled
  // here. Other queued events run as well, so slots can be called before this returns.
  QCoreApplication::processEvents();
}

void CloseSplash() {
  if (!g_splash) return;
  g_splash->hide();
  delete g_splash;
  g_splash = nullptr;
}

TLoadingFrame* SplashWindow() { return g_splash; }
