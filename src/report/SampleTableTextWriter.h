#pragma once
// The text writer of the sample-table export: the title; for every block
// an empty line, its caption and one line per table row; then an empty
// line and the closing line.  A row's line is its texts with exactly one
// TAB between neighbours.  Code page 936, CR LF after every line, written
// at once at the end (through QSaveFile).
#include <QStringList>

#include "report/SampleTableExport.h"

class SampleTableTextWriter : public ISampleTableExportWriter {
 public:
  ExportFormat Format() const override { return ExportFormat::Text; }
  bool Begin(int rows, int columns) override;
  void Title(const QString& title) override;
  void Caption(int kind, const QString& caption) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

 private:
  QStringList lines_;
};
