#include "CChildViewDlg.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "ButtonPictures.h"
#include "CComboBoxXP.h"
#include "DialogUnits.h"
#include "DocumentLists.h"
#include "SkinButton.h"

CChildViewDlg::CChildViewDlg(const DocumentLists& lists, QWidget* parent) : PageBase(parent), lists_(lists) {
  AddLabel(QStringLiteral("行业类别："), 18, 15, 42, 8);
  categoryBox_ = new CComboBoxXP(this);
  categoryBox_->setGeometry(PageDu(65, 11, 127, 14));
  AddLabel(QStringLiteral("元素类别："), 237, 15, 42, 8);
  elementBox_ = new CComboBoxXP(this);
  elementBox_->setGeometry(PageDu(288, 11, 127, 14));
  AddLabel(QStringLiteral("关键字    ："), 18, 35, 42, 8);
  keywordsEdit_ = new QLineEdit(this);
  keywordsEdit_->setGeometry(PageDu(65, 32, 350, 14));
  resetButton_ = new SkinButton(QStringLiteral("重置"), this);
  resetButton_->setGeometry(QRect(PageDu(484, 11, 67, 16).topLeft(), QSize(105, 28)));
  resetButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("重置"), false),
                            ButtonPictures::WideButton(QStringLiteral("重置"), true),
                            ButtonPictures::WideButton(QStringLiteral("重置"), false));
  searchButton_ = new SkinButton(QStringLiteral("检索"), this);
  searchButton_->setGeometry(QRect(PageDu(484, 32, 67, 16).topLeft(), QSize(105, 28)));
  searchButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("检索"), false),
                             ButtonPictures::WideButton(QStringLiteral("检索"), true),
                             ButtonPictures::WideButton(QStringLiteral("检索"), false));

  list_ = new QTreeWidget(this);
  list_->setGeometry(PageDu(0, 55, 564, 263));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("行业分类"), QStringLiteral("元素分类"),
                          QStringLiteral("文件名称"), QStringLiteral("关键字"), QString(), QString()});
  const int widths[kColumns] = {50, 100, 90, 200, 400, 0, 0};
  for (int c = 0; c < kColumns; ++c) list_->setColumnWidth(c, widths[c]);
  list_->setColumnHidden(kSaveName, true);
  list_->setColumnHidden(kPath, true);
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Base, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
  list_->setPalette(palette);
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
}
