#pragma once
// "Operation Selection": the "Continue to measure?" prompt shown after the
// last standard.  It counts down from 59 once a second and continues by
// itself when the count reaches 0; Stop or the close box stop the run.
#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class TAutoSelectForm : public QDialog {
  Q_OBJECT
 public:
  // `tickMs`: program milliseconds between two ticks (scaled by the program
  // clock); 1000 in the program, shorter in tests.
  explicit TAutoSelectForm(QWidget* owner, int tickMs = 1000);

  QLabel* lasttime = nullptr;
  QPushButton* btnYes = nullptr;
  QPushButton* btnNo = nullptr;
  QTimer* tmr = nullptr;

  // Ticks still to come before it continues by itself.
  int Remaining() const { return count_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void tmrTimer();
  int count_ = 59;
};
