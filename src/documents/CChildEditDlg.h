#pragma once
// The edit dialog: changes the categories and keywords of one catalogued
// document.  "修改" writes the change when there is one; the caller reads
// Updated() after the dialog has ended.
#include <QDialog>

class CComboBoxXP;
class QComboBox;
class DocumentLists;
class QLineEdit;
class SkinButton;

class CChildEditDlg : public QDialog {
  Q_OBJECT
 public:
  CChildEditDlg(const DocumentLists& lists, int id, const QString& category, const QString& element,
                const QString& keywords, QWidget* parent = nullptr);

  // The first item, from index 1 on and then index 0, whose text begins
  // with `prefix` ignoring letter case; -1 when none does.
  static int FindPrefix(const QComboBox* box, const QString& prefix);

  bool Updated() const { return updated_; }
  CComboBoxXP* CategoryBox() const { return categoryBox_; }
  CComboBoxXP* ElementBox() const { return elementBox_; }
  QLineEdit* KeywordsEdit() const { return keywordsEdit_; }
  SkinButton* ModifyButton() const { return modifyButton_; }
  SkinButton* CancelButton() const { return cancelButton_; }

 public slots:
  void OnModify();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const DocumentLists& lists_;
  int id_;
  QString category_, element_, keywords_;
  bool updated_ = false;
  CComboBoxXP* categoryBox_ = nullptr;
  CComboBoxXP* elementBox_ = nullptr;
  QLineEdit* keywordsEdit_ = nullptr;
  SkinButton* modifyButton_ = nullptr;
  SkinButton* cancelButton_ = nullptr;
};
