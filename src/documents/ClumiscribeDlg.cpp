/*
 * Builds the frameless main window and switches between its three pages, which share one area. The
 * constructor loads lists_, creates the add and search pages on it and ends by showing the add
 * page. The page buttons all lead to ShowPage, which keeps one page visible and its button
 * disabled. With no system frame, the dialog draws its own background and title, has its own exit
 * and minimise buttons, and starts window moves from a mouse press.
 */
#include "ClumiscribeDlg.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include "ButtonPictures.h"
#include "CChildAddDlg.h"
#include "CChildHelpDlg.h"
#include "CChildViewDlg.h"
#include "DialogUnits.h"
#include "DocumentFolders.h"
#include "SkinButton.h"
#include "foundation/StationFile.h"

ClumiscribeDlg::ClumiscribeDlg(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
  const QRect frame = MainDu(0, 0, 570, 444);
  setFixedSize(frame.size());
  move(frame.topLeft());  // at the screen's top-left corner, not centred
  setWindowIcon(ButtonPictures::ProgramIcon());
  // Popup menus opened while this window is active get the flat look.
  setProperty("XPWndProp_MenuXP", 1);
  // The backup folder, made without following a link (a failure shows up
  // when a document is added).
  StationFile::OpenFolder(BackupFolder(), true, nullptr);

  using ButtonPictures::Caption;
  // TabFocus lets the keyboard reach a button, while a click on it leaves the focus where it was.
  const auto make = [this](const QString& text, const QRect& rect) {
    auto* button = new SkinButton(text, this);
    button->setGeometry(rect);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
  };
  // The corner is given in dialog units and scales with them, but the size is fixed in pixels.
  exitButton_ = make(QStringLiteral("退出"), QRect(MainDu(550, 0, 20, 19).topLeft(), QSize(30, 30)));
  minimiseButton_ = make(QStringLiteral("最小"), QRect(MainDu(530, 0, 20, 19).topLeft(), QSize(30, 30)));
  addButton_ = make(QStringLiteral("数据录入"), QRect(MainDu(8, 19, 53, 72).topLeft(), QSize(80, 111)));
  searchButton_ = make(QStringLiteral("浏览查看"), QRect(MainDu(74, 19, 53, 72).topLeft(), QSize(80, 111)));
  helpButton_ = make(QStringLiteral("使用帮助"), QRect(MainDu(140, 19, 53, 72).topLeft(), QSize(80, 111)));
  exitButton_->SetPictures(ButtonPictures::CaptionButton(Caption::Exit, false),
                           ButtonPictures::CaptionButton(Caption::Exit, true),
                           ButtonPictures::CaptionButton(Caption::Exit, false));
  minimiseButton_->SetPictures(ButtonPictures::CaptionButton(Caption::Minimise, false),
                               ButtonPictures::CaptionButton(Caption::Minimise, true),
                               ButtonPictures::CaptionButton(Caption::Minimise, false));
  for (SkinButton* button : {addButton_, searchButton_, helpButton_}) {
    const QImage normal = ButtonPictures::PageButton(button->text(), false);
    const QImage lit = ButtonPictures::PageButton(button->text(), true);
    button->SetPictures(normal, lit, normal, lit);
  }
  banner_ = ButtonPictures::Banner();

  // The lists must be loaded before the pages are made: the search page fills its choice boxes
  // from them in its constructor.
  lists_.LoadLists();

  const QRect pageArea = MainDu(1, 96, 568, 346);
  addPage_ = new CChildAddDlg(lists_, this);
  searchPage_ = new CChildViewDlg(lists_, this);
  helpPage_ = new CChildHelpDlg(this);
  // The three page pointers have different types, and the braced list needs a single one, hence
  // the casts.
  for (QWidget* page : {static_cast<QWidget*>(addPage_), static_cast<QWidget*>(searchPage_),
                        static_cast<QWidget*>(helpPage_)})
    page->setGeometry(pageArea);

  setWindowTitle(kTitle);
  connect(exitButton_, &SkinButton::clicked, this, &QDialog::close);
  connect(minimiseButton_, &SkinButton::clicked, this, &QWidget::showMinimized);
  connect(addButton_, &SkinButton::clicked, this, &ClumiscribeDlg::ShowAddPage);
  connect(searchButton_, &SkinButton::clicked, this, &ClumiscribeDlg::ShowSearchPage);
  connect(helpButton_, &SkinButton::clicked, this, &ClumiscribeDlg::ShowHelpPage);
  // Comes last because ShowPage touches all pages and page buttons. It also hides the other two
  // pages explicitly; without that, they would appear together with the window.
  ShowAddPage();
}

void ClumiscribeDlg::ShowPage(QWidget* page, SkinButton* button) {
  for (QWidget* p : {static_cast<QWidget*>(addPage_), static_cast<QWidget*>(searchPage_),
                     static_cast<QWidget*>(helpPage_)})
    p->setVisible(p == page);
  // The button of the page on show is disabled, so it cannot be clicked again, and it also marks
  // where the user is.
  for (SkinButton* b : {addButton_, searchButton_, helpButton_}) b->setEnabled(b != button);
}

void ClumiscribeDlg::ShowAddPage() { ShowPage(addPage_, addButton_); }
void ClumiscribeDlg::ShowSearchPage() { ShowPage(searchPage_, searchButton_); }
void ClumiscribeDlg::ShowHelpPage() { ShowPage(helpPage_, helpButton_); }

// Builds the whole background as an image of the window's size and changes no state, so it can be
// called outside a paint event.
QImage ClumiscribeDlg::RenderBackground() const {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(image.rect(), QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
  // The banner is stretched to the window's width and to a height of 140 pixels.
  painter.drawImage(QRect(0, 0, width(), 140), banner_);
  QFont font = this->font();
  font.setPixelSize(20);
  font.setWeight(QFont::Weight(600));
  painter.setFont(font);
  painter.setPen(palette().color(QPalette::WindowText));
  // The title starts 40 pixels left of the middle and is not centred by its own length: in a
  // window 800 wide it begins at x 360. This QRect constructor includes both corner points, hence
  // the - 1.
  painter.drawText(QRect(QPoint(width() / 2 - 40, 3), QPoint(width() - 1, height() - 1)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kTitle);
  return image;
}

void ClumiscribeDlg::paintEvent(QPaintEvent*) {
  // Drawn off-screen first, then copied in one piece.
  const QImage picture = RenderBackground();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), picture);
}

// A left press on a drag point is taken here and starts a move; every other press goes to QDialog.
void ClumiscribeDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && IsDragPoint(event->position().toPoint())) {
    BeginDrag();
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

// The counter goes up before the handle is tested, so a drag is counted even when the dialog has
// no native window yet and nothing can move. The move itself is left to the window system.
void ClumiscribeDlg::BeginDrag() {
  ++dragStarts_;
  if (QWindow* window = windowHandle()) window->startSystemMove();
}

// Escape is swallowed, because QDialog would take it as a reject and close the main window.
void ClumiscribeDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
