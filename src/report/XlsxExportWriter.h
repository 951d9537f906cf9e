#pragma once
// The spreadsheet writer of the result export (.xlsx, one sheet): the title
// in A1, row 2 empty, table row r in sheet row r + 3 from column A, the
// title row filled with the button-face grey RGB(240, 240, 240), one empty
// row and the closing line in column A.  A table cell below the title row
// that shows a plain number (outside the name column) is a number cell
// whose number format has the decimals the text shows, so the sheet can
// compute with it and shows it as the grid does; every other cell is a
// string.  Each column is as wide as its longest table text.  The cells
// are kept until Save, which writes the workbook to a temporary file beside
// the final name and renames it onto that name.
#include <QList>
#include <QString>

#include "report/ResultExport.h"

class XlsxExportWriter : public IResultExportWriter {
 public:
  static constexpr unsigned kTitleRowFill = 0xF0F0F0;  // RGB(240, 240, 240)

  ExportFormat Format() const override { return ExportFormat::Excel; }
  bool Begin(int rows, int columns, int channelConfiguration) override;
  void Title(const QString& title) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

  struct Cell {
    int row;     // sheet row, counted from 1
    int column;  // sheet column, counted from 1
    QString text;
    bool filled;        // the title-row grey
    bool bold = false;
    bool sizesColumn = true;  // false for the title and closing lines, which run across
    bool mayBeNumber = false;  // a table value (not a title, name or line)
  };
  // The value and number format of `text` when it is a plain decimal
  // number (an optional minus, digits, optional decimals, an optional
  // exponent) whose digits a number keeps (no leading zero before another
  // digit, at most 15 digits); false otherwise.
  static bool NumberCell(const QString& text, double* value, QByteArray* format);
  // One sheet of string cells written to a temporary file beside `path`
  // and renamed onto it; false with the reason in `error`.
  static bool WriteWorkbook(const QList<Cell>& cells, const QString& path, QString* error);
  // The width (in the sheet's character units) that shows `text` whole:
  // a wide (Chinese) character counts two, plus a margin.
  static double ColumnWidth(const QString& text);

 private:
  QList<Cell> cells_;
  int lastRow_ = 1;
};
