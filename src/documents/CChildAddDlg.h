#pragma once
// The add page: industry category, element category, keywords and the
// document's path; "添加" copies the document into the backup folder under
// a new GUID name and catalogues it.
#include <QUuid>
#include <functional>

#include "PageBase.h"

class CComboBoxXP;
class DocumentLists;
class QLabel;
class QLineEdit;
class SkinButton;

class CChildAddDlg : public PageBase {
  Q_OBJECT
 public:
  CChildAddDlg(const DocumentLists& lists, QWidget* parent = nullptr);

  // "{DATA1-DATA2-data3-DATA4...}": data 3 in lower case, the rest upper.
  static QString FormatGuid(const QUuid& uuid);
  // The summary of a successful add.
  static QString AddResultText(const QString& category, const QString& element, const QString& fileName,
                               const QString& backupName);
  // `text` as the result label shows it: its closing word ("SUCCESS!") at
  // the label's right edge, where the run of tabs before it would push it
  // out of sight.
  QString FitClosingLine(const QString& text) const;
  // Where new GUIDs come from (tests give fixed ones).
  void SetGuidSource(std::function<QUuid()> source) { guidSource_ = std::move(source); }

  // Both boxes chosen, a path given and something there.
  bool CanAdd() const;
  // What keeps "添加" from adding, as its message says it (empty: nothing);
  // `field` gets the control that wants it.
  QString MissingInput(QWidget** field = nullptr) const;
  // `text` with every line wider than the result label carried over onto
  // indented lines, so that a long file name shows whole.
  QString FitLongLines(const QString& text) const;
  // A new backup name: a fresh GUID text and the document's extension.
  QString NewGuidName(const QString& extension);

 public slots:
  void OnBrowse();
  void OnReset();
  void OnAdd();

  CComboBoxXP* CategoryBox() const { return categoryBox_; }
  CComboBoxXP* ElementBox() const { return elementBox_; }
  QLineEdit* KeywordsEdit() const { return keywordsEdit_; }
  QLineEdit* PathEdit() const { return pathEdit_; }
  QLabel* ResultLabel() const { return resultLabel_; }
  SkinButton* AddButton() const { return addButton_; }
  SkinButton* ResetButton() const { return resetButton_; }
  SkinButton* BrowseButton() const { return browseButton_; }

 private:
  const DocumentLists& lists_;
  std::function<QUuid()> guidSource_ = [] { return QUuid::createUuid(); };
  CComboBoxXP* categoryBox_ = nullptr;
  CComboBoxXP* elementBox_ = nullptr;
  QLineEdit* keywordsEdit_ = nullptr;
  QLineEdit* pathEdit_ = nullptr;
  QLabel* resultLabel_ = nullptr;
  SkinButton* resetButton_ = nullptr;
  SkinButton* addButton_ = nullptr;
  SkinButton* browseButton_ = nullptr;
};
