#pragma once
// The search page: filters by industry category, element category and
// keywords, and the list of the documents found.
#include "PageBase.h"

class CComboBoxXP;
class DocumentLists;
class QLineEdit;
class QTreeWidget;
class SkinButton;

class CChildViewDlg : public PageBase {
  Q_OBJECT
 public:
  // The list's columns; the last two are hidden.
  enum Column { kId, kCategory, kElement, kFileName, kKeywords, kSaveName, kPath, kColumns };

  CChildViewDlg(const DocumentLists& lists, QWidget* parent = nullptr);

  CComboBoxXP* CategoryBox() const { return categoryBox_; }
  CComboBoxXP* ElementBox() const { return elementBox_; }
  QLineEdit* KeywordsEdit() const { return keywordsEdit_; }
  QTreeWidget* List() const { return list_; }
  SkinButton* SearchButton() const { return searchButton_; }
  SkinButton* ResetButton() const { return resetButton_; }

 private:
  const DocumentLists& lists_;
  CComboBoxXP* categoryBox_ = nullptr;
  CComboBoxXP* elementBox_ = nullptr;
  QLineEdit* keywordsEdit_ = nullptr;
  QTreeWidget* list_ = nullptr;
  SkinButton* resetButton_ = nullptr;
  SkinButton* searchButton_ = nullptr;
};
