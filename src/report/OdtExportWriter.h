#pragma once
// The word-processor writer of the result export (.odt): the title as a
// 16 pt bold paragraph, a table of all rows with a bold title row, and the
// closing line as a bold paragraph after the table.  The document is built
// in memory and written at Save by QTextDocumentWriter into a temporary file
// (each column's share of the table's width following its longest text)
// beside the final name; that package gets the page layout (styles.xml:
// A4 portrait for the single-channel configurations 0..2, landscape for
// every other) and its manifest entry, and is then renamed onto the name.
#include <QByteArray>
#include <QFontMetricsF>
#include <QString>
#include <QTextDocument>
#include <memory>
#include <optional>
#include <vector>

#include "report/ResultExport.h"

class QTextTable;

class OdtExportWriter : public IResultExportWriter {
 public:
  ExportFormat Format() const override { return ExportFormat::Word; }
  bool Begin(int rows, int columns, int channelConfiguration) override;
  void Title(const QString& title) override;
  void Row(int row, const QStringList& cells) override;
  void Closing(const QString& line) override;
  bool Save(const QString& path, QString* error) override;

  static bool Landscape(int channelConfiguration);
  // The package part with the language of East Asian text and, when
  // `landscape` is set, the page layout.
  static QByteArray StylesXml(std::optional<bool> landscape);
  // Adds styles.xml and its manifest entry to the package at `path`.
  static bool AddStyles(const QString& path, std::optional<bool> landscape, QString* error);
  // Writes `document` to a temporary file beside `path`, adds the styles
  // (with the page layout when `orientation` is set, true: landscape) and
  // renames the file onto `path`.
  static bool WriteDocument(QTextDocument& document, const QString& path, std::optional<bool> orientation,
                            QString* error);

 private:
  // The table's columns sized by their longest texts.
  void SetColumnWidths();

  std::unique_ptr<QTextDocument> document_;
  // The longest text of each column in characters (titles: the longest word).
  std::vector<int> widths_;
  // The widest text of each data row's cell, in points of the word
  // processor's default face (12 pt serif).
  std::vector<double> widestPoints_;
  std::optional<QFontMetricsF> metrics_;
  QTextTable* table_ = nullptr;
  int rows_ = 0;
  int columns_ = 0;
  bool landscape_ = false;
};
