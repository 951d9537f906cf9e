#pragma once
// The instrument initialisation dialog.  The analyst ticks the steps (auto
// sampler, syringe, optical path, tube wash, gas purge) and presses Start;
// the dialog then runs them one after the other over the link, shows each
// step's outcome in its progress list and closes by itself.  Skip closes it
// (after a question) without sending anything.
//
// Use: create it, run it with ShowModal, free it.  Everything happens
// inside the modal run; the caller reads no result.  The steps run as one
// long operation (link/LongOperation.h): Stop, Esc and the close box end the
// step under way at once, no later step is sent, the flow circuit is halted
// when a flow step was cut, and the dialog ends.  A confirmed close of the
// main window stops it the same way; before Start it ends the dialog as
// Skip does, without the question.
#include <QDialog>
#include <QPixmap>
#include <array>
#include <cstdint>

#include "core/LinkOperationGuard.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWidget;
class Instrument;
class LongOperation;
class Method;

class TASCInitForm : public QDialog {
  Q_OBJECT
 public:
  enum : int { StepCount = 5 };
  // Outcome of a step: not run yet (no picture, no text), done, failed,
  // not done.
  enum StepOutcome : int32_t { StepNotRun = -1, StepDone = 1, StepFailed = 2, StepNone = 3 };
  // Item data role of a list row: its step index.
  static constexpr int StepRole = Qt::UserRole + 1;

  // `initDialogActive` (its owner's flag, kept from one dialog to the next)
  // is 1 from the moment an initialisation dialog is made until a run of its
  // steps has ended.  The connect routine opens the dialog only while it is
  // 0, so after a Skip later reconnections do not ask again.
  TASCInitForm(Instrument& instrument, Method& method, uint8_t& initDialogActive, QWidget* owner = nullptr);
  ~TASCInitForm() override;

  // ---- Handlers ----
  void btnStartClick();
  void btnSkipClick();
  void InitProcTimerTimer();
  void TimerTimer();

  // The step states, in the order of the step table.
  std::array<int32_t, StepCount> StepState{};
  // The modal result the dialog will take: 2 until Start, 1 after it.
  int32_t RunResult = 2;
  // True while RunInitSteps runs.
  bool Running() const { return running_; }

  // The text a row shows for its step's state ("" while not run).
  QString RowStateText(int row) const;
  // The picture of a state (1..3); null for others.
  QPixmap StatePicture(int state) const;

  // ---- Controls ----
  QStackedWidget* nbCtrl = nullptr;
  QWidget* pnlOne = nullptr;
  QLabel* lbl1 = nullptr;
  QGroupBox* grp1 = nullptr;
  QCheckBox* cb1 = nullptr;
  QCheckBox* cb2 = nullptr;
  QCheckBox* cb3 = nullptr;
  QCheckBox* cb4 = nullptr;
  QCheckBox* cb5 = nullptr;
  QPushButton* btnSkip = nullptr;
  QPushButton* btnStart = nullptr;
  QWidget* pnlTwo = nullptr;
  QPushButton* btnStop = nullptr;
  QLabel* Image = nullptr;
  QLabel* MsgLabel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QListWidget* ListBox = nullptr;
  QTimer* Timer = nullptr;
  QTimer* InitProcTimer = nullptr;

 public slots:
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  // Runs the ticked steps; called by InitProcTimerTimer only.
  void RunInitSteps();
  // Selects the list row of `step` when it is listed.
  void SelectStepRow(int step);
  void SetState(int step, int32_t state);
  // Stop, Esc, the close box: the running steps end.
  void StopSteps();
  // A confirmed close of the main window.
  void StopForClose();

  Instrument& instrument_;
  Method& method_;
  uint8_t& initDialogActive_;
  std::array<QPixmap, 4> images_;  // by state number 1..3
  bool running_ = false;
  // The operation of the running steps (null when none runs).
  LongOperation* operation_ = nullptr;
  // The main window closes only after the dialog has ended.
  LinkOperationGuard linkHeld_;
  bool dragging_ = false;
  QPoint dragOffset_;
};
