/*
 * Builds the sample-table document in memory with Qt's rich-text classes, always adding at its
 * end. Begin creates a new document and notes the table size, Caption inserts a heading and a full
 * empty table, and Row fills that table cell by cell. Row therefore depends on the latest Caption,
 * and Save on an earlier Begin.
 */
#include "report/SampleTableOdtWriter.h"

#include <QTextCursor>
#include <QTextTable>

#include "report/OdtExportWriter.h"

namespace {

constexpr qreal kSampleOdtTitlePoints = 16;

// With points 0 no size is set, so the text takes the document's own.
QTextCharFormat SampleOdtFormat(bool bold, qreal points = 0) {
  QTextCharFormat format;
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  if (points > 0) format.setFontPointSize(points);
  return format;
}

// A cursor in an empty paragraph at the end of the document.
QTextCursor SampleOdtEndParagraph(QTextDocument& document) {
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  // A paragraph that is already empty is used as it stands; otherwise a needless blank line would
  // appear.
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  return cursor;
}

}  // namespace

bool SampleTableOdtWriter::Begin(int rows, int columns) {
  document_ = std::make_unique<QTextDocument>();
  // The old table went with the old document, so the pointer must not outlive it.
  table_ = nullptr;
  rows_ = rows;
  columns_ = columns;
  return rows_ > 0 && columns_ > 0;
}

void SampleTableOdtWriter::Title(const QString& title) {
  QTextCursor cursor(document_.get());
  cursor.insertText(title, SampleOdtFormat(true, kSampleOdtTitlePoints));
}

void SampleTableOdtWriter::Caption(int kind, const QString& caption) {
  QTextCursor cursor = SampleOdtEndParagraph(*document_);
  if (kind != 0) cursor.insertBlock();
  cursor.setBlockCharFormat(SampleOdtFormat(true));
  cursor.insertText(caption, SampleOdtFormat(true));
  QTextTableFormat format;
  format.setBorder(1);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellPadding(2);
  format.setCellSpacing(0);
  // The document owns the table; the member only points at the one now being filled.
  table_ = cursor.insertTable(rows_, columns_, format);
}

void SampleTableOdtWriter::Row(int row, const QStringList& cells) {
  // Rows before the first Caption or outside the table are dropped.
  if (!table_ || row < 0 || row >= rows_) return;
  for (int c = 0; c < cells.size() && c < columns_; ++c)
    table_->cellAt(row, c).firstCursorPosition().insertText(cells[c], SampleOdtFormat(false));
}

void SampleTableOdtWriter::Closing(const QString& line) {
  QTextCursor cursor = SampleOdtEndParagraph(*document_);
  cursor.insertText(line, SampleOdtFormat(true));
}

bool SampleTableOdtWriter::Save(const QString& path, QString* error) {
  if (!document_) return false;
  return OdtExportWriter::WriteDocument(*document_, path, std::nullopt, error);
}
