/*
 * Edits the category, element and keywords of one catalogued document, starting from the row id
 * and present values the caller passes in. The constructor fills the boxes and selects those
 * values; OnModify compares the controls with them, turns the chosen texts into ids and updates
 * the row over a connection of its own. A successful update ends in reject() just as Cancel does,
 * so the dialog's result code cannot tell them apart.
 */
#include "CChildEditDlg.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "AdoConn.h"
#include "ButtonPictures.h"
#include "CComboBoxXP.h"
#include "DialogUnits.h"
#include "DocumentLists.h"
#include "DocumentStatements.h"
#include "PageBase.h"
#include "SkinButton.h"
#include "foundation/Presenter.h"

CChildEditDlg::CChildEditDlg(const DocumentLists& lists, int id, const QString& category, const QString& element,
                             const QString& keywords, QWidget* parent)
    : QDialog(parent), lists_(lists), id_(id), category_(category), element_(element), keywords_(keywords) {
  setWindowTitle(QStringLiteral("修改信息"));
  setFixedSize(PageDu(0, 0, 432, 106).size());
  SetGreyBackground(this);
  const auto label = [this](const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    // Makes the label 6 pixels taller than its 8 units, 2 above and 4 below, without moving its
    // left edge.
    l->setGeometry(PageDu(x, y, w, 8).adjusted(0, -2, 0, 4));
  };
  label(QStringLiteral("行业类别："), 18, 15, 42);
  label(QStringLiteral("*"), 197, 15, 8);
  categoryBox_ = new CComboBoxXP(this);
  categoryBox_->setGeometry(PageDu(65, 11, 127, 14));
  label(QStringLiteral("元素类别："), 237, 15, 42);
  label(QStringLiteral("*"), 421, 14, 8);
  elementBox_ = new CComboBoxXP(this);
  elementBox_->setGeometry(PageDu(288, 11, 127, 14));
  label(QStringLiteral("关键字    ："), 18, 35, 42);
  keywordsEdit_ = new QLineEdit(this);
  keywordsEdit_->setGeometry(PageDu(65, 32, 350, 14));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(PageDu(5, 63, 419, 1).adjusted(0, 0, 0, 1));
  cancelButton_ = new SkinButton(QStringLiteral("取消"), this);
  // Only the corner comes from dialog units; the size is in pixels because WideButton pictures are
  // always 105 x 28.
  cancelButton_->setGeometry(QRect(PageDu(277, 80, 67, 16).topLeft(), QSize(105, 28)));
  cancelButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("取消"), false),
                             ButtonPictures::WideButton(QStringLiteral("取消"), true),
                             ButtonPictures::WideButton(QStringLiteral("取消"), false));
  modifyButton_ = new SkinButton(QStringLiteral("修改"), this);
  modifyButton_->setGeometry(QRect(PageDu(349, 80, 67, 16).topLeft(), QSize(105, 28)));
  modifyButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("修改"), false),
                             ButtonPictures::WideButton(QStringLiteral("修改"), true),
                             ButtonPictures::WideButton(QStringLiteral("修改"), false));

  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
  // Must follow FillChoiceBoxes, since the search runs over the filled items. A value that is not
  // found gives -1 and leaves the box without a selection.
  categoryBox_->setCurrentIndex(FindPrefix(categoryBox_, category_));
  elementBox_->setCurrentIndex(FindPrefix(elementBox_, element_));
  keywordsEdit_->setText(keywords_);
  connect(modifyButton_, &SkinButton::clicked, this, &CChildEditDlg::OnModify);
  connect(cancelButton_, &SkinButton::clicked, this, &QDialog::reject);
}

int CChildEditDlg::FindPrefix(const QComboBox* box, const QString& prefix) {
  const int count = box->count();
  // Starts at item 1 and comes to item 0 last: with 4 items the order is 1, 2, 3, 0. An entry that
  // merely begins with `prefix` matches too, so the first such entry wins. An empty box skips the
  // loop, which also keeps `% count` from dividing by zero.
  for (int n = 0; n < count; ++n) {
    const int index = (n + 1) % count;
    if (box->itemText(index).startsWith(prefix, Qt::CaseInsensitive)) return index;
  }
  return -1;
}

void CChildEditDlg::OnModify() {
  // Covers both no selection (-1) and item 0, which does not count as a choice; the dialog stays
  // open without a message.
  if (categoryBox_->currentIndex() <= 0 || elementBox_->currentIndex() <= 0) return;
  const QString category = categoryBox_->currentText();
  const QString element = elementBox_->currentText();
  // Empty keywords are stored as an empty text, never as NULL.
  const QString keywords = keywordsEdit_->text().isNull() ? QStringLiteral("") : keywordsEdit_->text();
  // With all three values unchanged no statement is run and the dialog stays open. Case is
  // ignored, so "steel" against "Steel" counts as unchanged.
  if (category.compare(category_, Qt::CaseInsensitive) == 0 && element.compare(element_, Qt::CaseInsensitive) == 0 &&
      keywords.compare(keywords_, Qt::CaseInsensitive) == 0)
    return;
  // A text the list does not know is written as id 0.
  const int categoryId = lists_.categoryIds.Find(category).value_or(0);
  const int elementId = lists_.elementIds.Find(element).value_or(0);
  AdoConn conn;
  updated_ = conn.Execute(DocumentStatements::UpdateDocument(id_, categoryId, elementId), {keywords});
  // Closed before the message box below, so that no connection stays open while the user reads it.
  conn.Close();
  if (!updated_) {
    // The edits stay in the dialog, so the user can try again.
    PresentMessage(QStringLiteral("修改失败，请重试。"), QStringLiteral("提示"), MB_OK);
    return;
  }
  reject();  // ended as cancelled; the caller reads Updated()
}

void CChildEditDlg::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject on Escape; accepting the event here keeps the dialog and its edits open.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
