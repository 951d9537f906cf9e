#include "widgets/ApplicationPrinter.h"

#include <QPoint>
#include <QPrinter>
#include <QPrinterInfo>

#include "foundation/LogCategories.h"
#include "foundation/MessageTable.h"

namespace {

constexpr char _PrintFailedStr[] = "The printer \"%1\" could not print; nothing was printed.";

}  // namespace

QString PdfHookFile() { return qEnvironmentVariable("QELTO_PRINT_PDF"); }

QPrinter& ApplicationPrinter() {
  static QPrinter printer;
  static const bool hooked = [] {
    const QString pdf = PdfHookFile();
    if (pdf.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  }();
  (void)hooked;
  return printer;
}

bool CheckPrinter() {
  if (!PdfHookFile().isEmpty()) return true;
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) return true;
  ShowMessageByCode(32);
  return false;
}

void ReportPrintFailure(const QPrinter& printer) {
  const QString target =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
  qCWarning(lcShell).noquote() << "print failed:" << target;
  ShowError(QString::fromUtf8(_PrintFailedStr).arg(target));
}

QPoint PrinterPhysicalOffset() {
  QPrinter& printer = ApplicationPrinter();
  if (printer.outputFormat() == QPrinter::PdfFormat) return {0, 0};
  if (QPrinterInfo::availablePrinterNames().isEmpty()) return {0, 0};
  const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
  return paint.topLeft() - paper.topLeft();
}
