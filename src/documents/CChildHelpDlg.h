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

 public slots:
  // The two links, opened through the shell service.
  void OnWebLink();
  void OnMailLink();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* webLink_ = nullptr;
  QLabel* mailLink_ = nullptr;
};
