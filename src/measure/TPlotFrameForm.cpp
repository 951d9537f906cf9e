/*
 * Builds the frame around one channel's plot and routes its mouse, tool bar and menu events.
 * Events of the border images and the panel come in through the event filter, those of the plot
 * through its three mouse callbacks, and both paths end in the drag methods of the base class.
 * Play, Pause and Stop set their pressed state and hand over to the callbacks of the owner, which
 * decides what happens to the drawing. Zooming, printing, copying and saving work on the plot
 * directly.
 */
#include "measure/TPlotFrameForm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Session.h"
#include "foundation/Presenter.h"
#include "core/WindowRoutines.h"
#include "foundation/MessageTable.h"
#include "foundation/RunLog.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/PrintJob.h"
#include "stationwidgets/WindowDrawing.h"
#include "measure/TSaveMapForm.h"

namespace {

constexpr char _TimeSec[] = "Time (sec.)";
constexpr char _BmpFileFilter[] = "Bitmap file (*.bmp)";
// Thickness in pixels of the four border images. The panel gets what is left: in a frame of 544 by
// 375 it is 538 by 369.
constexpr int kBorder = 3;
constexpr int kSeriesCount = 3;
constexpr TColor kGridGrey = RGBColor(128, 128, 128);

// Mouse tracking makes move events arrive with no button held down, so HitCode follows the mouse
// before a press.
QLabel* BorderImage(const char* name, QWidget* parent) {
  auto* image = new QLabel(parent);
  image->setObjectName(QString::fromLatin1(name));
  image->setMouseTracking(true);
  image->setAutoFillBackground(true);
  return image;
}

// A checkable button keeps a state that other code reads later (Zoom here, Repeat by the sample
// page); Restore is a plain push that runs once.
QToolButton* ToolButton(const char* name, const QString& text, bool checkable, QToolBar* bar) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setCheckable(checkable);
  button->setFixedWidth(32);
  bar->addWidget(button);
  return button;
}

}  // namespace

TPlotFrameForm::TPlotFrameForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                               int channel, QWidget* parent, TSampleForm* page)
    : TPasteFrameForm(parent),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      page_(page),
      channel_(channel) {
  // Channel 0 becomes PlotFrameA, channel 2 PlotFrameC.
  setObjectName(QStringLiteral("PlotFrame%1").arg(QChar(u'A' + channel)));
  resize(544, 375);
  setMinimumSize(100, 100);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  TopImage = BorderImage("TopImage", this);
  LeftImage = BorderImage("LeftImage", this);
  BottomImage = BorderImage("BottomImage", this);
  RightImage = BorderImage("RightImage", this);
  TopImage->setFixedHeight(kBorder);
  BottomImage->setFixedHeight(kBorder);
  LeftImage->setFixedWidth(kBorder);
  RightImage->setFixedWidth(kBorder);
  MainPanel = new QWidget(this);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  MainPanel->setMouseTracking(true);
  grid->addWidget(TopImage, 0, 0, 1, 3);
  grid->addWidget(LeftImage, 1, 0);
  grid->addWidget(MainPanel, 1, 1);
  grid->addWidget(RightImage, 1, 2);
  grid->addWidget(BottomImage, 2, 0, 1, 3);
  // These five children cover the frame completely, so the filter is what turns mouse events on
  // them into moving and resizing of the frame.
  for (QWidget* w : {static_cast<QWidget*>(TopImage), static_cast<QWidget*>(LeftImage),
                     static_cast<QWidget*>(BottomImage), static_cast<QWidget*>(RightImage), MainPanel})
    w->installEventFilter(this);

  auto* panel = new QVBoxLayout(MainPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  Plot = new TMyPlot(MainPanel);
  Plot->setObjectName(QStringLiteral("Plot"));
  panel->addWidget(Plot, 1);

  DebugBar = new QToolBar(MainPanel);
  DebugBar->setObjectName(QStringLiteral("DebugBar"));
  PlayBtn = ToolButton("PlayBtn", QStringLiteral("Play"), true, DebugBar);
  PauseBtn = ToolButton("PauseBtn", QStringLiteral("Pause"), true, DebugBar);
  StopBtn = ToolButton("StopBtn", QStringLiteral("Stop"), true, DebugBar);
  DebugBar->addSeparator();
  RepeatBtn = ToolButton("RepeatBtn", QStringLiteral("Repeat"), true, DebugBar);
  DebugBar->addSeparator();
  ZoomBtn = ToolButton("ZoomBtn", QStringLiteral("Zoom"), true, DebugBar);
  RestoreBtn = ToolButton("RestoreBtn", QStringLiteral("Restore"), false, DebugBar);
  panel->addWidget(DebugBar);
  connect(PlayBtn, &QToolButton::clicked, this, &TPlotFrameForm::PlayBtnClick);
  connect(PauseBtn, &QToolButton::clicked, this, &TPlotFrameForm::PauseBtnClick);
  connect(StopBtn, &QToolButton::clicked, this, &TPlotFrameForm::StopBtnClick);
  connect(ZoomBtn, &QToolButton::clicked, this, &TPlotFrameForm::ZoomBtnClick);
  connect(RestoreBtn, &QToolButton::clicked, this, &TPlotFrameForm::RestoreBtnClick);

  // The menu's items carry a "Plot" prefix in their object names: the main
  // window finds its own Print and Save items by name.
  PlotMenu = new QMenu(this);
  PlotMenu->setObjectName(QStringLiteral("PlotMenu"));
  PrintItem = PlotMenu->addAction(QStringLiteral("Print(&P)..."), this, &TPlotFrameForm::PrintItemClick);
  PrintItem->setObjectName(QStringLiteral("PlotPrintItem"));
  CopyItem = PlotMenu->addAction(QStringLiteral("Copy(&C)..."), this, &TPlotFrameForm::CopyItemClick);
  CopyItem->setObjectName(QStringLiteral("PlotCopyItem"));
  SaveItem = PlotMenu->addAction(QStringLiteral("Save bitmap (&S)..."), this, &TPlotFrameForm::SaveItemClick);
  SaveItem->setObjectName(QStringLiteral("PlotSaveItem"));
  SetParamItem =
      PlotMenu->addAction(QStringLiteral("Set parameter(&B)..."), this, &TPlotFrameForm::SetParamItemClick);
  SetParamItem->setObjectName(QStringLiteral("PlotSetParamItem"));

  // The plot as the sample page shows it.
  Plot->LeftAxis()->SetSplitValue(25);
  Plot->RightAxis()->SetSplitValue(25);
  Plot->BottomAxis()->SetSplitValue(20);
  Plot->SetColor(clBtnFace);
  Plot->LeftAxis()->Grid()->SetColor(kGridGrey);
  Plot->TopAxis()->SetTitle(QStringLiteral("IF"));
  Plot->TopAxis()->SetTitleAlign(ttaLeft);
  Plot->RightAxis()->SetLabelFormat(QStringLiteral("0.0%"));
  Plot->RightAxis()->SetMinMax(-2, 2);
  // Shown here, but the sample page hides this axis again in ResetAxes.
  Plot->RightAxis()->SetVisible(true);
  Plot->RightAxis()->SetLineVisible(true);
  Plot->RightAxis()->Grid()->SetVisible(false);
  Plot->BottomAxis()->SetTitle(QString::fromLatin1(_TimeSec));
  Plot->BottomAxis()->Grid()->SetColor(kGridGrey);
  Plot->BottomAxis()->SetMinMax(0, 50);
  // Matches the Zoom button, which starts unpressed; ZoomBtnClick keeps the two in step from then
  // on.
  Plot->AllowZoom = false;
  Plot->SetBuffered(false);
  Plot->setMouseTracking(true);
  // The plot is not among the filtered widgets; its mouse events reach the frame through these
  // three callbacks instead.
  Plot->OnMouseDown = [this](TMyPlot* sender, TMouseButton button, TShiftState shift, int x, int y) {
    PlotMouseDown(sender, button, shift, x, y);
  };
  // During a drag the position is passed on in global coordinates, because the plot moves along
  // with the frame and its own coordinates shift under the mouse.
  Plot->OnMouseMove = [this](TMyPlot*, TShiftState, int x, int y) {
    const QPoint p(x, y);
    if (Dragging())
      ContinueMouseDrag(Plot->mapToGlobal(p));
    else
      LeftImageMouseMove(Plot->mapTo(this, p));
  };
  Plot->OnMouseUp = [this](TMyPlot*, TMouseButton button, TShiftState, int, int) {
    if (button == mbLeft) EndMouseDrag();
  };
  Plot->SetPopupMenu(PlotMenu);

  // Attached in order, so the live signal's series is index 0, the one the sample page fills.
  for (int i = 0; i < kSeriesCount; ++i) {
    auto* series = new TMySeries(this);
    series->SetPlot(Plot);
    series->SetActive(true);
  }

  // Hiding the bar does not reset its buttons: the page still reads the Repeat state when the time
  // axis is full.
  DebugBar->setVisible(session_.IsDebugMode());
}

// Deletes the plot here instead of leaving it to the parent widget, which would do so only after
// the members of this class are gone; the plot's callbacks refer to this frame.
TPlotFrameForm::~TPlotFrameForm() {
  // The plot frees the series of its list with it.
  delete Plot;
  Plot = nullptr;
}

// Returning true consumes the event, false lets the child handle it. Left presses and all moves
// are consumed; releases only when they end a drag.
bool TPlotFrameForm::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  switch (event->type()) {
    // Outside a drag the hit test needs frame coordinates, hence the mapping: x 2 in the right
    // image of a frame 544 wide is frame x 543.
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (Dragging())
        ContinueMouseDrag(e->globalPosition().toPoint());
      else
        LeftImageMouseMove(widget->mapTo(this, e->position().toPoint()));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      LeftImageMouseDown(widget->mapTo(this, e->position().toPoint()), e->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !Dragging()) return false;
      EndMouseDrag();
      return true;
    }
    default:
      return false;
  }
}

void TPlotFrameForm::LeftImageMouseMove(const QPoint& framePoint) {
  HitCode = FrameHitTest(this, framePoint.x(), framePoint.y());
}

// Tests the point again instead of relying on the last move, then starts the drag. A negative code
// means no border is under the mouse, as on the panel, and turns into a move.
void TPlotFrameForm::LeftImageMouseDown(const QPoint& framePoint, const QPoint& globalPos) {
  LeftImageMouseMove(framePoint);
  BeginMouseDrag(HitCode < 0 ? HitCaption : HitCode, globalPos);
}

// Passes HitCaption whatever HitCode holds, so a press on the plot moves the frame and cannot
// resize it.
void TPlotFrameForm::PlotMouseDown(TMyPlot* sender, TMouseButton button, TShiftState, int x, int y) {
  if (!sender || button != mbLeft) return;
  if (sender->BodyRect().Contains(x, y)) return;
  BeginMouseDrag(HitCaption, sender->mapToGlobal(QPoint(x, y)));
}

// Sets all three states explicitly. Clicking a checkable button that is already down releases it
// before this runs, so Play pressed twice is put back down here.
void TPlotFrameForm::PressOnly(QToolButton* button) {
  for (QToolButton* b : {PlayBtn, PauseBtn, StopBtn}) b->setChecked(b == button);
}

// The buttons are set before the callback runs, so changes the callback makes to them last. An
// unset callback is skipped, since calling an empty std::function throws.
void TPlotFrameForm::PlayBtnClick() {
  PressOnly(PlayBtn);
  if (OnPlay) OnPlay(this);
}

void TPlotFrameForm::PauseBtnClick() {
  PressOnly(PauseBtn);
  if (OnPause) OnPause(this);
}

void TPlotFrameForm::StopBtnClick() {
  PressOnly(StopBtn);
  if (OnStop) OnStop(this);
}

// By the time of this call the click has already switched the button, so its checked state is the
// new setting.
void TPlotFrameForm::ZoomBtnClick() {
  Plot->AllowZoom = ZoomBtn->isChecked();
  Plot->setCursor(Plot->AllowZoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TPlotFrameForm::RestoreBtnClick() { Plot->UndoZoom(1); }

// Prints the plot in a temporary paper look, then restores its screen look. A cancelled dialog
// returns before anything is changed.
void TPlotFrameForm::PrintItemClick() {
  QPrinter& printer = ApplicationPrinter();
  if (!PresentPrintDialog(&printer)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int pageWidth = printer.width();
  const int pageHeight = printer.height();
  // Leaves a margin of a twentieth on each side: a page 4960 wide gives 248 to 4712.
  const TRect target(pageWidth / 20, pageHeight / 20, (pageWidth / 20) * 19, (pageHeight / 20) * 19);
  // Saved before the plot is made borderless and white, and put back below whether or not printing
  // worked.
  const TFormBorderStyle border = Plot->BorderStyle();
  const TColor color = Plot->Color();
  const TColor bodyColor = Plot->BodyColor();
  Plot->SetBorderStyle(bsNone);
  Plot->SetColor(clWhite);
  PrintJob print(printer);
  // Stays false when Begin fails as well, so both a failed start and a failed end are reported.
  bool printed = false;
  {
    QPainter painter;
    if (print.Begin(painter)) {
      QFont font = painter.font();
      font.setPointSize(12);
      painter.setFont(font);
      Plot->PrintTo(painter, target);
      printed = print.End(painter);
    }
  }
  Plot->SetBorderStyle(border);
  Plot->SetColor(color);
  Plot->SetBodyColor(bodyColor);
  QApplication::restoreOverrideCursor();
  // Reported last, when the wait cursor is gone and the plot has its screen look again.
  if (!printed) print.ReportFailure();
}

void TPlotFrameForm::CopyItemClick() { Plot->CopyToClipboard(); }

// Asks for a file and saves the plot into it. An empty name means the user cancelled; a failure
// goes to the run log and to the user.
void TPlotFrameForm::SaveItemClick() {
  FileDialogRequest request;
  request.filter = QString::fromLatin1(_BmpFileFilter);
  request.defaultSuffix = QStringLiteral("bmp");
  const QString chosen = PresentSaveFile(request);
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  // Replaces the last extension whatever was typed: "map.v2.png" is saved as "map.v2.bmp".
  const QString name = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".bmp");
  QString error;
  if (Plot->SaveToBitmapFile(name, &error)) return;
  RunLogText(QStringLiteral("Save failed: \"%1\": %2").arg(name, error));
  ShowError(QStringLiteral("The picture \"%1\" was not saved: %2.").arg(QDir::toNativeSeparators(name), error));
}

void TPlotFrameForm::SetParamItemClick() {
  // Lives on the stack for the length of the modal call; page_ is null for a frame that belongs to
  // no sample page.
  TSaveMapForm dialog(instrument_, method_, measurement_, page_, this);
  ShowModal(dialog);
}
