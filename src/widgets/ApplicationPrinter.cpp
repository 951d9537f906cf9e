/*
 * Holds the program's current printer, replaces it after a failed print and reports such failures.
 * The printer is made on first use, either as a normal one or as a PDF writer when the hook
 * variable is set. A renewal copies the settings to a new object and retires the old one, so code
 * that asks ApplicationPrinter() again gets the new printer while older references stay usable.
 */
#include "widgets/ApplicationPrinter.h"

#include <QDir>
#include <QPoint>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>
#include <vector>

#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"
#include "foundation/RunLog.h"

namespace {

constexpr char _PrintFailedStr[] = "The printer \"%1\" could not print; nothing was printed.";
constexpr char _PrintFileFailedStr[] = "The print to the file \"%1\" failed: %2. Nothing was printed.";

}  // namespace

QString PdfHookFile() { return qEnvironmentVariable("QELTO_PRINT_PDF"); }

namespace {

// Returns the owning pointer by reference, so that RenewApplicationPrinter can exchange the object
// in it.
std::unique_ptr<QPrinter>& CurrentPrinter() {
  static std::unique_ptr<QPrinter> printer;
  return printer;
}

// Printers renewed away stay until the end: a print that failed may still
// hold its reference.
std::vector<std::unique_ptr<QPrinter>>& RetiredPrinters() {
  static std::vector<std::unique_ptr<QPrinter>> retired;
  return retired;
}

}  // namespace

QPrinter& ApplicationPrinter() {
  std::unique_ptr<QPrinter>& printer = CurrentPrinter();
  if (!printer) {
    printer = std::make_unique<QPrinter>();
    // The hook is read here only when the printer is first made; setting the variable later does
    // not turn an existing printer into a PDF writer.
    const QString pdf = PdfHookFile();
    if (!pdf.isEmpty()) {
      // With the format set explicitly the file is written as PDF whatever its suffix.
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(pdf);
    }
  }
  return *printer;
}

void RenewApplicationPrinter() {
  QPrinter& old = ApplicationPrinter();
  auto fresh = std::make_unique<QPrinter>();
  if (old.outputFormat() == QPrinter::PdfFormat) {
    fresh->setOutputFormat(QPrinter::PdfFormat);
    fresh->setOutputFileName(old.outputFileName());
  } else {
    fresh->setPrinterName(old.printerName());
  }
  // Only the settings named in this function are carried over; another one that has to survive a
  // renewal must be copied here too.
  fresh->setPageLayout(old.pageLayout());
  fresh->setDocName(old.docName());
  fresh->setColorMode(old.colorMode());
  fresh->setCopyCount(old.copyCount());
  // The old printer has to be moved away first. Assigning the new one over it would destroy it and
  // leave references to it dangling.
  RetiredPrinters().push_back(std::move(CurrentPrinter()));
  CurrentPrinter() = std::move(fresh);
}

bool CheckPrinter() {
  if (!PdfHookFile().isEmpty()) return true;
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) return true;
  ShowMessageByCode(32);
  return false;
}

void ReportPrintFailure(const QPrinter& printer, const QString& reason) {
  const bool file = printer.outputFormat() == QPrinter::PdfFormat;
  // A PDF print is identified by its file, any other by the printer's name.
  const QString target = file ? printer.outputFileName() : printer.printerName();
  qCWarning(lcShell).noquote() << "print failed:" << target << reason;
  // The two-argument arg() replaces both places in one pass, so a file name that contains "%2" is
  // not taken for a place marker.
  RunLogText(QStringLiteral("Print failed: \"%1\"%2").arg(target, reason.isEmpty() ? QString() : ": " + reason));
  // Only the file message shows the reason; for a printer it goes to the logs alone.
  if (file)
    ShowError(QString::fromUtf8(_PrintFileFailedStr)
                  .arg(QDir::toNativeSeparators(target),
                       reason.isEmpty() ? QStringLiteral("the file could not be written") : reason));
  else
    ShowError(QString::fromUtf8(_PrintFailedStr).arg(target));
}

QPoint PrinterPhysicalOffset() {
  QPrinter& printer = ApplicationPrinter();
  if (printer.outputFormat() == QPrinter::PdfFormat) return {0, 0};
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return {0, 0};
  // Both rectangles are taken at the printer's resolution, so their corners can be subtracted: a
  // paint area starting at (100, 50) on paper starting at (0, 0) gives (100, 50).
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
  return paint.topLeft() - paper.topLeft();
}
