#pragma once
// The window of a long operation (link/LongOperation.h): the busy window's
// text, animation and progress with a Stop button under them.  Stop, Esc and
// the window's close box all ask the operation to stop through the action
// the window was made with; the window stays up while the operation sends
// its safe state and goes when the operation ends.  It is modal to the
// whole program: nothing else is sent while the operation holds the link.
#include <functional>

#include "foundation/ILongOperationView.h"
#include "widgets/TManualWarnForm.h"

class QPushButton;

class TLongOperationForm : public TManualWarnForm, public ILongOperationView {
  Q_OBJECT
 public:
  explicit TLongOperationForm(std::function<void()> stop, QWidget* owner = nullptr);

  void ShowStep(const QString& text) override;
  void ShowProgress(double fraction) override;
  void ShowStopping(const QString& text) override;
  void ShowEnded(const QString& text) override;

  QPushButton* StopButton() const { return stopButton_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void AskStop();

  std::function<void()> stop_;
  QPushButton* stopButton_ = nullptr;
  bool ended_ = false;
};
