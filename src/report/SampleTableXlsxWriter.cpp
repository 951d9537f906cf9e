/*
 * Collects cells with their sheet positions and passes them to the workbook writer at Save;
 * lastRow_ and captionRow_ carry the position from one block to the next.
 */
#include "report/SampleTableXlsxWriter.h"

bool SampleTableXlsxWriter::Begin(int, int) {
  cells_.clear();
  lastRow_ = 1;
  captionRow_ = 1;
  return true;
}

void SampleTableXlsxWriter::Title(const QString& title) { cells_.append({1, 1, title, false, false, false}); }

void SampleTableXlsxWriter::Caption(int, const QString& caption) {
  // The title is in row 1, so the first caption lands in row 3; a block ending in row 6 puts the
  // next in row 8.
  captionRow_ = lastRow_ + 2;
  lastRow_ = captionRow_;
  cells_.append({captionRow_, 1, caption, false, true});
}

void SampleTableXlsxWriter::Row(int row, const QStringList& cells) {
  // Counted from the caption: with it in row 3, titles take row 4 and data row 1 takes row 5.
  lastRow_ = captionRow_ + 1 + row;
  // Column A names the sample: it stays a text.
  for (int c = 0; c < cells.size(); ++c) cells_.append({lastRow_, c + 1, cells[c], row == 0, false, true, row > 0 && c > 0});
}

void SampleTableXlsxWriter::Closing(const QString& line) {
  cells_.append({lastRow_ + 2, 1, line, false, false, false});
}

bool SampleTableXlsxWriter::Save(const QString& path, QString* error) {
  return XlsxExportWriter::WriteWorkbook(cells_, path, error);
}
