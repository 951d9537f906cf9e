/*
 * Shows the pages of a print command on a scaled sheet in a modal window. ShowPreview reads the
 * printer's paper and resolution, fits the sheet to the scroll box and starts the dialog; from
 * then on each paint of the page surface ends in Palette1Paint, which fetches the routine of the
 * current kind. The page buttons and the zoom only change the page number or the sheet's size and
 * request a repaint. Page sources must be registered before ShowPreview, since the page count is
 * taken at the first paint.
 */
#include "stationwidgets/TPreviewBox.h"

#include <QEvent>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Method.h"
#include "foundation/MessageTable.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

// The zoom cursors' pictures live in this library's resources.
static void InitPreviewImages() { Q_INIT_RESOURCE(PreviewImages); }

namespace {

constexpr char _FaileDefaultPrintStr[] = "The default printer failed to get!";

// Passes painting and mouse presses on to the window, which holds all the state. The box pointer
// is not owned; the surfaces are children inside that window and go with it.
class PreviewSurface : public QWidget {
 public:
  PreviewSurface(TPreviewBox* box, QWidget* parent, bool paintsPage)
      : QWidget(parent), box_(box), paintsPage_(paintsPage) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    // The 1 x 1 box shares the handlers of the sheet; its own canvas is too
    // small to show anything, so only the sheet paints the page.
    if (!paintsPage_) return;
    QPainter canvas(this);
    box_->Palette1Paint(canvas);
  }
  void mousePressEvent(QMouseEvent*) override { box_->Palette1MouseDown(); }

 private:
  TPreviewBox* box_;
  bool paintsPage_;
};

QToolButton* PreviewToolButton(const char* name, const QString& hint, QToolBar* bar) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(hint);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  bar->addWidget(button);
  return button;
}

// The resources are registered before the lookup, as those of a static library are not registered
// by themselves. A picture that cannot be loaded gives a cross cursor instead. The hot spot is at
// (6, 6).
QCursor ZoomCursor(const char* resource) {
  InitPreviewImages();
  const QPixmap picture{QString::fromLatin1(resource)};
  if (picture.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(picture, 6, 6);
}

}  // namespace

// The fills rely on their order: each covers part of the one before, so the shadow remains only
// along the right and bottom. A QRect made of two points includes both, so for a width of 200 the
// white runs from x 1 to 194, which is 194 or width - 6 pixels; Palette1Paint sizes its page image
// by the same rule.
void DrawPreviewSheet(QPainter& canvas, int width, int height, const QColor& background) {
  canvas.save();
  canvas.fillRect(QRect(0, 0, width, height), background);
  canvas.fillRect(QRect(QPoint(4, 4), QPoint(width - 1, height - 1)), Qt::black);
  canvas.setPen(QPen(Qt::black, 2));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(QRect(QPoint(0, 0), QPoint(width - 5, height - 5)));
  canvas.fillRect(QRect(QPoint(1, 1), QPoint(width - 6, height - 6)), Qt::white);
  canvas.restore();
}

TPreviewBox::TPreviewBox(Method& method, QWidget* owner) : QDialog(owner), method_(method) {
  setObjectName(QStringLiteral("TPreviewBox"));
  setWindowTitle(QStringLiteral("Preview"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(320, 240);
  setBackgroundRole(QPalette::Dark);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(18, 18));
  PrintBtn = PreviewToolButton("PrintBtn", QStringLiteral("Print"), bar);
  bar->addSeparator();
  BackPageBtn = PreviewToolButton("BackPageBtn", QStringLiteral("Previous"), bar);
  NextPageBtn = PreviewToolButton("NextPageBtn", QStringLiteral("Next"), bar);
  bar->addSeparator();
  CloseBtn = PreviewToolButton("CloseBtn", QStringLiteral("Close"), bar);
  connect(PrintBtn, &QToolButton::clicked, this, &TPreviewBox::PrintBtnClick);
  connect(BackPageBtn, &QToolButton::clicked, this, &TPreviewBox::BackPageBtnClick);
  connect(NextPageBtn, &QToolButton::clicked, this, &TPreviewBox::NextPageBtnClick);
  connect(CloseBtn, &QToolButton::clicked, this, &TPreviewBox::CloseBtnClick);
  layout->addWidget(bar);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  ScrollBox->setBackgroundRole(QPalette::Dark);
  // PlacePage sizes the scrolled widget itself, so the scroll area must not stretch it.
  ScrollBox->setWidgetResizable(false);
  auto* area = new QWidget();
  area->setObjectName(QStringLiteral("ScrollArea"));
  area->setBackgroundRole(QPalette::Dark);
  area->setAutoFillBackground(true);
  Palette = new PreviewSurface(this, area, true);
  Palette->setObjectName(QStringLiteral("Palette"));
  Palette1 = new PreviewSurface(this, area, false);
  Palette1->setObjectName(QStringLiteral("Palette1"));
  Palette1->setGeometry(0, 0, 1, 1);
  ScrollBox->setWidget(area);
  // The sheet follows the scroll box through this filter; eventFilter ignores resizes until
  // ShowPreview has set a page size.
  ScrollBox->installEventFilter(this);
  layout->addWidget(ScrollBox, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  layout->addWidget(StatusBar);

  zoomInCursor_ = ZoomCursor(":/widgets/zoom_in.xpm");
  zoomOutCursor_ = ZoomCursor(":/widgets/zoom_out.xpm");
  Palette->setCursor(zoomInCursor_);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TPreviewBox::SetPageSource(int kind, PreviewDrawRoutine draw) {
  // One routine given for kind 3 serves both report layouts. Kinds outside 0 to 3 are dropped
  // silently.
  if (kind == 3) {
    SetReportSources(draw, draw);
    return;
  }
  if (kind >= 0 && kind < 3) sources_[kind] = std::move(draw);
}

void TPreviewBox::SetReportSources(PreviewDrawRoutine byChannels, PreviewDrawRoutine bySingleChannel) {
  reportByChannels_ = std::move(byChannels);
  reportBySingleChannel_ = std::move(bySingleChannel);
}

// Looks the routine up anew on each call and returns a copy. An unknown kind or an unregistered
// source gives an empty function, which callers must test before calling.
PreviewDrawRoutine TPreviewBox::RoutineOfKind() const {
  if (kind_ == 3) return method_.PrintParams.Sel_Print ? reportBySingleChannel_ : reportByChannels_;
  if (kind_ >= 0 && kind_ < 3) return sources_[kind_];
  return {};
}

int TPreviewBox::ShowPreview(int kind) {
  QPrinter& printer = ApplicationPrinter();
  // PDF output needs no installed printer. Otherwise, without one, the paper stays an empty
  // rectangle and the preview ends before any of its state changes.
  const bool installed =
      printer.outputFormat() == QPrinter::PdfFormat || !QPrinterInfo::availablePrinterNames().isEmpty();
  const int resolution = std::max(printer.resolution(), 1);
  const QRect paper = installed ? printer.pageLayout().fullRectPixels(resolution) : QRect();
  if (paper.width() <= 0 || paper.height() <= 0) {
    ShowError(QLatin1String(_FaileDefaultPrintStr));
    return 0;
  }
  pageWidth_ = paper.width();
  pageHeight_ = paper.height();
  // The pages are drawn as the print draws them: on the printable part of
  // the paper, in the printer's units and at its resolution.  The window
  // only scales the sheet.
  const QRect printable = printer.pageLayout().paintRectPixels(resolution);
  // The printable part is kept relative to the paper's corner, because DrawPage shifts the canvas
  // by this offset.
  printed_ = QRect(printable.topLeft() - paper.topLeft(), QSize(printer.width(), printer.height()));
  resolution_ = resolution;

  // Fit the sheet to the scroll box as the window lays it out.
  if (!isVisible()) {
    // Before the window is shown its layout has not run, and the scroll box would not yet have the
    // size used for the fit below.
    if (QLayout* l = layout()) l->setGeometry(rect());
  }
  top_ = 4;
  // With a scroll box 1271 wide and 830 high and a paper of 5000 x 7000, the sheet becomes 800
  // high and 800 * 5000 / 7000 = 571 wide, and its left edge lies at (1271 - 571) / 2 = 350.
  height_ = ScrollBox->height() - 30;
  width_ = height_ * pageWidth_ / pageHeight_;
  // Centred, and never left of 4 (as the resize rule has it once shown).
  left_ = std::max((ScrollBox->width() - width_) / 2, 4);
  Palette->setCursor(zoomInCursor_);
  kind_ = kind;
  aspect_ = height_ > 0 ? float(width_) / float(height_) : 1.0f;
  page_ = 1;
  count_ = 1;
  // Makes the next paint count the pages again, since the kind or the printer may have changed
  // since the last preview.
  firstPaint_ = true;
  PlacePage();
  const int result = ShowModal(*this);
  return result == 1 ? 1 : 2;
}

// A very low scroll box can make the computed size negative, hence the clamp to 0. The area is at
// least as large as the viewport and otherwise leaves 4 pixels beyond the sheet: a 571 x 800 sheet
// at (350, 4) needs 925 x 808.
void TPreviewBox::PlacePage() {
  Palette->setGeometry(left_, top_, std::max(width_, 0), std::max(height_, 0));
  QWidget* area = ScrollBox->widget();
  const QSize viewport = ScrollBox->viewport()->size();
  area->resize(std::max(viewport.width(), left_ + width_ + 4), std::max(viewport.height(), top_ + height_ + 4));
}

bool TPreviewBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ScrollBox && event->type() == QEvent::Resize && pageHeight_ > 0) ScrollBoxResize();
  return QDialog::eventFilter(watched, event);
}

// Only the normal view is fitted to the new height. An enlarged sheet keeps its size and is just
// centred again.
void TPreviewBox::ScrollBoxResize() {
  if (!zoomed_) {
    height_ = ScrollBox->height() - 30;
    width_ = int(height_ * aspect_);
  }
  left_ = std::max((ScrollBox->width() - width_) / 2, 4);
  PlacePage();
}

void TPreviewBox::Palette1Paint(QPainter& canvas) {
  const int w = Palette->width();
  const int h = Palette->height();
  DrawPreviewSheet(canvas, w, h, ScrollBox->palette().color(QPalette::Dark));
  const PreviewDrawRoutine draw = RoutineOfKind();
  // Kind 2 draws straight on the sheet in window pixels; the other kinds go through an image that
  // has the printer's resolution.
  if (kind_ == 2) {
    if (draw) {
      canvas.save();
      draw(canvas, Palette, w, h, 1, 0, 0);
      canvas.restore();
    }
  } else if (kind_ >= 0 && kind_ <= 3) {
    // The paper fills the white inside the sheet's frame.
    const QSize paper(std::max(w - 6, 1), std::max(h - 6, 1));
    if (!draw) {
      firstPaint_ = false;
    } else {
      QImage image = SheetImage(paper);
      if (firstPaint_) {
        // Counted on an image of its own, so the sheet only ever shows the
        // page asked for.
        firstPaint_ = false;
        count_ = std::max(1, DrawPage(image, true));
        image.fill(Qt::white);
      }
      DrawPage(image, false);
      // Offset (1, 1) is the corner of the white area, so the image leaves frame and shadow
      // visible.
      canvas.drawImage(1, 1, image);
    }
  } else {
    return;  // an unknown source: a blank sheet and no counter
  }
  ShowPageStatus();
}

QImage TPreviewBox::SheetImage(QSize size) const {
  QImage image(size, QImage::Format_RGB32);
  // Inches to metres: 600 dots per inch give 600 / 0.0254, rounded to 23622. Fonts set in points
  // take their size from this, so text is laid out as on the printer.
  const int dotsPerMeter = qRound(resolution_ / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  return image;
}

int TPreviewBox::DrawPage(QPaintDevice& sheet, bool count) {
  const PreviewDrawRoutine draw = RoutineOfKind();
  if (!draw || kind_ < 0 || kind_ > 3 || kind_ == 2 || pageWidth_ <= 0 || pageHeight_ <= 0) return 0;
  QPainter painter(&sheet);
  // Scaling comes first, so the shift and the clip below are in printer units. An image 565 pixels
  // wide for a 5000 wide paper gives a factor of 0.113; a printable offset of 100 then lands about
  // 11 pixels in, and the clip starts at -100, the paper's own edge.
  painter.scale(double(sheet.width()) / pageWidth_, double(sheet.height()) / pageHeight_);
  // The printer's origin is the top left of the printable part; nothing
  // shows beyond the paper.
  painter.translate(printed_.topLeft());
  painter.setClipRect(QRect(-printed_.topLeft(), QSize(pageWidth_, pageHeight_)));
  return draw(painter, Palette, printed_.width(), printed_.height(), 1, page_, count ? 1 : 0);
}

// Scrolling back to the corner first makes both views start at the top left. ZoomOut follows as
// soon as one ZoomIn has happened, so there are just two sizes.
void TPreviewBox::Palette1MouseDown() {
  ScrollBox->horizontalScrollBar()->setValue(0);
  ScrollBox->verticalScrollBar()->setValue(0);
  if (zoomed_ && zoomLevel_ >= 1)
    ZoomOut();
  else
    ZoomIn();
  RepaintPage();
}

void TPreviewBox::ZoomIn() {
  ++zoomLevel_;
  // Must be set before ScrollBoxResize, which would otherwise fit the height again and undo the
  // enlargement. At level 1 the factor is 1.5: a sheet 800 high becomes 1200.
  zoomed_ = true;
  height_ = int(height_ * (zoomLevel_ + 0.5));
  width_ = int(height_ * aspect_);
  top_ = 4;
  ScrollBoxResize();
  if (zoomLevel_ == 1) Palette->setCursor(zoomOutCursor_);
}

void TPreviewBox::ZoomOut() {
  // With the flag cleared, ScrollBoxResize computes the normal height afresh from the scroll box
  // instead of dividing the enlarged one.
  zoomed_ = false;
  zoomLevel_ = 0;
  top_ = 4;
  ScrollBoxResize();
  Palette->setCursor(zoomInCursor_);
}

void TPreviewBox::RepaintPage() { Palette->update(); }

QString TPreviewBox::StatusText() const { return StatusBar->currentMessage(); }

void TPreviewBox::ShowPageStatus() {
  StatusBar->showMessage(QStringLiteral("Page %1 of %2").arg(page_).arg(count_));
}

void TPreviewBox::NextPageBtnClick() {
  // Stepping past the last page puts the number back and skips the repaint, as the sheet already
  // shows that page.
  ++page_;
  if (page_ > count_)
    page_ = count_;
  else
    RepaintPage();
  ShowPageStatus();
}

void TPreviewBox::BackPageBtnClick() {
  --page_;
  if (page_ < 1)
    page_ = 1;
  else
    RepaintPage();
  ShowPageStatus();
}

void TPreviewBox::PrintBtnClick() {
  // 1 is the one result ShowPreview passes on as a request to print; the printing itself is left
  // to its caller.
  done(1);
}

void TPreviewBox::CloseBtnClick() { done(2); }

// QDialog's own version would end with 0; this gives the same result as the Close button.
void TPreviewBox::reject() { done(2); }
