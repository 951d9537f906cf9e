#pragma once
// "Add Record Log": the operator types a text that goes into the operation
// log on OK.  Use: create it, run it with ShowModal, free it.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TAddLogForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddLogForm(QWidget* owner = nullptr);

  // Passes the text of ValueList to the operation log and closes; when the
  // log does not take it, says why and stays open.
  void OKBtnClick();

  QLabel* Label = nullptr;
  QComboBox* ValueList = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};
