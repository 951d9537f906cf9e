#include "report/OdtExportWriter.h"

#include <QFile>
#include <QFont>
#include <QTextLength>
#include <algorithm>
#include <cmath>
#include <QTextCursor>
#include <QTextDocumentWriter>
#include <QTextTable>

#include "report/ExportLibrary.h"
#include "report/ExportTempFile.h"

namespace {

constexpr qreal kOdtTitlePoints = 16;
// The face the word processor sets the table in, and what a cell's padding
// and borders take of its width, in points.
constexpr qreal kOdtTextPoints = 12;
constexpr double kOdtCellExtraPoints = 2 * 1.5 + 1 + 1;
// The sample codes of the barcode window.
constexpr int kOdtCodeLength = 10;

QTextCharFormat OdtBold(qreal points = 0) {
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  if (points > 0) format.setFontPointSize(points);
  return format;
}

}  // namespace

bool OdtExportWriter::Landscape(int channelConfiguration) {
  return channelConfiguration < 0 || channelConfiguration > 2;
}

bool OdtExportWriter::Begin(int rows, int columns, int channelConfiguration) {
  document_ = std::make_unique<QTextDocument>();
  table_ = nullptr;
  widths_.clear();
  widestPoints_.clear();
  QFont face(QStringLiteral("Liberation Serif"));
  face.setPointSizeF(kOdtTextPoints);
  metrics_.emplace(face);
  rows_ = rows;
  columns_ = columns;
  landscape_ = Landscape(channelConfiguration);
  return rows_ > 0 && columns_ > 0;
}

void OdtExportWriter::Title(const QString& title) {
  QTextCursor cursor(document_.get());
  cursor.insertText(title, OdtBold(kOdtTitlePoints));
  QTextTableFormat format;
  format.setBorder(1);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellPadding(2);
  format.setCellSpacing(0);
  table_ = cursor.insertTable(rows_, columns_, format);
}

void OdtExportWriter::Row(int row, const QStringList& cells) {
  if (!table_ || row < 0 || row >= rows_) return;
  if (widths_.size() != static_cast<size_t>(columns_)) widths_.assign(static_cast<size_t>(columns_), 0);
  if (widestPoints_.size() != static_cast<size_t>(columns_)) widestPoints_.assign(static_cast<size_t>(columns_), 0);
  const double pointsPerPixel = 72.0 / metrics_->fontDpi();
  for (int c = 0; c < cells.size() && c < columns_; ++c) {
    if (row > 0)
      widestPoints_[static_cast<size_t>(c)] =
          std::max(widestPoints_[static_cast<size_t>(c)], metrics_->horizontalAdvance(cells[c]) * pointsPerPixel);
    // A title may break at its spaces; a cell of the data rows is kept whole.
    int length = 0;
    for (const QString& word : cells[c].split(u' ', Qt::SkipEmptyParts))
      length = std::max(length, static_cast<int>(word.size()));
    if (row > 0) length = static_cast<int>(cells[c].size());
    widths_[static_cast<size_t>(c)] = std::max(widths_[static_cast<size_t>(c)], length);
    QTextCursor cursor = table_->cellAt(row, c).firstCursorPosition();
    if (row == 0) cursor.insertText(cells[c], OdtBold());
    else cursor.insertText(cells[c], QTextCharFormat());
  }
}

void OdtExportWriter::Closing(const QString& line) {
  // A line end after the table: an empty paragraph, then the closing line.
  QTextCursor cursor(document_.get());
  cursor.movePosition(QTextCursor::End);
  cursor.insertBlock();
  cursor.insertText(line, OdtBold());
}

QByteArray OdtExportWriter::StylesXml(std::optional<bool> landscape) {
  // East Asian text of every paragraph is Chinese (China) in a Chinese
  // face, so the office suite neither guesses a Japanese face nor marks
  // the text as misspelt.
  QByteArray xml(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document-styles"
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " office:version=\"1.2\">"
      "<office:styles>"
      "<style:default-style style:family=\"paragraph\">"
      "<style:text-properties style:font-family-asian=\"&apos;Noto Serif CJK SC&apos;\""
      " style:font-family-generic-asian=\"roman\" style:language-asian=\"zh\" style:country-asian=\"CN\"/>"
      "</style:default-style>"
      "</office:styles>");
  if (landscape) {
    const char* width = *landscape ? "29.7cm" : "21cm";
    const char* height = *landscape ? "21cm" : "29.7cm";
    const char* orientation = *landscape ? "landscape" : "portrait";
    xml += QByteArray(
               "<office:automatic-styles>"
               "<style:page-layout style:name=\"pm1\">"
               "<style:page-layout-properties fo:page-width=\"") +
           width + "\" fo:page-height=\"" + height + "\" style:print-orientation=\"" + orientation +
           "\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/>"
           "</style:page-layout>"
           "</office:automatic-styles>"
           "<office:master-styles>"
           "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
           "</office:master-styles>";
  }
  return xml + "</office:document-styles>\n";
}

bool OdtExportWriter::AddStyles(const QString& path, std::optional<bool> landscape, QString* error) {
  return ExportLibrary::AddOdtStyles(path, StylesXml(landscape), error);
}

void OdtExportWriter::SetColumnWidths() {
  if (!table_ || widths_.empty()) return;
  // Each column's share of the table follows its longest text in
  // characters (a name at least a whole 10-character code), so the word
  // processor breaks no code or number while another column has room.
  std::vector<int> weights = widths_;
  for (size_t c = 0; c < weights.size(); ++c) weights[c] = std::max(weights[c], c == 1 ? kOdtCodeLength : 3);
  int total = 0;
  for (int w : weights) total += w;
  // The page's width less its 2 cm margins, in points.
  const double page = ((landscape_ ? 29.7 : 21.0) - 4.0) / 2.54 * 72;
  std::vector<double> points;
  for (int w : weights) points.push_back(std::floor(page * w / total * 10) / 10);
  // A long name must not take the room of the values: every value column
  // keeps the width of its widest value, and the name column has what is
  // left (its text then wraps, within a word when it has no space).
  std::vector<double> need(points.size(), 0);
  double needed = 0;
  for (size_t c = 0; c < points.size() && c < widestPoints_.size(); ++c)
    if (c != 1) needed += need[c] = std::ceil((widestPoints_[c] + kOdtCellExtraPoints) * 10) / 10;
  bool squeezed = false;
  for (size_t c = 0; c < points.size(); ++c) squeezed = squeezed || (c != 1 && points[c] < need[c]);
  if (squeezed && points.size() > 1 && needed < page) {
    double left = page;
    for (size_t c = 0; c < points.size(); ++c)
      if (c != 1) left -= points[c] = need[c];
    // What the name column does not need goes to the values.
    const double nameNeed = std::ceil((widestPoints_.size() > 1 ? widestPoints_[1] : 0) + kOdtCellExtraPoints);
    const double spare = std::max(0.0, left - nameNeed);
    points[1] = std::floor((left - spare) * 10) / 10;
    if (spare > 0 && needed > 0)
      for (size_t c = 0; c < points.size(); ++c)
        if (c != 1) points[c] = std::floor((need[c] + spare * need[c] / needed) * 10) / 10;
  }
  QList<QTextLength> lengths;
  for (double p : points) lengths << QTextLength(QTextLength::FixedLength, p);
  QTextTableFormat format = table_->format();
  format.setColumnWidthConstraints(lengths);
  table_->setFormat(format);
}

bool OdtExportWriter::Save(const QString& path, QString* error) {
  if (!document_) return false;
  SetColumnWidths();
  return WriteDocument(*document_, path, landscape_, error);
}

bool OdtExportWriter::WriteDocument(QTextDocument& document, const QString& path, std::optional<bool> orientation,
                                    QString* error) {
  ExportTempFile temp(path);
  if (!temp.Create(error)) return false;
  QTextDocumentWriter writer(&temp.Device(), "ODF");
  const bool written = writer.write(&document);
  temp.Device().close();
  if (!written || temp.Device().error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("the document cannot be written: ") + temp.Device().errorString();
    return false;
  }
  if (!AddStyles(temp.Path(), orientation, error)) return false;
  return temp.Commit(error);
}
