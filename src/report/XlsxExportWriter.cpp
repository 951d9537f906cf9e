#include "report/XlsxExportWriter.h"

#include <QFile>
#include <QMap>
#include <algorithm>
#include <xlsxwriter.h>

#include "report/ExportTempFile.h"

namespace {
constexpr int kXlsxFirstTableRow = 3;
constexpr double kXlsxDefaultWidth = 8.43;  // the sheet's own column width
constexpr double kXlsxMaxWidth = 80;

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}
}  // namespace

double XlsxExportWriter::ColumnWidth(const QString& text) {
  double width = 0;
  for (const char32_t c : text.toUcs4()) width += IsWide(c) ? 2 : 1;
  return width + 2;
}

bool XlsxExportWriter::Begin(int, int, int) {
  cells_.clear();
  lastRow_ = 1;
  return true;
}

void XlsxExportWriter::Title(const QString& title) { cells_.append({1, 1, title, false, false, false}); }

void XlsxExportWriter::Row(int row, const QStringList& cells) {
  lastRow_ = row + kXlsxFirstTableRow;
  for (int c = 0; c < cells.size(); ++c) cells_.append({lastRow_, c + 1, cells[c], row == 0});
}

void XlsxExportWriter::Closing(const QString& line) { cells_.append({lastRow_ + 2, 1, line, false, false, false}); }

bool XlsxExportWriter::Save(const QString& path, QString* error) { return WriteWorkbook(cells_, path, error); }

bool XlsxExportWriter::WriteWorkbook(const QList<Cell>& cells, const QString& path, QString* error) {
  ExportTempFile temp(path);
  if (!temp.Create(error)) return false;
  temp.Device().close();

  lxw_workbook* workbook = workbook_new(QFile::encodeName(temp.Path()).constData());
  if (!workbook) {
    if (error) *error = QStringLiteral("the workbook cannot be created");
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* filled = workbook_add_format(workbook);
  format_set_pattern(filled, LXW_PATTERN_SOLID);
  format_set_bg_color(filled, kTitleRowFill);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  lxw_error result = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  // Columns as wide as their longest text, so that no name is cut.
  QMap<int, double> widths;
  for (const Cell& cell : cells)
    if (cell.sizesColumn) widths[cell.column] = std::max(widths.value(cell.column), ColumnWidth(cell.text));
  for (auto it = widths.cbegin(); result == LXW_NO_ERROR && it != widths.cend(); ++it) {
    if (it.value() <= kXlsxDefaultWidth) continue;
    const auto column = static_cast<lxw_col_t>(it.key() - 1);
    result = worksheet_set_column(sheet, column, column, std::min(it.value(), kXlsxMaxWidth), nullptr);
  }
  for (const Cell& cell : cells) {
    if (result != LXW_NO_ERROR) break;
    const QByteArray text = cell.text.toUtf8();
    result = worksheet_write_string(sheet, static_cast<lxw_row_t>(cell.row - 1), static_cast<lxw_col_t>(cell.column - 1),
                                    text.constData(), cell.filled ? filled : cell.bold ? bold : nullptr);
  }
  // Closing always frees the workbook; it writes the file only now.
  const lxw_error closed = workbook_close(workbook);
  if (result == LXW_NO_ERROR) result = closed;
  if (result != LXW_NO_ERROR) {
    if (error) *error = QString::fromUtf8(lxw_strerror(result));
    return false;
  }
  return temp.Commit(error);
}
