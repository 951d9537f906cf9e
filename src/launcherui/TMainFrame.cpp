/*
 * Builds the launcher's frameless window, fits it to its translated captions and turns clicks into
 * program starts. A picture button for a program leads to StartByRight, which asks LoginUser for
 * the right and then takes program and folder from the two static lookups, so one number ties a
 * button to its program. Whether there is a tray is settled once in the constructor; afterwards a
 * null rztrycn stands for its absence. Captions are read while the window is built, so a later
 * change of language does not reach them. An accepted close ends in the signal Closed.
 */
#include "launcherui/TMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <algorithm>
#include <climits>

#include "foundation/Presenter.h"
#include "launcher/LanguageTexts.h"
#include "launcher/UsersFile.h"
#include "launcherui/ControlInstallerRun.h"
#include "launcherui/LauncherBackground.h"
#include "launcherui/ProgramStarter.h"
#include "launcherui/SingleInstance.h"
#include "launcherui/TLoadingFrame.h"
#include "launcherui/TUserManageFrame.h"
#include "widgets/ModalDialogs.h"

namespace {
// Passed to LoginUser.Granted. The numbers match the check boxes 4 to 6 of TUserManageFrame, which
// carry the same captions (uibi05s, uibi06s, uibi07s) as the buttons; changed in one place alone,
// the box ticked for one program would open another.
constexpr int kSpeciationRight = 4;
constexpr int kAnalysisRight = 5;
constexpr int kDocumentsRight = 6;

// A picture button's face: a round badge with a symbol above its caption.
QIcon ButtonFace(const QString& symbol, const QColor& colour) {
  QPixmap face(96, 96);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(colour);
  painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
  // Half of the 3 pixel pen falls outside the ellipse, so the inset of 4 keeps the outline from
  // being cut at the pixmap's edge.
  painter.drawEllipse(face.rect().adjusted(4, 4, -4, -4));
  QFont font = painter.font();
  font.setPixelSize(40);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(face.rect(), Qt::AlignCenter, symbol);
  return QIcon(face);
}

// A caption wider than `width` is broken onto two lines at the space that
// keeps the longer line shortest.
void BreakCaption(QToolButton& button, int width) {
  const QString text = button.text();
  // A caption that fits or has no space stays as it is. The size hint includes the button's
  // padding, while the search below compares bare text widths.
  if (button.sizeHint().width() <= width || !text.contains(u' ')) return;
  const QFontMetrics metrics(button.font());
  QString best = text;
  int bestWidth = INT_MAX;
  // Counting a character as 1, "User management panel" gives 16 for the first space ("management
  // panel") and 15 for the second ("User management"), so it breaks at the second. On a tie the
  // earlier space stays.
  for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1)) {
    const int longer = std::max(metrics.horizontalAdvance(text.left(at)), metrics.horizontalAdvance(text.mid(at + 1)));
    if (longer < bestWidth) {
      bestWidth = longer;
      best = text.left(at) + u'\n' + text.mid(at + 1);
    }
  }
  button.setText(best);
}

QIcon TrayFace() {
  QPixmap face(32, 32);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(22, 74, 128));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(face.rect().adjusted(1, 1, -1, -1));
  painter.setPen(Qt::white);
  painter.drawText(face.rect(), Qt::AlignCenter, QStringLiteral("D"));
  return QIcon(face);
}
}  // namespace

QString AboutText() {
  return LangText("langd02") + QStringLiteral("\n\n") + LangText("langd03") + QStringLiteral("\n") +
         LangText("langd04") + QStringLiteral("\n") + LangText("langd05") + QStringLiteral("\n");
}

QString TMainFrame::FolderOf(int right) {
  const QDir launcher(LauncherFolder());
  switch (right) {
    case kSpeciationRight: return launcher.filePath(QStringLiteral("Software/Tusko"));
    case kAnalysisRight: return launcher.filePath(QStringLiteral("Software/Mirelda"));
    case kDocumentsRight: return launcher.filePath(QStringLiteral("Software/Lumiscribe"));
    default: return {};
  }
}

// Folder and program names may differ: right 4 gives Software/Tusko/Qelto under the launcher
// folder. A right outside 4 to 6 gives an empty string from both lookups, so a new program needs a
// case in each.
QString TMainFrame::ProgramOf(int right) {
  switch (right) {
    case kSpeciationRight: return FolderOf(right) + QStringLiteral("/Qelto");
    case kAnalysisRight: return FolderOf(right) + QStringLiteral("/Mirelda");
    case kDocumentsRight: return FolderOf(right) + QStringLiteral("/Lumiscribe");
    default: return {};
  }
}

// Read once, by the constructor, so a replacement must be in place before the window is created;
// later code looks at rztrycn instead.
bool (*TMainFrame::TrayAvailable)() = &QSystemTrayIcon::isSystemTrayAvailable;

TMainFrame::TMainFrame(SingleInstance* instance)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), instance_(instance) {
  // Without a tray the window has its own taskbar button, so that it can
  // be minimised and brought back like any window.
  const bool tray = TrayAvailable();
  if (!tray) setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(680, 442);
  setWindowTitle(QStringLiteral("SA_MAIN_FRAME"));
  // Qt leaves this window out when it decides whether the last window has closed; the end is
  // announced by Closed instead.
  setAttribute(Qt::WA_QuitOnClose, false);

  // The window takes the shape of its picture: a rounded panel.
  rzfrmBg = new QLabel(this);
  rzfrmBg->setGeometry(rect());
  rzfrmBg->setPixmap(LauncherBackground(size(), LauncherLocaleId()));
  QPainterPath outline;
  outline.addRoundedRect(QRectF(rect()), 18, 18);
  // The mask does not follow a resize, which is why the widening below sets it anew together with
  // the picture.
  setMask(QRegion(outline.toFillPolygon().toPolygon()));

  auto* title = new QLabel(LangText("langa02"), this);
  title->setGeometry(28, 18, 480, 30);
  title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 16px;"));

  // Pairs the address of a button member with its looks, so that the loop below can create the
  // button and store it where the layout and the connections expect it.
  struct Face {
    QToolButton** button;
    QString caption;
    QString symbol;
    QColor colour;
  };
  const Face faces[] = {
      {&btnYang, LangText("uibi05s"), QStringLiteral("S"), QColor(38, 120, 178)},
      {&btnShu, LangText("uibi06s"), QStringLiteral("A"), QColor(46, 150, 110)},
      {&btnYong, LangText("uib12"), QStringLiteral("U"), QColor(210, 130, 40)},
      {&btnTiao, LangText("uibi07s"), QStringLiteral("D"), QColor(130, 80, 170)},
  };
  for (int k = 0; k < 4; ++k) {
    auto* button = new QToolButton(this);
    // A first placing only; the final width is known once the captions can be measured.
    button->setGeometry(40 + k * 156, 150, 136, 150);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(faces[k].symbol.isEmpty() ? QIcon() : ButtonFace(faces[k].symbol, faces[k].colour));
    button->setIconSize(QSize(96, 96));
    button->setText(faces[k].caption);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { color: #10324f; font-weight: bold; }"));
    *faces[k].button = button;
  }
  // The picture buttons as wide as the widest caption, and the window as
  // wide as they need.
  int buttonWidth = 136;
  // The allowed width grows along the row: the first caption gets 136 - 8 = 128 pixels, and if its
  // button still needs 152, buttonWidth becomes 160 and the next caption may take 152. Breaking
  // comes before measuring because the size hint follows the text.
  for (QToolButton* b : {btnYang, btnShu, btnYong, btnTiao}) {
    BreakCaption(*b, buttonWidth - 8);
    buttonWidth = std::max(buttonWidth, b->sizeHint().width() + 8);
  }
  const int gap = 20;
  // Margins and gaps take 2 * 16 + 3 * 20 = 92 pixels, so buttons up to 147 wide fit in 680. At
  // 136 left is (680 - 604) / 2 = 38; at 160 the window grows to 732 and left is 16.
  const int windowWidth = std::max(680, 2 * 16 + 4 * buttonWidth + 3 * gap);
  const int left = (windowWidth - (4 * buttonWidth + 3 * gap)) / 2;
  int k = 0;
  for (QToolButton* b : {btnYang, btnShu, btnYong, btnTiao}) b->setGeometry(left + k++ * (buttonWidth + gap), 150, buttonWidth, 150);
  if (windowWidth != width()) {
    setFixedSize(windowWidth, height());
    rzfrmBg->setGeometry(rect());
    rzfrmBg->setPixmap(LauncherBackground(size(), LauncherLocaleId()));
    QPainterPath wider;
    wider.addRoundedRect(QRectF(rect()), 18, 18);
    setMask(QRegion(wider.toFillPolygon().toPolygon()));
  }
  // In a window 732 wide this is 52, so btnClose moves from 640 to 692 and its left side stays 40
  // pixels from the edge.
  const int right = width() - 680;  // the small buttons keep their place at the right edge

  const QString small = QStringLiteral("QToolButton { color: white; font-weight: bold; }");
  btnMenu = new QToolButton(this);
  btnMenu->setGeometry(right + 584, 12, 26, 22);
  btnMenu->setText(QStringLiteral("\u2261"));
  btnMin = new QToolButton(this);
  btnMin->setGeometry(right + 612, 12, 26, 22);
  btnMin->setText(QStringLiteral("_"));
  btnClose = new QToolButton(this);
  btnClose->setGeometry(right + 640, 12, 26, 22);
  btnClose->setText(QStringLiteral("x"));
  for (QToolButton* b : {btnMenu, btnMin, btnClose}) {
    b->setAutoRaise(true);
    b->setStyleSheet(small);
  }

  // PopupMenu hangs on the tray icon and is attached when there is one; PopupMenuMain opens under
  // btnMenu.
  PopupMenu = new QMenu(this);
  MenuOpen = PopupMenu->addAction(QStringLiteral("主界面 (&S)"));
  MenuAbout = PopupMenu->addAction(QStringLiteral("关   于 (&A)"));
  PopupMenu->addSeparator();
  MenuClose = PopupMenu->addAction(QStringLiteral("退   出 (&Q)"));
  PopupMenuMain = new QMenu(this);
  PMenuAbout = PopupMenuMain->addAction(QStringLiteral("关于用户管理 (&A)"));
  PMenuLogout = PopupMenuMain->addAction(QStringLiteral("注销当前登录 (&L)"));

  connect(btnYang, &QToolButton::clicked, this, &TMainFrame::btnYangClick);
  connect(btnShu, &QToolButton::clicked, this, &TMainFrame::btnShuClick);
  connect(btnYong, &QToolButton::clicked, this, &TMainFrame::btnYongClick);
  connect(btnTiao, &QToolButton::clicked, this, &TMainFrame::btnTiaoClick);
  connect(btnMenu, &QToolButton::clicked, this, &TMainFrame::btnMenuClick);
  connect(btnMin, &QToolButton::clicked, this, &TMainFrame::btnMinClick);
  connect(btnClose, &QToolButton::clicked, this, &TMainFrame::btnCloseClick);
  connect(MenuOpen, &QAction::triggered, this, &TMainFrame::MenuOpenClick);
  connect(MenuAbout, &QAction::triggered, this, &TMainFrame::MenuAboutClick);
  connect(MenuClose, &QAction::triggered, this, &TMainFrame::btnCloseClick);
  connect(PMenuAbout, &QAction::triggered, this, &TMainFrame::MenuAboutClick);
  connect(PMenuLogout, &QAction::triggered, this, &TMainFrame::PMenuLogoutClick);

  if (tray) {
    rztrycn = new QSystemTrayIcon(TrayFace(), this);
    rztrycn->setContextMenu(PopupMenu);
    connect(rztrycn, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::DoubleClick) rztrycnLButtonDblClick();
    });
    rztrycn->show();
  }

  // Comes after the widening, or a wider window would sit off centre.
  CentreOnScreen(*this);
  setProperty("SA_MAIN_FRAME", 1);
}

TMainFrame::~TMainFrame() = default;

// The right is asked at the click and not at creation, so the buttons look the same for everybody
// and a refusal is a warning.
void TMainFrame::StartByRight(int right) {
  if (!LoginUser.Granted(right)) {
    ShowWarning(LangText("langd01"));
    return;
  }
  StartProgram(ProgramOf(right), {}, FolderOf(right));
}

void TMainFrame::btnYangClick() { StartByRight(kSpeciationRight); }
void TMainFrame::btnShuClick() { StartByRight(kAnalysisRight); }
void TMainFrame::btnTiaoClick() { StartByRight(kDocumentsRight); }

// No right is asked here: the dialog opens for everybody and guards adding, deleting and editing
// itself by rights 1, 2 and 3. The 0 selects the launcher's captions for the right boxes and hides
// boxes 7 and 8.
void TMainFrame::btnYongClick() {
  TUserManageFrame dialog(nullptr, 0);
  ShowModal(dialog);
}

// popup takes screen coordinates, hence mapToGlobal. The offset of 20 puts the menu near the lower
// edge of the button, which is 22 high.
void TMainFrame::btnMenuClick() { PopupMenuMain->popup(mapToGlobal(QPoint(btnMenu->x(), btnMenu->y() + 20))); }

void TMainFrame::btnMinClick() {
  if (!rztrycn) {
    // Hidden without a tray it could only come back through a second start.
    showMinimized();
    return;
  }
  // The mark MenuOpenClick looks for; without it that method does nothing.
  taskbarHidden_ = true;
  hide();
}

void TMainFrame::btnCloseClick() { close(); }

void TMainFrame::MenuOpenClick() {
  if (!taskbarHidden_) return;
  taskbarHidden_ = false;
  show();
}

void TMainFrame::rztrycnLButtonDblClick() { show(); }

// show() alone would leave a minimised window minimised, hence showNormal. Raising and activating
// come last, as they need a visible window.
void TMainFrame::ShowRequested() {
  if (isMinimized())
    showNormal();
  else
    show();
  raise();
  activateWindow();
}

void TMainFrame::MenuAboutClick() { PresentMessage(AboutText(), LangText("langd06"), MB_OK); }

// Log-out hands over to a fresh launcher in the order release, start, close.
void TMainFrame::PMenuLogoutClick() {
  // The new launcher must find the claim free, or it would only bring this
  // closing window forward and end.
  if (instance_) instance_->Release();
  StartProgram(QDir(LauncherFolder()).filePath(QStringLiteral("Dorvi")), {}, QString());
  close();
}

void TMainFrame::FormActivate() { CloseSplash(); }

// Activation comes again whenever the user returns to the window, and showEvent adds further
// calls, so CloseSplash must bear being called with no splash left. The event is only watched and
// still goes to QWidget.
bool TMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(event);
}

void TMainFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Where no window becomes active (no window manager) the splash goes
  // when the window shows.
  FormActivate();
}

// The base class answers first, so the icon goes and Closed is emitted for an accepted close
// alone. The icon is hidden here because the window object, its parent, may live on after the
// close.
void TMainFrame::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) {
    if (rztrycn) rztrycn->hide();
    emit Closed();
  }
}
