/*
 * Collects the export as text lines in memory and turns them into bytes only in Save. A run is
 * Begin, the title, the rows, the closing line, then Save; Begin drops the lines of an earlier
 * run.
 */
#include "report/TextExportWriter.h"

#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"

namespace {
constexpr int kTextWideField = 8;
}  // namespace

QString TextExportWriter::RowLine(const QStringList& cells) {
  QString line;
  for (int c = 0; c < cells.size(); ++c) {
    if (c == 1) {
      line += u'\t';
    } else if (c >= 2 && c <= 4) {
      // The text measured is the cell just written: a 4-byte one is followed by two TABs, an
      // 8-byte one by one.
      const bool narrow = TextCodec::ToLocal8(cells[c - 1]).size() < kTextWideField;
      line += narrow ? QStringLiteral("\t\t") : QStringLiteral("\t");
    } else if (c > 4) {
      line += u'\t';
    }
    line += cells[c];
  }
  return line;
}

bool TextExportWriter::Begin(int, int, int) {
  lines_.clear();
  return true;
}

void TextExportWriter::Title(const QString& title) { lines_ << title << QString(); }

void TextExportWriter::Row(int, const QStringList& cells) { lines_ << RowLine(cells); }

void TextExportWriter::Closing(const QString& line) { lines_ << QString() << line; }

bool TextExportWriter::Save(const QString& path, QString* error) {
  QByteArray bytes;
  for (const QString& line : lines_) bytes += TextCodec::ToLocal8(line) + "\r\n";
  return SafeFile::Write(path, bytes, error);
}
