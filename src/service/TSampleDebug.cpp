/*
 * Walks the user through five steps that move the autosampler arm to a reference point, count the
 * jogs made from there and save that count as a correction. The buttons' handlers funnel their
 * commands through Run, which keeps one command in flight at a time and reports whether it was
 * confirmed. The running counts and the flag that the arm's place is unknown live in the session,
 * so they outlast the dialog. A confirmed zero reset or centring clears the counts and the flag, a
 * confirmed jog changes one count by one, and saving is refused while the flag is set.
 */
#include "service/TSampleDebug.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

#include "core/Session.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "widgets/TLongOperationForm.h"

namespace {

// These two captions double as the needle's state: btnMiddleClick compares the button's text with
// kSamplerPutUp to choose the move, so changing the text elsewhere would change the command sent.
constexpr char kSamplerDip[] = "Dip";
constexpr char kSamplerPutUp[] = "Put Up";
// Goes both into the jog command and into the wait for its reply. At 2 seconds it stays under
// kLongWaitSeconds, so a jog opens no progress window.
constexpr int kJogSeconds = 2;
constexpr int kNeedleSeconds = 10;
constexpr int kOffsetSeconds = 10;
constexpr int kLongWaitSeconds = 5;  // a longer wait has a window with its Stop
constexpr char kJogNotConfirmed[] =
    "The move was not confirmed by the instrument: the arm may have moved, and the correction no longer says "
    "where it stands. Reset the autosampler to its zero position (step 1) or locate it at the center of the "
    "washing slot (step 2), then adjust it again.";
constexpr char kNeedleNotConfirmed[] =
    "The needle move was not confirmed by the instrument: the needle may stand up or down.";
constexpr char kPositionUnknown[] =
    "The correction was not saved: a move of the arm was not confirmed by the instrument, so the correction "
    "does not match the arm. Reset the autosampler to its zero position (step 1) or locate it at the center "
    "of the washing slot (step 2), then adjust it again.";

// The 7 data bytes of a saved correction: 0, 0, 1, axis, sign (1 for an
// offset of 0 or less), then |offset| x 8 as 16 bits.
int SaveCorrection(LinkCommands& c, int axis, int32_t offset) {
  // The sign travels apart from the magnitude: an offset of -3 sends sign 1 and 24, +3 sends sign
  // 0 and 24, and 0 sends sign 1 and 0.
  return c.SetSamplerOffset(0, 0, 1, axis, offset <= 0 ? 1 : 0, std::abs(offset) * 8);
}

}  // namespace

TSampleDebug::TSampleDebug(Instrument& instrument, Session& session, QWidget* owner)
    : QDialog(owner), instrument_(instrument), session_(session) {
  setObjectName(QStringLiteral("SampleDebug"));
  setWindowTitle(QStringLiteral("Debug for Autosampler"));
  setFixedSize(415, 399);

  auto* layout = new QVBoxLayout(this);
  StepsPanel = new QWidget(this);
  auto* steps = new QGridLayout(StepsPanel);
  // Turns auto-default off so that Enter in the dialog does not press one of these buttons and
  // move the arm. The dialog is the first parent; adding the button to a layout hands it to the
  // widget that owns that layout.
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  btnASCReset = button("btnASCReset", QStringLiteral("Autosampler zero position reset"));
  btnPost = button("btnPost", QStringLiteral("Locate at center of washing slot "));
  AdjustGroup = new QGroupBox(QStringLiteral("Adjust the position"), StepsPanel);
  auto* cross = new QGridLayout(AdjustGroup);
  btnUp = button("btnUp", QStringLiteral("Front(&w)"));
  btnLeft = button("btnLeft", QStringLiteral("Left(&a)"));
  // Starts with the dip caption, so the first click lowers the needle.
  btnMiddle = button("btnMiddle", QString::fromLatin1(kSamplerDip));
  btnRight = button("btnRight", QStringLiteral("Right(&d)"));
  btnDown = button("btnDown", QStringLiteral("Back(&s)"));
  cross->addWidget(btnUp, 0, 1);
  cross->addWidget(btnLeft, 1, 0);
  cross->addWidget(btnMiddle, 1, 1);
  cross->addWidget(btnRight, 1, 2);
  cross->addWidget(btnDown, 2, 1);
  btnASCDebugApply = button("btnASCDebugApply", QStringLiteral("Save settings"));
  btnASCInit = button("btnASCInit", QStringLiteral("Load new settings"));
  steps->addWidget(new QLabel(QStringLiteral("Step 1:"), StepsPanel), 0, 0);
  steps->addWidget(btnASCReset, 0, 1);
  steps->addWidget(new QLabel(QStringLiteral("Step2:"), StepsPanel), 1, 0);
  steps->addWidget(btnPost, 1, 1);
  steps->addWidget(new QLabel(QStringLiteral("Step3:"), StepsPanel), 2, 0, Qt::AlignTop);
  steps->addWidget(AdjustGroup, 2, 1);
  steps->addWidget(new QLabel(QStringLiteral("Step4:"), StepsPanel), 3, 0);
  steps->addWidget(btnASCDebugApply, 3, 1);
  steps->addWidget(new QLabel(QStringLiteral("Step5:"), StepsPanel), 4, 0);
  steps->addWidget(btnASCInit, 4, 1);
  layout->addWidget(StepsPanel, 1);

  auto* bottom = new QHBoxLayout();
  // These two sit outside StepsPanel, so disabling the panel in btnDefaultClick does not reach
  // them; Run disables them itself.
  btnDefault = button("btnDefault", QStringLiteral("Restore default"));
  btnCancel = button("btnCancel", QStringLiteral("Cancel"));
  bottom->addWidget(btnDefault);
  bottom->addStretch(1);
  bottom->addWidget(btnCancel);
  layout->addLayout(bottom);

  connect(btnASCReset, &QPushButton::clicked, this, [this] { btnASCResetClick(); });
  connect(btnPost, &QPushButton::clicked, this, [this] { btnPostClick(); });
  connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
  connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
  connect(btnLeft, &QPushButton::clicked, this, [this] { btnLeftClick(); });
  connect(btnRight, &QPushButton::clicked, this, [this] { btnRightClick(); });
  connect(btnMiddle, &QPushButton::clicked, this, [this] { btnMiddleClick(); });
  connect(btnASCDebugApply, &QPushButton::clicked, this, [this] { btnASCDebugApplyClick(); });
  connect(btnDefault, &QPushButton::clicked, this, [this] { btnDefaultClick(); });
  connect(btnASCInit, &QPushButton::clicked, this, [this] { btnASCInitClick(); });
  // reject is virtual, so this connection reaches the override below, which refuses to close
  // during a wait.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSampleDebug::~TSampleDebug() = default;

// Cancel is in the list too, because the dialog must not go away under a wait that runs inside one
// of its own methods.
void TSampleDebug::SetCommandButtonsEnabled(bool enabled) {
  for (QPushButton* b : {btnASCReset, btnPost, btnUp, btnLeft, btnMiddle, btnRight, btnDown, btnASCDebugApply,
                         btnASCInit, btnDefault, btnCancel})
    b->setEnabled(enabled);
}

// Cancel and Esc both end here. Closing while Run is on the stack would let the owner free the
// dialog before Run returns to it.
void TSampleDebug::reject() {
  if (pending_) return;
  QDialog::reject();
}

void TSampleDebug::closeEvent(QCloseEvent* event) {
  if (pending_) {
    // An ignored close event leaves the window open.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// A call made while another command waits returns false without sending and leaves stopped_ as it
// was. Handlers therefore test pending_ first; otherwise they would take this refusal for a failed
// command and show an error.
bool TSampleDebug::Run(const std::function<int(LinkCommands&)>& send, int seconds) {
  if (pending_) return false;
  pending_ = true;
  // Cleared per command, so a stop of an earlier command cannot hide the error message of this
  // one.
  stopped_ = false;
  SetCommandButtonsEnabled(false);
  bool done = false;
  // The 2-second jog takes the plain exchange below; the saves and needle moves, at 10 seconds,
  // and the longer commands get the window with its Stop.
  if (seconds > kLongWaitSeconds) {
    LongOperation op(instrument_, nullptr, QStringLiteral("The autosampler command"));
    op.SetView(std::make_unique<TLongOperationForm>([&op] { op.Stop(); }, this));
    op.SetSafeState({{QStringLiteral("the autosampler arm where the stop found it"), {}}});
    op.ShowStep(QStringLiteral("Autosampler moving..."));
    done = op.Exchange(send, {.seconds = seconds}).Done();
    // The arm may have moved: no correction is saved until it is at a
    // known place again.
    stopped_ = op.Stopped();
    // Set here for whichever long command was stopped, even a save, so the handlers need not do it
    // and can simply return when stopped_ is true.
    if (stopped_) session_.JogPositionUnknown = true;
  } else {
    done = instrument_.Link().Exchange(send, {.seconds = seconds}).Done();
  }
  SetCommandButtonsEnabled(true);
  pending_ = false;
  return done;
}

// A confirmed reset makes zero the new origin, so both jog counts start again from 0 and saving is
// allowed.
void TSampleDebug::btnASCResetClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  if (!Run([](LinkCommands& c) { return c.ResetInjector(1, 1, 1, 20); }, 10)) {
    if (stopped_) return;
    // The arm may have reached zero all the same: the offsets no longer
    // say where it stands.
    session_.JogPositionUnknown = true;
    ShowError(QStringLiteral("Injector reset failed!"));
    return;
  }
  session_.JogOffsetX = 0;
  session_.JogOffsetY = 0;
  session_.JogPositionUnknown = false;
}

// Same contract as the zero reset, with the washing slot's center as the origin and a wait of up
// to 20 seconds.
void TSampleDebug::btnPostClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  if (!Run([](LinkCommands& c) { return c.MoveNeedle(5, 0, 0, 1, 20); }, 20)) {
    if (stopped_) return;
    session_.JogPositionUnknown = true;
    ShowError(QStringLiteral("Zero point positioning failure!"));
    return;
  }
  session_.JogOffsetX = 0;
  session_.JogOffsetY = 0;
  session_.JogPositionUnknown = false;
}

void TSampleDebug::Jog(int axis, int direction, int32_t* offset, int step) {
  // A click that arrives while a jog waits is ignored.
  if (jogGuard_ || pending_) return;
  // Raised around the wait because the event loop keeps running inside Run, and JogPending reports
  // it meanwhile.
  jogGuard_ = true;
  const bool done =
      Run([axis, direction](LinkCommands& c) { return c.JogAutoSampler(axis, direction, 0, kJogSeconds); },
          kJogSeconds);
  // The count follows confirmed moves alone. Two confirmed Left clicks and one confirmed Right
  // leave JogOffsetX at -1.
  if (done) *offset += step;
  jogGuard_ = false;
  // A jog without its reply may still have moved the arm: the offset keeps
  // its old value, and no correction is saved until the arm is at a known
  // place again.
  if (!done) {
    session_.JogPositionUnknown = true;
    ShowError(QString::fromLatin1(kJogNotConfirmed));
  }
}

// Direction 1 goes with a step of -1 and direction 0 with +1; axis 1 counts in JogOffsetY and axis
// 0 in JogOffsetX. Direction and step must change together, or the saved correction would have the
// wrong sign.
void TSampleDebug::btnUpClick() { Jog(1, 1, &session_.JogOffsetY, -1); }
void TSampleDebug::btnDownClick() { Jog(1, 0, &session_.JogOffsetY, +1); }
void TSampleDebug::btnLeftClick() { Jog(0, 1, &session_.JogOffsetX, -1); }
void TSampleDebug::btnRightClick() { Jog(0, 0, &session_.JogOffsetX, +1); }

void TSampleDebug::btnMiddleClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  const bool lift = btnMiddle->text() == QString::fromLatin1(kSamplerPutUp);
  // Mode 2 goes with the "Dip" caption and mode 1 with "Put Up".
  const int mode2 = lift ? 1 : 2;
  if (!Run([mode2](LinkCommands& c) { return c.MoveNeedle(5, 1, 1, mode2, 20); }, kNeedleSeconds)) {
    // The caption keeps the action it offered.
    if (!stopped_) ShowError(QString::fromLatin1(kNeedleNotConfirmed));
    return;
  }
  // Flips the caption after a confirmed move, so the next click offers the opposite one.
  btnMiddle->setText(QString::fromLatin1(lift ? kSamplerDip : kSamplerPutUp));
}

// Saves the two axes as separate commands, X first. A failure or stop on X returns before Y is
// sent.
void TSampleDebug::btnASCDebugApplyClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  if (session_.JogPositionUnknown) {
    ShowError(QString::fromLatin1(kPositionUnknown));
    return;
  }
  const int32_t x = session_.JogOffsetX;
  if (!Run([x](LinkCommands& c) { return SaveCorrection(c, 0, x); }, kOffsetSeconds)) {
    if (!stopped_) ShowError(QStringLiteral("Position setting of Auto sampler on X direction failed!"));
    return;
  }
  // Cleared as soon as X is confirmed, so a failure on Y leaves JogOffsetX at 0 and JogOffsetY
  // still holding its count.
  session_.JogOffsetX = 0;
  const int32_t y = session_.JogOffsetY;
  if (!Run([y](LinkCommands& c) { return SaveCorrection(c, 1, y); }, kOffsetSeconds)) {
    if (!stopped_) ShowError(QStringLiteral("Position setting of Auto sampler on Y direction failed!"));
    return;
  }
  session_.JogOffsetY = 0;
  ShowInfo(QStringLiteral("Set success!"));
}

// The session's counts stay untouched here. Run re-enables the buttons one by one, but those
// inside StepsPanel remain inactive until the panel itself is enabled again.
void TSampleDebug::btnDefaultClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  StepsPanel->setEnabled(false);
  const bool done = Run([](LinkCommands& c) { return c.SetSamplerOffset(3, 1, 0, 0, 0, 0); }, kOffsetSeconds);
  StepsPanel->setEnabled(true);
  if (done)
    ShowInfo(QStringLiteral("To reset the default value success"));
  else if (!stopped_)
    ShowError(QStringLiteral("To reset the default value failed"));
}

// Waits up to 60 seconds, the longest wait of the dialog. Success shows no message, and a stop by
// the user is not reported as a failure.
void TSampleDebug::btnASCInitClick() {
  if (pending_) return;  // its buttons are disabled meanwhile
  if (!Run([](LinkCommands& c) { return c.InitAutoSampler(15); }, 60) && !stopped_)
    ShowError(QStringLiteral("Loading the new setting, reset failed!"));
}
