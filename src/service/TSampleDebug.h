#pragma once
// "Debug for Autosampler": sets the auto sampler's reference position.
// Reset to zero, centre the needle over the washing slot, jog the arm
// front/back/left/right (w/s/a/d), dip and lift the needle, then save the
// collected correction (the session's JogOffsetX/JogOffsetY),
// restore the default correction or make the sampler load its settings.
//
// Every button sends its command through the link and waits for the reply.
// A move the instrument did not confirm is told; after one of the arm
// (a jog, the zero reset, the centring) the correction is not saved until
// a confirmed zero reset or centring puts the arm at a known place.
// The waits keep the event loop running; while one runs, the other command
// buttons are disabled (a second command would take over the pending
// wait), and a jog click that still arrives is ignored by the jog guard.
//
// Use: create it with the instrument and the session, run it with ShowModal, free it.  GUI
// thread only.
#include <QDialog>
#include <functional>

class QGroupBox;
class QPushButton;
class QWidget;
class Instrument;
class Session;
class LinkCommands;
class TVtComm32;

class TSampleDebug : public QDialog {
  Q_OBJECT
 public:
  TSampleDebug(Instrument& instrument, Session& session, QWidget* owner = nullptr);
  ~TSampleDebug() override;

  // ---- Handlers ----
  void btnASCResetClick();
  void btnPostClick();
  void btnUpClick();
  void btnDownClick();
  void btnLeftClick();
  void btnRightClick();
  void btnMiddleClick();
  void btnASCDebugApplyClick();
  void btnDefaultClick();
  void btnASCInitClick();

  // True while a jog command runs.
  bool JogPending() const { return jogGuard_; }
  // True while any command of the dialog runs.
  bool CommandPending() const { return pending_; }

  // ---- Controls ----
  QWidget* StepsPanel = nullptr;
  QPushButton* btnASCReset = nullptr;
  QPushButton* btnPost = nullptr;
  QGroupBox* AdjustGroup = nullptr;
  QPushButton* btnUp = nullptr;
  QPushButton* btnLeft = nullptr;
  QPushButton* btnMiddle = nullptr;
  QPushButton* btnRight = nullptr;
  QPushButton* btnDown = nullptr;
  QPushButton* btnASCDebugApply = nullptr;
  QPushButton* btnASCInit = nullptr;
  QPushButton* btnDefault = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  // Cancel, Esc and the close box wait while a command waits for its reply:
  // the dialog's waits run inside it.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Sends with `send` and waits up to `seconds` for the reply with the
  // command buttons disabled; true when the instrument confirmed.  A wait
  // over a few seconds is a long operation with its window: its Stop (or
  // Esc, or a confirmed close) ends it, sets Stopped() and leaves the arm's
  // place unknown.
  bool Run(const std::function<int(LinkCommands&)>& send, int seconds);
  // The last Run was stopped: its caller shows no failure.
  bool Stopped() const { return stopped_; }
  void Jog(int axis, int direction, int32_t* offset, int step);
  void SetCommandButtonsEnabled(bool enabled);
  bool stopped_ = false;

  Instrument& instrument_;
  Session& session_;
  bool jogGuard_ = false;
  bool pending_ = false;
};
