#pragma once
// The spreadsheet writer of the sample-table export (.xlsx, one sheet):
// the title in A1; every block two rows below the row last used (one empty
// row), its caption in column A in bold, its title row (filled with the
// button-face grey) and its data rows below from column A; after the last
// block one empty row and the closing line in column A.  Every cell is a
// string.  The workbook is written at Save through a temporary file.
#include <QList>

#include "report/SampleTableExport.h"
#include "report/XlsxExportWriter.h"

class SampleTableXlsxWriter : public ISampleTableExportWriter {
 public:
  ExportFormat Format() const override { return ExportFormat::Excel; }
  bool Begin(int rows, int columns) override;
  void Title(const QString& title) override;
  void Caption(int kind, const QString& caption) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

 private:
  QList<XlsxExportWriter::Cell> cells_;
  int lastRow_ = 1;     // the sheet row last used
  int captionRow_ = 1;  // the sheet row of the open block's caption
};
