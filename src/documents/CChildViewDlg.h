#pragma once
// The search page: filters by industry category, element category and
// keywords, and the list of the documents found.
#include <QStringList>

#include "PageBase.h"

class CComboBoxXP;
class DocumentLists;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class QTreeWidget;
class SkinButton;

class CChildViewDlg : public PageBase {
  Q_OBJECT
 public:
  // The list's columns; the last two are hidden.
  enum Column { kId, kCategory, kElement, kFileName, kKeywords, kSaveName, kPath, kColumns };

  CChildViewDlg(const DocumentLists& lists, QWidget* parent = nullptr);

  // Splits on every single occurrence of `separator`: pieces are not
  // trimmed and empty pieces stay.
  static QStringList SplitText(const QString& text, const QString& separator);

  // The current row: the lowest-numbered selected row, or null.
  QTreeWidgetItem* CurrentRow() const;
  // The context menu of the list (its commands act on the current row).
  QMenu* CreateContextMenu(QWidget* parent);

 public slots:
  void OnSearch();
  void OnReset();
  void OnOpenDocument();
  void OnOpenLocation();
  void OnEditRecord();
  void OnDeleteRecord();

  CComboBoxXP* CategoryBox() const { return categoryBox_; }
  CComboBoxXP* ElementBox() const { return elementBox_; }
  QLineEdit* KeywordsEdit() const { return keywordsEdit_; }
  QTreeWidget* List() const { return list_; }
  SkinButton* SearchButton() const { return searchButton_; }
  SkinButton* ResetButton() const { return resetButton_; }

 private:
  void ShowContextMenu(const QPoint& position);

  const DocumentLists& lists_;
  CComboBoxXP* categoryBox_ = nullptr;
  CComboBoxXP* elementBox_ = nullptr;
  QLineEdit* keywordsEdit_ = nullptr;
  QTreeWidget* list_ = nullptr;
  SkinButton* resetButton_ = nullptr;
  SkinButton* searchButton_ = nullptr;
};
