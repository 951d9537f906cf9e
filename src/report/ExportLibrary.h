#pragma once
// The file formats that need outside libraries (the .xlsx workbook and the
// .odt package's extra parts) are written by a small library staged beside
// the program, libQeltoExport.so, which is loaded on the first export: a
// start of the program that never exports maps neither library.
//
// The functions are looked up in the process first, then in the library
// file in the program's folder (or, where the program folder was moved,
// beside the executable).  When none has them the export fails with the
// reason.
#include <QByteArray>
#include <QList>
#include <QString>

// One cell of the sheet, counted from 0: a string, or a number shown with
// `numberFormat` (its text is then unused).
struct ExportXlsxCell {
  int row = 0;
  int column = 0;
  QByteArray utf8;
  int style = 0;  // kExportXlsxPlain, kExportXlsxFilled or kExportXlsxBold
  bool isNumber = false;
  double number = 0;
  QByteArray numberFormat;  // "0.0000", "0", "0.00E+00"
};
inline constexpr int kExportXlsxPlain = 0;
inline constexpr int kExportXlsxFilled = 1;
inline constexpr int kExportXlsxBold = 2;

// A column width other than the sheet's own, counted from 0.
struct ExportXlsxColumn {
  int column = 0;
  double width = 0;
};

// The entry points of libQeltoExport.so (C names, looked up by name).
extern "C" {
using ExportWriteXlsxFunction = bool (*)(const char* path, const QList<ExportXlsxCell>& cells,
                                          const QList<ExportXlsxColumn>& columns, unsigned fillRgb, QString* error);
using ExportAddOdtStylesFunction = bool (*)(const char* path, const QByteArray& styles, QString* error);
}
inline constexpr char kExportWriteXlsxName[] = "QeltoExportWriteXlsx";
inline constexpr char kExportAddOdtStylesName[] = "QeltoExportAddOdtStyles";
inline constexpr char kExportLibraryFile[] = "libQeltoExport.so";

namespace ExportLibrary {
// Writes a workbook of one sheet to `path` (the final name: the caller
// writes to a temporary file and renames it).
bool WriteXlsx(const QString& path, const QList<ExportXlsxCell>& cells, const QList<ExportXlsxColumn>& columns,
               unsigned fillRgb, QString* error);
// Adds `styles` as styles.xml, with its manifest entry, to the package at
// `path`.
bool AddOdtStyles(const QString& path, const QByteArray& styles, QString* error);
}  // namespace ExportLibrary
