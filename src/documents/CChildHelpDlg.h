#pragma once
// The help page: the program's title, where to find more information (a
// web address and a mail address, both clickable) and the rights line.
#include "PageBase.h"

class QLabel;

class CChildHelpDlg : public PageBase {
  Q_OBJECT
 public:
  explicit CChildHelpDlg(QWidget* parent = nullptr);

  QLabel* WebLink() const { return webLink_; }
  QLabel* MailLink() const { return mailLink_; }

 signals:
  // A link was clicked: the address to open.
  void LinkActivated(const QString& address);

 private:
  QLabel* webLink_ = nullptr;
  QLabel* mailLink_ = nullptr;
};
