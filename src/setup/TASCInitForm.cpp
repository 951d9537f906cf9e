/*
 * Lets the user choose start-up steps for an instrument, then runs them in a fixed order and shows
 * their progress. The constructor builds two stacked pages; Start fills the list, turns to the
 * second page and arms a timer whose tick calls RunInitSteps. That method stays on the stack for
 * the whole run while its waits keep the event loop alive, so the sweep bar, Stop, Esc and a close
 * request are handled in the middle of it. StepState carries the outcomes to the list delegate,
 * and running_ and operation_ tell the handlers whether there is something to stop.
 */
#include "setup/TASCInitForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>

#include "foundation/Clock.h"
#include "foundation/Constants.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"

namespace {

constexpr char _InitMsg[] = "Initializing. Please wait...";
constexpr char _MessageTransfer6[] = "The instrument must be initialized before use. Select yes to skip.";
constexpr char _Warn[] = "Warning";
constexpr int kFormWidth = 420;
constexpr int kFormHeight = 300;
constexpr int kRowHeight = 20;
constexpr int kImageSize = 16;
constexpr int kStateTextOffset = 202;
constexpr int kStepPauseMs = 1000;

// Step table: the reply wait of each step, in seconds.
constexpr int kSamplerWait = 20;
constexpr int kSyringeWait = 60;
constexpr int kOpticalWait = 30;
constexpr int kWashWait = 70;
constexpr int kPurgeWait = 120;

// The main-unit exchange of a step: send, and when it went out wait for its
// reply.
template <typename Send>
int32_t StepOutcomeOf(LongOperation& operation, Send send, int seconds) {
  // The wait happens inside this call, with events still being handled, so the stop state may have
  // changed by the time it returns.
  const bool done = operation.Exchange(send, {.seconds = seconds}).Done();
  // A step the stop cut shows no outcome.
  if (operation.Stopped()) return TASCInitForm::StepNotRun;
  return done ? TASCInitForm::StepDone : TASCInitForm::StepFailed;
}

// Draws a green disc with a tick for 1, a red one with a cross for 2 and a grey one with a bar for
// 3. The state indexes the colour table directly, so it must stay within 0 to 3; entry 0 is only a
// filler.
QPixmap DrawStatePicture(int state) {
  QPixmap pixmap(kImageSize, kImageSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fills[4] = {QColor(), QColor(60, 170, 60), QColor(210, 50, 40), QColor(150, 150, 150)};
  p.setPen(Qt::NoPen);
  p.setBrush(fills[state]);
  p.drawEllipse(1, 1, kImageSize - 2, kImageSize - 2);
  p.setPen(QPen(Qt::white, 2));
  if (state == 1) {
    p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 5)}));
  } else if (state == 2) {
    p.drawLine(5, 5, 11, 11);
    p.drawLine(11, 5, 5, 11);
  } else {
    p.drawLine(5, 8, 11, 8);
  }
  return pixmap;
}

// Draws a row of the progress list: the step's text, and once the step has
// run its picture and its state text.
class InitListDelegate : public QStyledItemDelegate {
 public:
  explicit InitListDelegate(TASCInitForm* form) : QStyledItemDelegate(form), form_(form) {}

  // Paints the whole row itself instead of calling the base class, so the selected row is marked
  // by bold yellow text and not by the style's highlight.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QListWidget* list = form_->ListBox;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, list->palette().color(QPalette::Base));
    QFont font = list->font();
    const bool selected = option.state & QStyle::State_Selected;
    font.setBold(selected);
    painter->setFont(font);
    painter->setPen(selected ? QColor(Qt::yellow) : list->palette().color(QPalette::Text));
    // Lower edge of the text, chosen so that it is centred on the 16-pixel picture: a font height
    // of 14 puts it 15 pixels below the row's top.
    const int textY = r.top() + (kImageSize + QFontMetrics(font).height()) / 2;
    painter->drawText(QRect(r.left() + kImageSize + 5, r.top(), r.width(), textY - r.top()),
                      Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::DisplayRole).toString());
    // The state is looked up by step and not by row, because unticked steps may be left out of the
    // list. Without the wash, the purge is row 3 but still step 4.
    const int step = index.data(TASCInitForm::StepRole).toInt();
    const int32_t state = form_->StepState[step];
    if (state != TASCInitForm::StepNotRun) {
      painter->drawPixmap(r.topLeft(), form_->StatePicture(state));
      painter->drawText(QRect(r.left() + kImageSize + kStateTextOffset, r.top(), r.width(), textY - r.top()),
                        Qt::AlignLeft | Qt::AlignBottom, form_->RowStateText(index.row()));
    }
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
  }

 private:
  // Not owned; the form is also this delegate's parent.
  TASCInitForm* form_;
};

}  // namespace

// linkHeld_ is declared after running_ and operation_, so both hold their start values before its
// callback can reach StopForClose, and they outlive it on destruction. Keep that order in the
// class.
TASCInitForm::TASCInitForm(Instrument& instrument, Method& method, uint8_t& initDialogActive, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      instrument_(instrument),
      method_(method),
      initDialogActive_(initDialogActive),
      linkHeld_(instrument.Operations(), [this] { StopForClose(); }) {
  // Must come first: the lines below use the controls and the fixed size it sets.
  BuildForm();
  for (int state = 1; state <= 3; ++state) images_[state] = DrawStatePicture(state);
  // The array starts as zeros, which the delegate would take for a step that has run; -1 keeps the
  // rows free of pictures.
  StepState.fill(StepNotRun);
  MsgLabel->setText(QString::fromUtf8(_InitMsg));
  ProgressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(251,175,93); }"));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centres the dialog across the screen and leaves a third of the spare height above it. On a
    // 1920 x 1080 screen at the origin that is x = (1920 - 420) / 2 = 750 and y = (1080 - 300) / 3
    // = 260.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 3);
  }
  RunResult = 2;
  nbCtrl->setCurrentIndex(0);
  // This generation is offered no tube wash. The box is unticked as well as hidden because the run
  // looks only at the tick, and the purge box moves up by one 25-pixel row to close the gap.
  if (instrument_.Status().InstrumentGeneration.load() == 3) {
    cb4->hide();
    cb4->setChecked(false);
    cb5->move(cb5->x(), cb5->y() - 25);
  }
  initDialogActive_ = 1;
}

TASCInitForm::~TASCInitForm() = default;

void TASCInitForm::BuildForm() {
  setObjectName(QStringLiteral("ASCInitForm"));
  setFixedSize(kFormWidth, kFormHeight);
  nbCtrl = new QStackedWidget(this);
  nbCtrl->setObjectName(QStringLiteral("nbCtrl"));
  // The 3-pixel margin leaves the form's own edge uncovered for the frame drawn in paintEvent.
  nbCtrl->setGeometry(3, 3, kFormWidth - 6, kFormHeight - 6);

  // Page 0 "Default": the choices.
  pnlOne = new QWidget();
  pnlOne->setObjectName(QStringLiteral("pnlOne"));
  pnlOne->setAutoFillBackground(true);
  QPalette white = pnlOne->palette();
  white.setColor(QPalette::Window, Qt::white);
  pnlOne->setPalette(white);
  lbl1 = new QLabel(QStringLiteral("Initialization settings"), pnlOne);
  lbl1->setObjectName(QStringLiteral("lbl1"));
  QFont title = lbl1->font();
  title.setPointSize(title.pointSize() + 4);
  title.setBold(true);
  lbl1->setFont(title);
  lbl1->setGeometry(20, 12, 360, 30);
  grp1 = new QGroupBox(QStringLiteral("Items"), pnlOne);
  grp1->setObjectName(QStringLiteral("grp1"));
  grp1->setGeometry(20, 50, 374, 170);
  // Captions, ticks and box pointers run in step order: entry i belongs to step i, and the box is
  // cb(i + 1). Reordering one table means reordering them all.
  const char* captions[5] = {"Init. sampler", "Init. syringe", "Init. optical path system", "Tube wash", "Gas purge"};
  const bool ticked[5] = {true, true, true, false, true};
  QCheckBox** boxes[5] = {&cb1, &cb2, &cb3, &cb4, &cb5};
  for (int i = 0; i < 5; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(captions[i]), grp1);
    box->setObjectName(QStringLiteral("cb%1").arg(i + 1));
    box->setChecked(ticked[i]);
    box->setGeometry(24, 26 + 25 * i, 320, 20);
    *boxes[i] = box;
  }
  btnSkip = new QPushButton(QStringLiteral("Skip"), pnlOne);
  btnSkip->setObjectName(QStringLiteral("btnSkip"));
  btnSkip->setGeometry(200, 236, 90, 28);
  btnStart = new QPushButton(QStringLiteral("Start"), pnlOne);
  btnStart->setObjectName(QStringLiteral("btnStart"));
  btnStart->setGeometry(300, 236, 90, 28);
  btnStart->setDefault(true);
  // Enter starts the initialisation wherever the focus is: Skip never takes
  // the default role, and Start holds the focus when the dialog opens.
  btnSkip->setAutoDefault(false);
  btnStart->setFocus();
  nbCtrl->addWidget(pnlOne);

  // Page 1 "Init": the progress.
  pnlTwo = new QWidget();
  pnlTwo->setObjectName(QStringLiteral("pnlTwo"));
  pnlTwo->setAutoFillBackground(true);
  QPalette teal = pnlTwo->palette();
  teal.setColor(QPalette::Window, QColor(0, 128, 128));
  teal.setColor(QPalette::WindowText, Qt::white);
  pnlTwo->setPalette(teal);
  Image = new QLabel(pnlTwo);
  Image->setObjectName(QStringLiteral("Image"));
  Image->setGeometry(16, 12, 32, 32);
  Image->setPixmap(DrawStatePicture(3).scaled(32, 32));
  MsgLabel = new QLabel(pnlTwo);
  MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
  MsgLabel->setGeometry(60, 12, 330, 32);
  ProgressBar = new QProgressBar(pnlTwo);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  ProgressBar->setGeometry(16, 52, 380, 14);
  ListBox = new QListWidget(pnlTwo);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setGeometry(16, 76, 380, 200);
  // A view does not take ownership of its delegate; the form passed in as parent frees it.
  ListBox->setItemDelegate(new InitListDelegate(this));
  ListBox->setUniformItemSizes(true);
  ListBox->setFrameShape(QFrame::NoFrame);
  ListBox->setFocusPolicy(Qt::NoFocus);
  QPalette listPalette = ListBox->palette();
  listPalette.setColor(QPalette::Base, QColor(0, 128, 128));
  listPalette.setColor(QPalette::Text, Qt::white);
  ListBox->setPalette(listPalette);
  // The list takes no input: a press there drags the dialog.
  ListBox->viewport()->installEventFilter(this);
  // Ends at 76 + 170 = 246, which leaves room for the Stop button at 254.
  ListBox->setGeometry(16, 76, 380, 170);
  btnStop = new QPushButton(QStringLiteral("Stop"), pnlTwo);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setGeometry(300, 254, 90, 28);
  btnStop->setAutoDefault(false);
  connect(btnStop, &QPushButton::clicked, this, &TASCInitForm::StopSteps);
  nbCtrl->addWidget(pnlTwo);

  Timer = new QTimer(this);
  Timer->setInterval(50);
  InitProcTimer = new QTimer(this);
  InitProcTimer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TASCInitForm::TimerTimer);
  connect(InitProcTimer, &QTimer::timeout, this, &TASCInitForm::InitProcTimerTimer);
  connect(btnStart, &QPushButton::clicked, this, &TASCInitForm::btnStartClick);
  connect(btnSkip, &QPushButton::clicked, this, &TASCInitForm::btnSkipClick);
}

// ---- Start, run, skip ------------------------------------------------------------------

void TASCInitForm::btnStartClick() {
  ListBox->clear();
  for (int step = 0; step < StepCount; ++step) {
    // Only the wash and the purge can be missing from the list; the first three steps are listed
    // whether ticked or not.
    if (step == 3 && !cb4->isChecked()) continue;
    if (step == 4 && !cb5->isChecked()) continue;
    // Giving the list as parent also appends the item, so the rows keep step order.
    auto* item = new QListWidgetItem(QString::fromUtf8(InitStepNames[step]), ListBox);
    item->setData(StepRole, step);
  }
  ListBox->viewport()->update();
  nbCtrl->setCurrentIndex(1);
  // RunInitSteps returns at once while this is 2, so it must be set before the timer fires.
  RunResult = 1;
  Timer->start();
  InitProcTimer->start();
}

void TASCInitForm::InitProcTimerTimer() {
  // The timer repeats by default and the run keeps handling events, so without this stop the next
  // tick would start a second run inside the first.
  InitProcTimer->stop();
  RunInitSteps();
  ListBox->viewport()->update();
  Timer->stop();
  // A stopped run closes with the same result as a finished one, since stopping the operation
  // leaves RunResult alone.
  done(RunResult);
  initDialogActive_ = 0;
}

// For a step that is not listed, the selection stays on the row it was on.
void TASCInitForm::SelectStepRow(int step) {
  for (int row = 0; row < ListBox->count(); ++row) {
    if (ListBox->item(row)->data(StepRole).toInt() != step) continue;
    ListBox->setCurrentRow(row);
    return;
  }
}

void TASCInitForm::SetState(int step, int32_t state) {
  StepState[step] = state;
  // The state lives outside the list items, so the list does not notice the change and has to be
  // told to repaint.
  ListBox->viewport()->update();
}

void TASCInitForm::RunInitSteps() {
  // A close of the main window between Start and the first tick sets 2 through StopForClose; no
  // command is sent then.
  if (RunResult == 2) return;
  running_ = true;
  LongOperation operation(instrument_, nullptr, QStringLiteral("The initialization"));
  // Publishes the local operation to the stop handlers. The pointer is valid only while this
  // method runs.
  operation_ = &operation;
  const ExchangeStop* stop = operation.StopSignal();
  // The steps up to the stop: its result never stops the following steps,
  // a stop ends them all (the steps not run keep no picture).
  const auto pause = [&operation] { return operation.Pause(kStepPauseMs); };
  if (cb1->isChecked()) {
    SelectStepRow(0);
    // With no injector sensors reported there is no command to send, and the step shows as not
    // done.
    if (instrument_.Status().InstrumentStatus.InjectorSensorsPresent.load())
      SetState(0, StepOutcomeOf(operation, [](LinkCommands& c) { return c.InitAutoSampler(15); }, kSamplerWait));
    else
      SetState(0, StepNone);
  } else {
    SetState(0, StepNone);
  }

  // The empty branch is deliberate in effect: after a stop the step keeps StepNotRun, and neither
  // of the other branches may write a state.
  if (operation.Stopped()) {
  } else if (cb2->isChecked()) {
    SelectStepRow(1);
    // Takes the stop signal because it runs outside StepOutcomeOf, and a stop has to reach it too.
    ResetSamplerNeedle(instrument_, method_, stop);
    // The result decides whether the command is sent at all, so a stop during the one-second pause
    // leaves the step as not run.
    if (pause()) {
      // Set just before the flow command and cleared right after it, so that the halt belongs to
      // this step alone. The optical step that follows does not move liquid and registers none.
      operation.SetSafeState({LongOperation::FlowCircuitHalt()});
      SetState(1, StepOutcomeOf(operation, [](LinkCommands& c) { return c.InitMotor(0, 60); }, kSyringeWait));
      operation.SetSafeState({});
    }
  } else {
    SetState(1, StepFailed);
  }

  if (operation.Stopped()) {
  } else if (cb3->isChecked()) {
    SelectStepRow(2);
    if (pause())
      SetState(2, StepOutcomeOf(operation, [](LinkCommands& c) { return c.InitOpticalPath(30); }, kOpticalWait));
  } else {
    SetState(2, StepFailed);
  }

  if (!operation.Stopped()) {
    SelectStepRow(3);
    if (cb4->isChecked()) {
      ResetSamplerNeedle(instrument_, method_, stop);
      if (pause()) {
        operation.SetSafeState({LongOperation::FlowCircuitHalt()});
        SetState(3, StepOutcomeOf(operation, [](LinkCommands& c) { return c.PowerOnWash(70); }, kWashWait));
        operation.SetSafeState({});
      }
    } else {
      SetState(3, StepFailed);
    }
  }

  if (!operation.Stopped()) {
    SelectStepRow(4);
    if (cb5->isChecked()) {
      // The same order as for the syringe and the wash: needle first, then the pause, then the
      // flow command between the two safe-state calls.
      ResetSamplerNeedle(instrument_, method_, stop);
      if (pause()) {
        operation.SetSafeState({LongOperation::FlowCircuitHalt()});
        SetState(4, StepOutcomeOf(operation, [](LinkCommands& c) { return c.FlowExhaust(0, 120); }, kPurgeWait));
        operation.SetSafeState({});
      }
    } else {
      SetState(4, StepFailed);
    }
  }
  // No step is left to stop from here on.
  btnStop->setEnabled(false);
  if (operation.Stopped()) MsgLabel->setText(QStringLiteral("Initialization stopped."));
  operation.End();
  // Must be cleared before the local operation goes out of scope, or StopSteps and StopForClose
  // would follow a dangling pointer.
  operation_ = nullptr;
  running_ = false;
}

void TASCInitForm::StopSteps() {
  if (operation_) operation_->Stop();
}

// Covers three situations: a run under way is stopped and closes the dialog itself, a visible
// dialog without a run is ended here, and one that is not on screen is left alone.
void TASCInitForm::StopForClose() {
  if (operation_) {
    operation_->Stop(LongOperation::StopBy::Close);
  } else if (!running_ && isVisible()) {
    // Not started: the dialog ends as Skip ends it.
    RunResult = 2;
    done(QDialog::Rejected);
  }
}

void TASCInitForm::btnSkipClick() {
  const int answer = PresentMessage(QString::fromUtf8(_MessageTransfer6), QString::fromUtf8(_Warn),
                                    MB_YESNO | MB_ICONEXCLAMATION);
  // Any answer but Yes returns to the choices with nothing changed.
  if (answer != IDYES) return;
  RunResult = 2;
  done(QDialog::Rejected);
}

void TASCInitForm::TimerTimer() {
  // The bar only sweeps; the reply waits keep the event loop (and so this
  // timer) running.
  Timer->stop();
  // Goes from 0 to 100 and wraps to 0. At 50 ms a tick, one sweep of 101 values takes about 5
  // seconds, whatever the steps are doing.
  const int next = ProgressBar->value() + 1;
  ProgressBar->setValue(next > ProgressBar->maximum() ? ProgressBar->minimum() : next);
  Timer->start();
}

QString TASCInitForm::RowStateText(int row) const {
  const QListWidgetItem* item = ListBox->item(row);
  if (!item) return QString();
  const int32_t state = StepState[item->data(StepRole).toInt()];
  // Keeps -1 and other values outside the table from being used as an index into the texts.
  if (state < 1 || state > 3) return QString();
  return QString::fromUtf8(InitResultTexts[state]);
}

QPixmap TASCInitForm::StatePicture(int state) const {
  return state >= 1 && state <= 3 ? images_[state] : QPixmap();
}

// ---- Window behaviour -------------------------------------------------------------------

void TASCInitForm::reject() {
  // Esc while the steps run stops them; they end the dialog themselves.
  if (running_) {
    StopSteps();
    return;
  }
  QDialog::reject();
}

void TASCInitForm::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The window has to stay open: RunInitSteps is still on the stack and goes on using the form's
    // controls. Once the steps have ended, InitProcTimerTimer closes it.
    event->ignore();
    StopSteps();
    return;
  }
  QDialog::closeEvent(event);
}

void TASCInitForm::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  const QRect r = rect();
  p.setBrush(Qt::NoBrush);
  p.setPen(Qt::white);
  // The outline is drawn one pixel beyond the rectangle's width and height, so it is shrunk by one
  // to stay inside the form.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect inner = r.adjusted(1, 1, -2, -2);
  // A lighter line along the top and left and a darker one along the bottom and right give the
  // edge a raised look.
  p.setPen(QColor(136, 145, 128));
  p.drawLine(inner.topLeft(), inner.topRight());
  p.drawLine(inner.topLeft(), inner.bottomLeft());
  p.setPen(QColor(40, 46, 34));
  p.drawLine(inner.bottomLeft(), inner.bottomRight());
  p.drawLine(inner.topRight(), inner.bottomRight());
}

// The borderless dialog is dragged from anywhere (the form and the list).
void TASCInitForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = true;
    // Remembers where inside the window it was grabbed. With the window at (750, 260) and a press
    // at (800, 300) the offset is (50, 40); moving the mouse to (810, 300) then puts the window at
    // (760, 260).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  }
  QDialog::mousePressEvent(event);
}

void TASCInitForm::mouseMoveEvent(QMouseEvent* event) {
  // The button is checked as well as the flag, so a release that never arrived does not leave the
  // window stuck to the mouse.
  if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
  QDialog::mouseMoveEvent(event);
}

void TASCInitForm::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

// Hands the list's mouse events to the form's own handlers. They work in global coordinates, so
// the viewport's positions need no mapping. Returning true keeps the events from the list, where a
// click would move the selection away from the current step.
bool TASCInitForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}
