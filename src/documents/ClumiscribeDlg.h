#pragma once
// The document manager's main window: a caption-less dialog with a painted
// banner and title, three page buttons that switch the three persistent
// pages, exit and minimise, and the two name-to-id lists the pages use.
#include <QDialog>
#include <QImage>

#include "DocumentLists.h"

class CChildAddDlg;
class CChildHelpDlg;
class CChildViewDlg;
class SkinButton;

class ClumiscribeDlg : public QDialog {
  Q_OBJECT
 public:
  // The window's title, shown on the taskbar and painted on the banner.
  static inline const QString kTitle = QStringLiteral("资源管理");
  // The top band, in client pixels, by which the window is dragged.
  static constexpr int kDragBand = 30;

  explicit ClumiscribeDlg(QWidget* parent = nullptr);

  const DocumentLists& Lists() const { return lists_; }
  void FillChoiceBoxes(QComboBox* categoryBox, QComboBox* elementBox) const {
    lists_.FillChoiceBoxes(categoryBox, elementBox);
  }

  CChildAddDlg* AddPage() const { return addPage_; }
  CChildViewDlg* SearchPage() const { return searchPage_; }
  CChildHelpDlg* HelpPage() const { return helpPage_; }
  SkinButton* AddPageButton() const { return addButton_; }
  SkinButton* SearchPageButton() const { return searchButton_; }
  SkinButton* HelpPageButton() const { return helpButton_; }
  SkinButton* ExitButton() const { return exitButton_; }
  SkinButton* MinimiseButton() const { return minimiseButton_; }

  // True when a press at this client point drags the window.
  static bool IsDragPoint(const QPoint& client) { return client.y() <= kDragBand; }
  // How often a drag was started (the tests read it).
  int DragStarts() const { return dragStarts_; }

  // Renders the window's background, banner and title as painted.
  QImage RenderBackground() const;

 public slots:
  void ShowAddPage();
  void ShowSearchPage();
  void ShowHelpPage();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Starts the window manager's move of the window.
  virtual void BeginDrag();

 private:
  void ShowPage(QWidget* page, SkinButton* button);

  DocumentLists lists_;
  QImage banner_;
  CChildAddDlg* addPage_ = nullptr;
  CChildViewDlg* searchPage_ = nullptr;
  CChildHelpDlg* helpPage_ = nullptr;
  SkinButton* exitButton_ = nullptr;
  SkinButton* minimiseButton_ = nullptr;
  SkinButton* addButton_ = nullptr;
  SkinButton* searchButton_ = nullptr;
  SkinButton* helpButton_ = nullptr;
  int dragStarts_ = 0;
};
