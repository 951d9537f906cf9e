#pragma once
// The program's one printer: the printer setup of the main window chooses
// it, and every print of the program goes to it.  GUI thread.
//
// Test hook: with QELTO_PRINT_PDF=<file> set, the program's printer is a PDF
// printer writing that file, and CheckPrinter counts it as installed.
class QPrinter;
class QPoint;
class QString;

QPrinter& ApplicationPrinter();

// The PDF file of the test hook; empty when the hook is not set.
QString PdfHookFile();

// True when the system knows at least one printer (or the PDF hook is set);
// otherwise shows message 32 and returns false.
bool CheckPrinter();

// Reports a print that did not reach the printer (it could not start, or
// ended in an error): an error box naming the printer or file, and the run
// log.  Nothing counts as printed then.
void ReportPrintFailure(const QPrinter& printer);

// The printer's unprintable margin at the top left: the paint rectangle less
// the paper rectangle, in the printer's device pixels.  0 for a PDF printer
// or when no printer is installed.
QPoint PrinterPhysicalOffset();
