/*
 * Shows three calibration frames, one per channel, on a scrollable page and prints them on a
 * single sheet. The configuration decides which frames are visible; the layout commands move them
 * and write their places back to the method, from which the constructor restores them. A fit
 * announced by the method's CurvesFitted signal redraws the curves through the IStdPage functions,
 * which pass each call on to the channel's frame. Printing and preview share DrawCurvePage, which
 * takes its choice of channels from the method's print options.
 */
#include "measure/TStdForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "controls/TextOutRotated.h"
#include "core/Calibration.h"
#include "foundation/Constants.h"
#include "core/FormatFloat.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/IMainWindowPanels.h"
#include "core/WindowRoutines.h"
#include "measure/PageLayout.h"
#include "measure/TStdFrameForm.h"
#include "stationwidgets/PagePrinting.h"
#include "measure/TStdPrintFrameForm.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/Faces.h"
#include "stationwidgets/TPreviewBox.h"
#include "widgets/TVtPrintDlgEx.h"


namespace {

constexpr int kRightPrint = 8;
constexpr char _StdConcFmt[] = "Conc. [%s]";
constexpr char _PrintStdTitle[] = "Corvane standard curve";
constexpr char _PrintDlgTitle[] = "Print";
constexpr char _msgPrinting[] = "Printing...(Press ESC to stop)";
constexpr char _PrintDocumentStr[] = "Print Document";
constexpr char _PrintPreviewStr[] = "Print preview ";
constexpr char _PrintPageNoFmt[] = "Page %d";
constexpr char _rpEquation[] = "Equation of calibration curve: ";

// Frames shown (true) per channel configuration 0..6.
constexpr bool kShownByConfig[7][3] = {
    {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false},
    {true, false, true},  {false, true, true},  {true, true, true},
};

// The picture the Chinese page background is tiled with.
QPixmap StdBackgroundTile() {
  QPixmap tile(88, 80);
  tile.fill(QColor(0xD8, 0xE4, 0xF0));
  QPainter p(&tile);
  p.setPen(QColor(0xC4, 0xD4, 0xE6));
  // The start lies left of the tile so that diagonals entering through the left edge are drawn
  // too: the one from x = -64 reaches x = 15 on the top row.
  for (int x = -80; x < 88; x += 16) p.drawLine(x, 79, x + 79, 0);
  return tile;
}

void SetPrintFont(QPainter& canvas, int pointSize) {
  canvas.setFont(PrintFace(pointSize));
}

}  // namespace

TStdForm::TStdForm(Method& method, Measurement& measurement, Session& session, IMainWindowPanels& panels,
                   QWidget* owner)
    : QWidget(owner), method_(method), measurement_(measurement), session_(session), panels_(panels) {
  setObjectName(QStringLiteral("StdForm"));
  content_ = PageLayout::AddScrollBox(this, &scrollBox_);
  scrollBox_->setFrameShape(QFrame::NoFrame);
  scrollBox_->setBackgroundRole(QPalette::Dark);
  image1_ = new QLabel(content_);
  image1_->setObjectName(QStringLiteral("Image1"));
  image2_ = new QLabel(this);
  image2_->setObjectName(QStringLiteral("Image2"));
  image2_->setPixmap(StdBackgroundTile());
  image2_->setGeometry(0, 0, 88, 80);
  image2_->hide();

  for (int channel = 0; channel < 3; ++channel) {
    auto* frame = new TStdFrameForm(method_, measurement_, content_);
    frame->setObjectName(QStringLiteral("StdFrame%1").arg(QChar(u'A' + channel)));
    frame->Channel = channel;
    // Only the frame of channel A shows until ShowChannels applies the configuration.
    frame->setVisible(channel == 0);
    const WINDOW_LAYOUT& stored = method_.StdLayouts[channel];
    // The second arguments stack the frames by their height: tops of 0, 275 and 550 for frames 275
    // high.
    frame->move(PageLayout::Position(stored.Left, 0), PageLayout::Position(stored.Top, channel * frame->height()));
    frame->SetMode(stored.Flag);
    frames_[channel] = frame;
  }
  // Comes before FitContent, which counts the background picture when it is shown.
  ShowBackground();
  FitContent();
  // With `this` as context the connection ends with the page, so a later fit cannot reach a
  // destroyed one.
  connect(&method_, &Method::CurvesFitted, this, [this] { DrawCalibration(method_, measurement_, *this); });
}

TStdForm::~TStdForm() {
  // The options frame is created without an owner, so Qt's parent chain does not delete it.
  delete PrintFrame;
  PrintFrame = nullptr;
}

void TStdForm::ShowBackground() {
  const QLocale locale;
  if (locale.language() == QLocale::Chinese && locale.territory() == QLocale::China) {
    const QSize screen = PageLayout::ScreenSize();
    QPixmap picture(screen);
    QPainter p(&picture);
    p.fillRect(picture.rect(), QBrush(image2_->pixmap()));
    // Painting must be finished before the pixmap is handed to the label.
    p.end();
    image1_->setPixmap(picture);
    image1_->setGeometry(QRect(QPoint(0, 0), screen));
    // The picture shares its parent with the frames and has to lie behind them.
    image1_->lower();
    image1_->show();
  } else {
    image1_->hide();
  }
}

TStdFrameForm* TStdForm::Frame(int channel) const {
  return channel >= 0 && channel < 3 ? frames_[channel] : nullptr;
}

void TStdForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitContent();
}

void TStdForm::FitContent() {
  // Starting from the viewport keeps the content at least as large as the visible area, with the
  // frames only able to enlarge it. The test is isHidden and not isVisible, because before the
  // page itself is shown its frames are not visible although they are meant to be.
  QRect bounds(QPoint(0, 0), scrollBox_->viewport()->size());
  for (TStdFrameForm* frame : frames_)
    if (!frame->isHidden()) bounds |= frame->geometry();
  if (!image1_->isHidden()) bounds |= image1_->geometry();
  // QRect::right() is the last pixel inside: a frame 458 wide at x = 0 has right() 457, so 1 is
  // added to get a width.
  content_->resize(bounds.right() + 1, bounds.bottom() + 1);
}

void TStdForm::ScrollToOrigin() {
  scrollBox_->horizontalScrollBar()->setValue(0);
  scrollBox_->verticalScrollBar()->setValue(0);
}

// ---- Channels and titles ------------------------------------------------------

void TStdForm::ShowChannels() {
  const int config = method_.ChannelParams.ChannelConfig;
  if (config >= 0 && config <= 6)
    for (int channel = 0; channel < 3; ++channel) frames_[channel]->setVisible(kShownByConfig[config][channel]);
  RefreshStdElements();
  RefreshStdTitles();
  // Hiding or showing frames changes the area to scroll over, so the content is measured again at
  // the end.
  FitContent();
}

void TStdForm::RefreshStdElements() {
  for (int channel = 0; channel < 3; ++channel) {
    const int element = method_.ChannelParams.Element[channel];
    // Channel A also accepts NoElement itself, while B and C stop one below it. A value out of
    // range leaves the frame's title as it was.
    const int limit = channel == 0 ? NoElement : NoElement - 1;
    if (element < 0 || element > limit) continue;
    frames_[channel]->TitlePanel->setText(ElementSymbolText(element));
  }
}

void TStdForm::RefreshStdTitles() {
  for (int channel = 0; channel < 3; ++channel) {
    // A unit outside the table gives an empty text, so the title then reads "Conc. []".
    const int unit = method_.StockParams.Unit[channel];
    const QString unitText = unit >= 0 && unit < static_cast<int>(ConcUnits.size())
                                 ? QString::fromLatin1(ConcUnits[static_cast<size_t>(unit)])
                                 : QString();
    const QString title = QString::fromLatin1(_StdConcFmt).replace(QLatin1String("%s"), unitText);
    frames_[channel]->Plot->BottomAxis()->SetTitle(title);
    frames_[channel]->ListView->headerItem()->setText(2, title);
  }
}

// ---- Layout -------------------------------------------------------------------

void TStdForm::ArrangeVertical() {
  ScrollToOrigin();
  for (int i = 0; i < 3; ++i) {
    TStdFrameForm* frame = frames_[i];
    int top = 0;
    if (i > 0) {
      const TStdFrameForm* previous = frames_[i - 1];
      // Hidden frames are placed as well, and the next one takes their position. With frames 275
      // high and B hidden, B is put at 275 and C at 275 + 275 - 275 = 275. This works because the
      // three frames have the same height.
      top = previous->y() + previous->height();
      if (previous->isHidden()) top -= frame->height();
    }
    frame->move(0, top);
  }
  FitContent();
  StoreFrameLayout();
}

void TStdForm::TileWindows() {
  ScrollToOrigin();
  const int width = scrollBox_->width();
  int x = 0;
  int y = 0;
  for (int i = 0; i < 3; ++i) {
    TStdFrameForm* frame = frames_[i];
    // x and y advance only past a visible predecessor, so a frame after a hidden one takes its
    // place. With frames 458 wide in a box of 1000, B goes to x = 458; C would end at 1374 and so
    // wraps to x = 0, one frame height lower.
    if (i > 0 && !frames_[i - 1]->isHidden()) {
      const TStdFrameForm* previous = frames_[i - 1];
      if (previous->x() + previous->width() + frame->width() > width) {
        y += frame->height();
        x = 0;
      } else {
        x += previous->width();
      }
    }
    frame->move(x, y);
  }
  FitContent();
  ScrollToOrigin();
  StoreFrameLayout();
}

void TStdForm::CascadeWindows() {
  ScrollToOrigin();
  const int screenWidth = PageLayout::ScreenSize().width();
  const int step = screenWidth / 16;
  for (int i = 0; i < 3; ++i) {
    // On a screen 1920 wide the step is 120, which puts the frames at 0, 120 and 240 both across
    // and down. With B hidden, C moves back to 120.
    int at = (i * screenWidth) / 16;
    if (i >= 1 && frames_[i - 1]->isHidden()) at -= step;
    if (i >= 2 && frames_[i - 2]->isHidden()) at -= step;
    frames_[i]->move(at, at);
    // Raised in channel order, so each later frame overlaps the one before it.
    frames_[i]->raise();
  }
  FitContent();
  StoreFrameLayout();
}

// Records hidden frames too, so that a channel shown later has a place of its own.
void TStdForm::StoreFrameLayout() {
  for (int channel = 0; channel < 3; ++channel) {
    method_.StdLayouts[channel].Left = frames_[channel]->x();
    method_.StdLayouts[channel].Top = frames_[channel]->y();
    method_.StdLayouts[channel].Flag = frames_[channel]->Mode;
  }
}

// ---- Printing -------------------------------------------------------------------

void TStdForm::PrintDialogShow(QString& title, QWidget*& frame, int frameTop, int& frameHeight, int dlgWidth) {
  // Drops a frame left from an earlier dialog, so at most one exists at a time.
  delete PrintFrame;
  PrintFrame = new TStdPrintFrameForm(method_, nullptr);
  PlaceOptionsPanel(PrintFrame->GroupBox, frameTop, dlgWidth, frameHeight);
  // Copied because DrawCurvePage needs the captions after PrintDialogClose has deleted the frame.
  for (int channel = 0; channel < 3; ++channel) ChannelCaptions[channel] = PrintFrame->Box(channel)->text();
  frame = PrintFrame;
  title = QLatin1String(_PrintDlgTitle);
}

// The ticks must be read before the frame is deleted. DrawCurvePage later selects its channels by
// these flags. Without an open options frame the call does nothing, which leaves the stored flags
// alone.
void TStdForm::PrintDialogClose() {
  if (!PrintFrame) return;
  for (int channel = 0; channel < 3; ++channel)
    method_.PrintParams.StdItem[channel] = PrintFrame->IsItemChecked(channel) ? 1 : 0;
  delete PrintFrame;
  PrintFrame = nullptr;
}

void TStdForm::PrintCurves() {
  // The printer is looked for only once the permission check has passed.
  if (!CheckPermission(session_, kRightPrint) || !CheckPrinter()) return;
  PagePrintJob job;
  job.busyText = QLatin1String(_msgPrinting);
  job.documentName = QLatin1String(_PrintStdTitle);
  job.logText = QLatin1String(_PrintDocumentStr);
  job.showOptions = [this](QString& title, QWidget*& frame, int top, int& height, int width) {
    PrintDialogShow(title, frame, top, height, width);
  };
  job.closeOptions = [this] { PrintDialogClose(); };
  // Drawing uses the print options and captions as they stand when the job calls it, not as they
  // were when the job was set up.
  job.draw = [this](QPainter& canvas, const QRect& page) { DrawCurvePage(canvas, page, 0, false); };
  RunPagePrint(this, panels_, job);
}

void TStdForm::PreviewCurves() {
  bool printRequested = false;
  // Channels the configuration does not use are not printed.
  const int config = method_.ChannelParams.ChannelConfig;
  // The flags are cleared in the method itself, so they stay cleared after the preview is closed.
  if (config >= 0 && config <= 6)
    for (int channel = 0; channel < 3; ++channel)
      if (!kShownByConfig[config][channel]) method_.PrintParams.StdItem[channel] = 0;
  {
    // The enclosing block destroys the preview window before the log entry and before a requested
    // print begins.
    TPreviewBox preview(method_, this);
    preview.SetPageSource(2, [this](QPainter& canvas, QWidget*, int width, int height, int, int, int) {
      return DrawCurvePage(canvas, QRect(0, 0, width, height), 0, false);
    });
    printRequested = preview.ShowPreview(2) == 1;
  }
  AddOperationLog(QLatin1String(_PrintPreviewStr));
  if (printRequested) PrintCurves();
}

// Divides the page into margins, three equal slots and a footer. On a page of 2000 by 3000 with no
// printer offset the margins are 200 each, so the body runs from 200 to 1800 across and from 200
// to 2800 down. The slots are filled from the top in channel order. The painter's state is saved
// first and restored at the end.
int TStdForm::DrawCurvePage(QPainter& canvas, const QRect& page, int, bool countOnly) {
  const QPoint offset = PrinterPhysicalOffset();
  const int pageWidth = page.width();
  const int pageHeight = page.height();
  canvas.save();
  SetPrintFont(canvas, 10);
  const int L = page.left() + offset.x() + pageWidth / 10;
  const int T = page.top() + offset.y() + pageHeight / 15;
  const int h = canvas.fontMetrics().height();
  // The body (right and bottom one past the last pixel).
  const int bodyRight = page.left() + pageWidth - pageWidth / 10;
  const int bodyBottom = page.top() + pageHeight - pageHeight / 15;
  // Each slot keeps two text lines free below its plot, hence 6 * h. For a body 2600 high and h =
  // 40 this gives s = 2360 / 3 = 786 and a slot pitch of 866, so three slots take 2598.
  const int s = (bodyBottom - T - 6 * h) / 3;
  const int slotWidth = bodyRight - L;

  // Title.
  SetPrintFont(canvas, 15);
  {
    const QFontMetrics big = canvas.fontMetrics();
    const QString title = QLatin1String(_PrintStdTitle);
    // The title stands two of its own line heights above the body, inside the top margin.
    const int top = T - 2 * big.height();
    TextOutAt(canvas, L + (slotWidth - big.horizontalAdvance(title)) / 2, top, title);
  }

  int slot = 0;
  for (int channel = 0; channel < 3; ++channel) {
    if (!method_.PrintParams.StdItem[channel] || slot >= 3) continue;
    TStdFrameForm* frame = frames_[channel];
    // Placed by the count of printed channels and not by the channel number, so an unselected
    // channel leaves no gap.
    const int slotTop = T + slot * (2 * h + s);
    ++slot;
    SetPrintFont(canvas, 10);
    const QFontMetrics metrics = canvas.fontMetrics();

    // The plot in the left two thirds.
    const TRect plotArea(L, slotTop, bodyRight - slotWidth / 3, slotTop + s);
    // The screen border is taken off for the print only; the old style must be put back after
    // PrintTo or the frame on screen would lose it.
    const TFormBorderStyle border = frame->Plot->BorderStyle();
    frame->Plot->SetBorderStyle(bsNone);
    frame->Plot->PrintTo(canvas, plotArea);
    frame->Plot->SetBorderStyle(border);

    canvas.setBrush(Qt::white);
    canvas.setPen(Qt::black);
    // Indented by twice the width of the left axis's label format, to keep the text off the axis
    // labels.
    const int x0 = plotArea.Left + 2 * metrics.horizontalAdvance(frame->Plot->LeftAxis()->LabelFormat());
    TextOutAt(canvas, x0, slotTop + h, ChannelCaptions[channel]);
    TextOutAt(canvas, x0, plotArea.Top + 2 * metrics.height(),
              FormatFloat(CorrelationFormat, method_.CurveCorrelation[channel]));
    // Written from the plot's lower edge down, in the two lines that the slot height left free.
    TextOutAt(canvas, plotArea.Left, plotArea.Bottom, QLatin1String(_rpEquation) + CurveEquationText(method_, channel));

    // The standards table in the right third.
    const int tableLeft = L + 2 * (slotWidth / 3);
    const int tableWidth = bodyRight - tableLeft;
    QTreeWidget* list = frame->ListView;
    // At least 1, because the column width below is a division by n.
    const int n = std::max(1, list->columnCount());
    int y = slotTop;
    for (int c = 0; c < n; ++c) TextOutAt(canvas, tableLeft + (tableWidth / n) * c, y, list->headerItem()->text(c));
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      y += h;
      const QTreeWidgetItem* row = list->topLevelItem(r);
      // Table rows and delete-list entries share one index. A missing entry counts as included.
      const SAMPLE_DOFIT* flag = measurement_.StdDeleteList.GetItems(r);
      const bool excluded = flag && flag->Value == 1;
      TextOutAt(canvas, tableLeft, y, row->text(0));
      // An excluded standard keeps its number on paper, but its signal and concentration are left
      // out, as in the list on screen.
      if (excluded) continue;
      for (int c = 1; c < n; ++c) TextOutAt(canvas, tableLeft + (tableWidth / n) * c, y, row->text(c));
    }
  }

  // Footer.
  SetPrintFont(canvas, 10);
  {
    const QString footer = QString::asprintf(_PrintPageNoFmt, 1);
    const QFontMetrics metrics = canvas.fontMetrics();
    TextOutAt(canvas, L + (slotWidth - metrics.horizontalAdvance(footer)) / 2, bodyBottom + h / 2, footer);
  }
  canvas.restore();
  // The page is drawn in either case; `countOnly` changes only the returned value.
  return countOnly ? slot : 0;
}

// ---- IStdPage -------------------------------------------------------------------

void TStdForm::ClearCurves() {
  for (TStdFrameForm* frame : frames_) frame->ClearCurve();
}

void TStdForm::SetEquationIndex(int channel, int index) {
  // A changed index also fires the frame's EquationListChange. That returns early when the index
  // equals the stored curve type; otherwise, with a measured standard present, it stores the type
  // and fits again.
  if (TStdFrameForm* frame = Frame(channel)) frame->EquationList->setCurrentIndex(index);
}

void TStdForm::SetBottomAxisRange(int channel, double minimum, double maximum) {
  if (TStdFrameForm* frame = Frame(channel)) frame->Plot->BottomAxis()->SetMinMax(minimum, maximum);
}

void TStdForm::SetLeftAxisRange(int channel, double minimum, double maximum) {
  if (TStdFrameForm* frame = Frame(channel)) frame->Plot->LeftAxis()->SetMinMax(minimum, maximum);
}

double TStdForm::LeftAxisMinimum(int channel) const {
  TStdFrameForm* frame = Frame(channel);
  // 0.0 also stands for a channel outside 0..2, so it does not prove that the axis starts at zero.
  return frame ? frame->Plot->LeftAxis()->Minimum() : 0.0;
}

double TStdForm::LeftAxisMaximum(int channel) const {
  TStdFrameForm* frame = Frame(channel);
  return frame ? frame->Plot->LeftAxis()->Maximum() : 0.0;
}

void TStdForm::AddStandardPoint(int channel, int index, double signal, double concentration) {
  // The argument order turns round here: this interface takes the signal first, the frame takes
  // the concentration first because it is the x value.
  if (TStdFrameForm* frame = Frame(channel)) frame->AddStandardPoint(index, concentration, signal);
}

void TStdForm::AddCurvePoint(int channel, double concentration, double signal) {
  if (TStdFrameForm* frame = Frame(channel)) frame->CurveSeries->AddXY(concentration, signal);
}

void TStdForm::SetCorrelationText(int channel, const QString& text) {
  if (TStdFrameForm* frame = Frame(channel)) frame->R2Label->setText(text);
}

void TStdForm::SetEquationText(int channel, const QString& text) {
  if (TStdFrameForm* frame = Frame(channel)) frame->EquationLabel->setText(text);
}
