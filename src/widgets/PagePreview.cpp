/*
 * Shows pages drawn by a caller's routine on a sheet inside a scroll area. The sheet's paint event
 * calls PaintSheet, which has the routine count the pages once and then draw the current one; the
 * page buttons just change the number and ask for a repaint. Print sets PreviewPrintRequested and
 * accepts the dialog, and ShowPreview, which cleared the flag before the modal run, reads both
 * afterwards.
 */
#include "widgets/PagePreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"

namespace {

// Passes its paint events to the preview. It sits inside that dialog and is destroyed with it, so
// the plain pointer suffices.
class PreviewSheet : public QWidget {
 public:
  PreviewSheet(PagePreview* preview, QWidget* parent) : QWidget(parent), preview_(preview) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter canvas(this);
    preview_->PaintSheet(canvas);
  }

 private:
  PagePreview* preview_;
};

QPushButton* ToolButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so Enter could otherwise press one.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

void DrawPreviewSheet(QPainter& canvas, int width, int height, const QColor& background) {
  canvas.save();
  canvas.fillRect(QRect(0, 0, width, height), background);
  // A QRect made from two points includes both corners, hence the - 1 for the last column and row.
  canvas.fillRect(QRect(QPoint(4, 4), QPoint(width - 1, height - 1)), Qt::black);
  canvas.setPen(QPen(Qt::black, 2));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(QRect(QPoint(0, 0), QPoint(width - 5, height - 5)));
  canvas.fillRect(QRect(QPoint(1, 1), QPoint(width - 6, height - 6)), Qt::white);
  canvas.restore();
}

PagePreview::PagePreview(QWidget* owner, PageDrawRoutine draw) : QDialog(owner), draw_(std::move(draw)) {
  setObjectName(QStringLiteral("PagePreview"));
  setWindowTitle(QStringLiteral("Preview"));
  setMinimumSize(320, 240);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout();
  QPushButton* print = ToolButton("PrintBtn", QStringLiteral("Print"), this);
  QPushButton* back = ToolButton("BackPageBtn", QStringLiteral("Previous"), this);
  QPushButton* next = ToolButton("NextPageBtn", QStringLiteral("Next"), this);
  QPushButton* close = ToolButton("CloseBtn", QStringLiteral("Close"), this);
  for (QPushButton* b : {print, back, next, close}) bar->addWidget(b);
  bar->addStretch(1);
  layout->addLayout(bar);
  connect(print, &QPushButton::clicked, this, &PagePreview::PrintBtnClick);
  connect(back, &QPushButton::clicked, this, &PagePreview::PreviousPage);
  connect(next, &QPushButton::clicked, this, &PagePreview::NextPage);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollBox"));
  scroll->setBackgroundRole(QPalette::Dark);
  scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The sheet keeps the printer page's proportions.
  QPrinter& printer = ApplicationPrinter();
  const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
  const int sheetHeight = 760;
  // A page of 2100 by 2970 pixels gives 760 * 2100 / 2970 = 537 in whole numbers; 540 is used when
  // the page has no height.
  const int sheetWidth = page.height() > 0 ? sheetHeight * page.width() / page.height() : 540;
  sheet_ = new PreviewSheet(this, scroll);
  sheet_->setObjectName(QStringLiteral("Palette"));
  sheet_->setFixedSize(sheetWidth, sheetHeight);
  scroll->setWidget(sheet_);
  layout->addWidget(scroll, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusBar"));
  layout->addWidget(status_);
  resize(sheetWidth + 60, 860);
  ShowPageStatus();
}

bool PagePreview::ShowPreview() {
  PreviewPrintRequested = false;
  const int result = ShowModal(*this);
  return result == QDialog::Accepted && PreviewPrintRequested;
}

QString PagePreview::StatusText() const { return QStringLiteral("Page %1 of %2").arg(page_).arg(count_); }

void PagePreview::ShowPageStatus() { status_->setText(StatusText()); }

void PagePreview::NextPage() {
  // Steps first, then clamps: on page 3 of 3 the number goes to 4 and back to 3 without a repaint.
  // Until the first paint has counted the pages the count is 1, so this stays on page 1.
  ++page_;
  if (page_ > count_)
    page_ = count_;
  else
    sheet_->update();
  ShowPageStatus();
}

void PagePreview::PreviousPage() {
  --page_;
  if (page_ < 1)
    page_ = 1;
  else
    sheet_->update();
  ShowPageStatus();
}

void PagePreview::PrintBtnClick() {
  // Set before accept, because ShowPreview reads it once the modal run ends.
  PreviewPrintRequested = true;
  accept();
}

void PagePreview::PaintSheet(QPainter& canvas) {
  const int w = sheet_->width();
  const int h = sheet_->height();
  DrawPreviewSheet(canvas, w, h, palette().color(QPalette::Dark));
  if (!draw_) return;
  const QRect page(0, 0, w, h);
  if (!counted_) {
    // Marked before the routine runs, so a repaint that arrives meanwhile does not count again.
    counted_ = true;
    canvas.save();
    // A routine that returns 0 or less still leaves one page. The save and restore around it keep
    // its pen, font or transform out of the real drawing.
    count_ = std::max(1, draw_(canvas, page, page_, true));
    canvas.restore();
    // The counting pass drew over the sheet: start the page shown afresh.
    DrawPreviewSheet(canvas, w, h, palette().color(QPalette::Dark));
  }
  canvas.save();
  draw_(canvas, page, page_, false);
  canvas.restore();
  // The count may have changed in this paint, so the label is refreshed.
  ShowPageStatus();
}
