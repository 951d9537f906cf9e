#pragma once
// The text writer of the result export: the title, an empty line, one line
// per table row, an empty line and the closing line, in code page 936 with
// CR LF after every line, written at once at the end (through QSaveFile).
//
// A row's line is its cell texts left to right with TABs between them: one
// before column 1; before columns 2, 3 and 4 two when the text before has
// fewer than 8 characters (counted as bytes of code page 936, so a
// double-byte character takes the two columns it takes on screen), else
// one; one before every later column.
#include <QStringList>

#include "report/ResultExport.h"

class TextExportWriter : public IResultExportWriter {
 public:
  ExportFormat Format() const override { return ExportFormat::Text; }
  bool Begin(int rows, int columns, int channelConfiguration) override;
  void Title(const QString& title) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

  // The line of one table row by the TAB rule.
  static QString RowLine(const QStringList& cells);

 private:
  QStringList lines_;
};
