#include "CChildAddDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "ButtonPictures.h"
#include "CComboBoxXP.h"
#include "DialogUnits.h"
#include "DocumentLists.h"
#include "SkinButton.h"

CChildAddDlg::CChildAddDlg(const DocumentLists& lists, QWidget* parent) : PageBase(parent), lists_(lists) {
  AddLabel(QStringLiteral("行业类别："), 18, 15, 42, 8);
  AddLabel(QStringLiteral("*"), 197, 15, 8, 8);
  categoryBox_ = new CComboBoxXP(this);
  categoryBox_->setGeometry(PageDu(65, 11, 127, 14));
  AddLabel(QStringLiteral("元素类别："), 237, 15, 42, 8);
  AddLabel(QStringLiteral("*"), 420, 14, 8, 8);
  elementBox_ = new CComboBoxXP(this);
  elementBox_->setGeometry(PageDu(288, 11, 127, 14));
  AddLabel(QStringLiteral("( 星号标注为必填项)"), 473, 11, 72, 8);
  AddLabel(QStringLiteral("关键字    ："), 18, 35, 42, 8);
  keywordsEdit_ = new QLineEdit(this);
  keywordsEdit_->setGeometry(PageDu(65, 32, 350, 14));
  resetButton_ = new SkinButton(QStringLiteral("重置"), this);
  resetButton_->setGeometry(QRect(PageDu(475, 32, 67, 16).topLeft(), QSize(105, 28)));
  resetButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("重置"), false),
                            ButtonPictures::WideButton(QStringLiteral("重置"), true),
                            ButtonPictures::WideButton(QStringLiteral("重置"), false));
  AddLabel(QStringLiteral("文档路径："), 18, 56, 42, 8);
  AddLabel(QStringLiteral("*"), 453, 56, 8, 8);
  pathEdit_ = new QLineEdit(this);
  pathEdit_->setGeometry(PageDu(65, 52, 350, 14));
  browseButton_ = new SkinButton(QStringLiteral("..."), this);
  browseButton_->setGeometry(QRect(PageDu(421, 52, 26, 16).topLeft(), QSize(40, 28)));
  browseButton_->SetPictures(ButtonPictures::BrowseButton(false), ButtonPictures::BrowseButton(true),
                             ButtonPictures::BrowseButton(false));
  addButton_ = new SkinButton(QStringLiteral("添加"), this);
  addButton_->setGeometry(QRect(PageDu(475, 52, 67, 16).topLeft(), QSize(105, 28)));
  addButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("添加"), false),
                          ButtonPictures::WideButton(QStringLiteral("添加"), true),
                          ButtonPictures::WideButton(QStringLiteral("添加"), false));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(PageDu(4, 75, 551, 1).adjusted(0, 0, 0, 1));
  resultLabel_ = new QLabel(this);
  resultLabel_->setGeometry(PageDu(18, 85, 396, 76));
  resultLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  resultLabel_->setTextFormat(Qt::PlainText);
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
}
