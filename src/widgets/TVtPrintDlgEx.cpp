/*
 * Lets the user pick printer, paper and orientation, and writes the choice to the shared
 * application printer only on OK. The constructor builds the controls at fixed places and loads
 * them from that printer; Execute then lets DoShow fit in the caller's frame, runs the dialog,
 * calls OnClose and applies the choice. The OK button's geometry is what ties the caller's frame
 * to the layout, so moving or resizing the buttons changes where the frame's content starts.
 */
#include "widgets/TVtPrintDlgEx.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/ApplicationPrinter.h"
#include "widgets/ModalDialogs.h"
#include "widgets/Faces.h"

namespace {

constexpr char kPrintSetupCaption[] = "Print Setup";
constexpr int kClientWidth = 425;
constexpr int kButtonTop = 190;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// The paper list offers these sizes in this order. Each id is stored as item data, which is how
// the program's size is found again and written back.
const QPageSize::PageSizeId kPaperSizes[] = {QPageSize::A3,     QPageSize::A4,    QPageSize::A5,
                                             QPageSize::B5,     QPageSize::Letter, QPageSize::Legal};

}  // namespace

QString TVtPrintDlgEx::PdfPrinterName() { return QStringLiteral("PDF file"); }

TVtPrintDlgEx::TVtPrintDlgEx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TVtPrintDlgEx"));
  setFont(DialogFace(11));
  setWindowTitle(QLatin1String(kPrintSetupCaption));

  auto* printerGroup = new QGroupBox(QStringLiteral("Printer"), this);
  printerGroup->setGeometry(8, 8, kClientWidth - 16, 64);
  auto* nameLabel = new QLabel(QStringLiteral("Name:"), printerGroup);
  nameLabel->setGeometry(12, 28, 50, 20);
  PrinterBox = new QComboBox(printerGroup);
  PrinterBox->setObjectName(QStringLiteral("PrinterBox"));
  PrinterBox->setGeometry(66, 26, kClientWidth - 16 - 78, 24);

  auto* paperGroup = new QGroupBox(QStringLiteral("Paper"), this);
  paperGroup->setGeometry(8, 80, 245, 100);
  auto* sizeLabel = new QLabel(QStringLiteral("Size:"), paperGroup);
  sizeLabel->setGeometry(12, 32, 50, 20);
  PaperBox = new QComboBox(paperGroup);
  PaperBox->setObjectName(QStringLiteral("PaperBox"));
  PaperBox->setGeometry(66, 30, 165, 24);
  for (QPageSize::PageSizeId id : kPaperSizes) PaperBox->addItem(QPageSize::name(id), int(id));

  auto* orientationGroup = new QGroupBox(QStringLiteral("Orientation"), this);
  orientationGroup->setGeometry(261, 80, kClientWidth - 261 - 8, 100);
  PortraitBtn = new QRadioButton(QStringLiteral("Portrait"), orientationGroup);
  PortraitBtn->setObjectName(QStringLiteral("PortraitBtn"));
  PortraitBtn->setGeometry(14, 30, 130, 22);
  LandscapeBtn = new QRadioButton(QStringLiteral("Landscape"), orientationGroup);
  LandscapeBtn->setObjectName(QStringLiteral("LandscapeBtn"));
  LandscapeBtn->setGeometry(14, 60, 130, 22);

  // OK and Cancel in one row at fixed places: the options form of a caller
  // moves them down.
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  // OK lands at 425 - 150 - 16 = 259 and Cancel at 425 - 75 - 8 = 342, 8 pixels apart. Both need
  // the same top and size, because DoShow recognises the button row by them.
  OKBtn->setGeometry(kClientWidth - 2 * kButtonWidth - 16, kButtonTop, kButtonWidth, kButtonHeight);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(kClientWidth - kButtonWidth - 8, kButtonTop, kButtonWidth, kButtonHeight);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  resize(kClientWidth, kButtonTop + kButtonHeight + 10);
  // Comes last because it fills and selects in the controls made above.
  TakeProgramPrinter();
}

void TVtPrintDlgEx::TakeProgramPrinter() {
  QPrinter& printer = ApplicationPrinter();
  // The PDF entry is offered when the hook names a file or the printer already writes PDF;
  // otherwise the list holds installed printers only.
  const bool pdf = !PdfHookFile().isEmpty() || printer.outputFormat() == QPrinter::PdfFormat;
  if (pdf) PrinterBox->addItem(PdfPrinterName());
  PrinterBox->addItems(QPrinterInfo::availablePrinterNames());
  int current = -1;
  if (printer.outputFormat() == QPrinter::PdfFormat)
    current = PrinterBox->findText(PdfPrinterName());
  else
    current = PrinterBox->findText(printer.printerName());
  if (current < 0) current = PrinterBox->findText(QPrinterInfo::defaultPrinterName());
  // With no printers at all the box stays without a selection, and ApplyToProgramPrinter sees an
  // empty name.
  PrinterBox->setCurrentIndex(current >= 0 ? current : 0);

  const int paper = PaperBox->findData(int(printer.pageLayout().pageSize().id()));
  // A page size outside kPaperSizes shows as A4, so OK then sets the program's printer to A4.
  PaperBox->setCurrentIndex(paper >= 0 ? paper : PaperBox->findData(int(QPageSize::A4)));
  (printer.pageLayout().orientation() == QPageLayout::Landscape ? LandscapeBtn : PortraitBtn)->setChecked(true);
}

void TVtPrintDlgEx::ApplyToProgramPrinter() const {
  QPrinter& printer = ApplicationPrinter();
  const QString name = PrinterBox->currentText();
  // Without a printer, paper and orientation are left unchanged too.
  if (name.isEmpty()) return;
  if (name == PdfPrinterName()) {
    // A printer already in PDF format keeps its output file; the hook's file is set only when
    // switching over from a native printer.
    if (printer.outputFormat() != QPrinter::PdfFormat) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(PdfHookFile());
    }
  } else {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
  }
  // Set after the printer has been switched, so that they apply to the one just chosen.
  printer.setPageSize(QPageSize(QPageSize::PageSizeId(PaperBox->currentData().toInt())));
  printer.setPageOrientation(LandscapeBtn->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TVtPrintDlgEx::DoShow() {
  if (!OnDlgShow) return;
  const QRect ok = OKBtn->geometry();
  const int frameTop = ok.top();
  QString title = windowTitle().left(254);
  QWidget* frame = nullptr;
  int frameHeight = 0;
  OnDlgShow(this, this, title, frame, frameTop, frameHeight, width());

  if (frame) {
    // The QPointer clears itself when the caller frees the frame, so a later resizeEvent does not
    // touch a deleted widget.
    frame_ = frame;
    frame->setParent(this);
    frame->lower();
    frame->show();
  }
  if (frameHeight > 0) {
    // With the OK button at 190 and a frame height of 120 the row moves to 320, and the dialog
    // grows from 225 to 355, keeping 10 pixels below the buttons.
    const int newTop = frameTop + frameHeight + 10;
    for (QObject* child : children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // The frame is already a child by now and must not be taken for a button; child windows are
      // left alone as well.
      if (!widget || widget == frame || widget->isWindow()) continue;
      if (widget->y() == ok.top() && widget->size() == ok.size()) widget->move(widget->x(), newTop);
    }
    resize(width(), height() + frameHeight + 10);
  }
  // Needed besides resizeEvent: the dialog may not have grown, and Qt holds back the resize event
  // of a hidden widget until it is shown.
  if (frame) frame->setGeometry(rect());
  setWindowTitle(title);
}

void TVtPrintDlgEx::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The options form fills the client area.
  if (frame_) frame_->setGeometry(rect());
}

bool TVtPrintDlgEx::Execute() {
  DoShow();
  const bool confirmed = ShowModal(*this) == QDialog::Accepted;
  // Runs on OK and Cancel alike, and before the printer is changed.
  if (OnClose) OnClose();
  if (confirmed) ApplyToProgramPrinter();
  return confirmed;
}
