/*
 * Gathers the export as a list of lines and encodes them only at Save, so nothing reaches the disk
 * before the whole text is complete.
 */
#include "report/SampleTableTextWriter.h"

#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"

// The sizes are not needed, as lines grow freely; clearing lets one writer serve a second export.
bool SampleTableTextWriter::Begin(int, int) {
  lines_.clear();
  return true;
}

void SampleTableTextWriter::Title(const QString& title) { lines_ << title; }

void SampleTableTextWriter::Caption(int, const QString& caption) { lines_ << QString() << caption; }

void SampleTableTextWriter::Row(int, const QStringList& cells) { lines_ << cells.join(u'\t'); }

void SampleTableTextWriter::Closing(const QString& line) { lines_ << QString() << line; }

bool SampleTableTextWriter::Save(const QString& path, QString* error) {
  QByteArray bytes;
  for (const QString& line : lines_) bytes += TextCodec::ToLocal8(line) + "\r\n";
  return SafeFile::Write(path, bytes, error);
}
