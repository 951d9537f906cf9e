#pragma once
// The word-processor writer of the sample-table export (.odt): the title
// as a 16 pt bold paragraph; every block its caption as a bold paragraph
// (after an empty paragraph for the kinds 1 to 3, the line break that
// separates it from the block before; not for kind 0) and a table of all
// its rows, the title row plain; the closing line as a bold paragraph at
// the end.  No page layout is set: the document keeps the word
// processor's default.  Built in memory, written at Save through a
// temporary file.
#include <QTextDocument>
#include <memory>

#include "report/SampleTableExport.h"

class QTextTable;

class SampleTableOdtWriter : public ISampleTableExportWriter {
 public:
  ExportFormat Format() const override { return ExportFormat::Word; }
  bool Begin(int rows, int columns) override;
  void Title(const QString& title) override;
  void Caption(int kind, const QString& caption) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

 private:
  std::unique_ptr<QTextDocument> document_;
  QTextTable* table_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
};
