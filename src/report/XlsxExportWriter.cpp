/*
 * Gathers the title, table rows and closing line as cells with sheet positions counted from 1, and
 * builds the workbook only in Save. Begin empties the list, Row moves lastRow_ on, and Closing
 * places its line from lastRow_, so it has to come after the rows. WriteWorkbook turns the cells
 * into the export library's form, counted from 0, deciding there which are numbers and how wide
 * the columns get.
 */
#include "report/XlsxExportWriter.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

#include "report/ExportLibrary.h"
#include "report/ExportTempFile.h"

namespace {
constexpr int kXlsxFirstTableRow = 3;
constexpr double kXlsxDefaultWidth = 8.43;  // the sheet's own column width
constexpr double kXlsxMaxWidth = 80;
// The name column of the result table: a name of digits stays a name.
constexpr int kXlsxNameColumn = 1;
constexpr int kXlsxMaxDigits = 15;

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}
}  // namespace

double XlsxExportWriter::ColumnWidth(const QString& text) {
  double width = 0;
  // Counting code points instead of UTF-16 units keeps a character outside the basic plane from
  // counting twice.
  for (const char32_t c : text.toUcs4()) width += IsWide(c) ? 2 : 1;
  return width + 2;
}

bool XlsxExportWriter::Begin(int, int, int) {
  cells_.clear();
  // With no table rows, the closing line lands in sheet row 3.
  lastRow_ = 1;
  return true;
}

void XlsxExportWriter::Title(const QString& title) { cells_.append({1, 1, title, false, false, false}); }

void XlsxExportWriter::Row(int row, const QStringList& cells) {
  lastRow_ = row + kXlsxFirstTableRow;
  for (int c = 0; c < cells.size(); ++c)
    cells_.append({lastRow_, c + 1, cells[c], row == 0, false, true, row > 0 && c != kXlsxNameColumn});
}

bool XlsxExportWriter::NumberCell(const QString& text, double* value, QByteArray* format) {
  static const QRegularExpression plain(QStringLiteral("^-?(\\d+)(?:\\.(\\d+))?(?:[eE]([+-]?\\d+))?$"));
  const QRegularExpressionMatch match = plain.match(text);
  if (!match.hasMatch()) return false;
  const QString whole = match.captured(1);
  const QString decimals = match.captured(2);
  // 007 would lose its zeros as a number, so it stays text; 0 and 0.5 pass.
  if (whole.size() > 1 && whole.startsWith(u'0')) return false;
  if (whole.size() + decimals.size() > kXlsxMaxDigits) return false;
  bool ok = false;
  *value = text.toDouble(&ok);
  // A value beyond the range of a double, such as 1e999, matches the pattern but fails here and
  // stays text.
  if (!ok) return false;
  QByteArray shown = "0";
  // 12.50 gives the format 0.00, and 1.5e3 gives 0.0E+00.
  if (!decimals.isEmpty()) shown += '.' + QByteArray(decimals.size(), '0');
  if (match.hasCaptured(3)) shown += "E+00";
  *format = shown;
  return true;
}

void XlsxExportWriter::Closing(const QString& line) { cells_.append({lastRow_ + 2, 1, line, false, false, false}); }

bool XlsxExportWriter::Save(const QString& path, QString* error) { return WriteWorkbook(cells_, path, error); }

bool XlsxExportWriter::WriteWorkbook(const QList<Cell>& cells, const QString& path, QString* error) {
  ExportTempFile temp(path);
  if (!temp.Create(error)) return false;
  // Only the file's path is needed from here on: the library opens and writes it by name.
  temp.Device().close();

  QList<ExportXlsxCell> sheet;
  sheet.reserve(cells.size());
  for (const Cell& cell : cells) {
    ExportXlsxCell out;
    out.row = cell.row - 1;
    out.column = cell.column - 1;
    out.utf8 = cell.text.toUtf8();
    out.style = cell.filled ? kExportXlsxFilled : cell.bold ? kExportXlsxBold : kExportXlsxPlain;
    if (cell.mayBeNumber) out.isNumber = NumberCell(cell.text, &out.number, &out.numberFormat);
    sheet.append(out);
  }
  // Columns as wide as their longest text, so that no name is cut.
  QMap<int, double> widths;
  for (const Cell& cell : cells)
    if (cell.sizesColumn) widths[cell.column] = std::max(widths.value(cell.column), ColumnWidth(cell.text));
  QList<ExportXlsxColumn> columns;
  // Seven narrow characters need 7 + 2 = 9 and widen the column; six need 8 and leave the default.
  // Text beyond 80 is not given more room.
  for (auto it = widths.cbegin(); it != widths.cend(); ++it)
    if (it.value() > kXlsxDefaultWidth) columns.append({it.key() - 1, std::min(it.value(), kXlsxMaxWidth)});
  if (!ExportLibrary::WriteXlsx(temp.Path(), sheet, columns, kTitleRowFill, error)) return false;
  return temp.Commit(error);
}
