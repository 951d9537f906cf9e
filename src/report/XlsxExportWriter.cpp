#include "report/XlsxExportWriter.h"

#include <QFile>
#include <xlsxwriter.h>

#include "report/ExportTempFile.h"

namespace {
constexpr int kXlsxFirstTableRow = 3;
}  // namespace

bool XlsxExportWriter::Begin(int, int, int) {
  cells_.clear();
  lastRow_ = 1;
  return true;
}

void XlsxExportWriter::Title(const QString& title) { cells_.append({1, 1, title, false}); }

void XlsxExportWriter::Row(int row, const QStringList& cells) {
  lastRow_ = row + kXlsxFirstTableRow;
  for (int c = 0; c < cells.size(); ++c) cells_.append({lastRow_, c + 1, cells[c], row == 0});
}

void XlsxExportWriter::Closing(const QString& line) { cells_.append({lastRow_ + 2, 1, line, false}); }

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
