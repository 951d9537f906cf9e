#pragma once
// The program's one printer: the printer setup of the main window chooses
// it, and every print of the program goes to it.  GUI thread.
//
// Test hook: with QELTO_PRINT_PDF=<file> set, the program's printer is a PDF
// printer writing that file, and CheckPrinter counts it as installed.
#include <QString>

class QPrinter;
class QPoint;

QPrinter& ApplicationPrinter();

// Makes a new program printer with the settings of the current one.  The PDF
// writer keeps a failed write for the rest of its life and would write
// nothing into every later file; a print that failed renews the printer.
// The old printer stays valid (a reference to it may still be held).
void RenewApplicationPrinter();

// The PDF file of the test hook; empty when the hook is not set.
QString PdfHookFile();

// True when the system knows at least one printer (or the PDF hook is set);
// otherwise shows message 32 and returns false.
bool CheckPrinter();

// Reports a print that did not reach the printer (it could not start, or
// ended in an error): an error box naming the printer, or the file and
// `reason`, and a run-log line.  Nothing counts as printed then.
void ReportPrintFailure(const QPrinter& printer, const QString& reason = QString());

// The printer's unprintable margin at the top left: the paint rectangle less
// the paper rectangle, in the printer's device pixels.  0 for a PDF printer
// or when no printer is installed.
QPoint PrinterPhysicalOffset();
