#pragma once
// The launcher window: four picture buttons start the speciation
// workstation (right 4), the analysis program (right 5) and the document
// manager (right 6) or open user management; a tray icon (where the desktop
// has a tray) and two small menus show the window again, show the about box,
// log out and close.  Closing the window ends the launcher.
#include <QString>
#include <QWidget>

class QMenu;
class QAction;
class QLabel;
class QSystemTrayIcon;
class QToolButton;
class SingleInstance;

class TMainFrame : public QWidget {
  Q_OBJECT
 public:
  // `instance`: the launcher's claim, given up at log-out (may be null).
  explicit TMainFrame(SingleInstance* instance = nullptr);
  ~TMainFrame() override;

  // The program of a picture button and its folder, under the launcher
  // folder.
  static QString ProgramOf(int right);
  static QString FolderOf(int right);

  QLabel* rzfrmBg = nullptr;
  QToolButton* btnYang = nullptr;
  QToolButton* btnShu = nullptr;
  QToolButton* btnYong = nullptr;
  QToolButton* btnTiao = nullptr;
  QToolButton* btnMenu = nullptr;
  QToolButton* btnMin = nullptr;
  QToolButton* btnClose = nullptr;
  QSystemTrayIcon* rztrycn = nullptr;  // null where the desktop has no tray
  // Whether the desktop has a tray (tests replace it); without one the
  // minimise button minimises the window instead of hiding it to the tray.
  static bool (*TrayAvailable)();
  QMenu* PopupMenu = nullptr;
  QAction* MenuOpen = nullptr;
  QAction* MenuAbout = nullptr;
  QAction* MenuClose = nullptr;
  QMenu* PopupMenuMain = nullptr;
  QAction* PMenuAbout = nullptr;
  QAction* PMenuLogout = nullptr;

  // Whether the window was hidden to the tray with its taskbar button.
  bool TaskbarHidden() const { return taskbarHidden_; }

  void btnYangClick();
  void btnShuClick();
  void btnYongClick();
  void btnTiaoClick();
  void btnMenuClick();
  void btnMinClick();
  void btnCloseClick();
  void MenuOpenClick();
  void MenuAboutClick();
  void PMenuLogoutClick();
  void rztrycnLButtonDblClick();
  // A second launcher asked for the window: show it and bring it forward.
  void ShowRequested();

 signals:
  void Closed();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartByRight(int right);
  void FormActivate();

  SingleInstance* instance_ = nullptr;
  bool taskbarHidden_ = false;
};

// The about box's text: langd02, two line breaks, langd03, langd04 and
// langd05 each followed by a line break.
QString AboutText();
