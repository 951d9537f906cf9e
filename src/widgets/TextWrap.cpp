#include "widgets/TextWrap.h"

#include <QFontMetrics>

namespace {

// Breaks one word wider than `width` into pieces that fit.
void BreakWord(const QFontMetrics& metrics, const QString& word, int width, QStringList& lines) {
  QString piece;
  for (const QChar c : word) {
    if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
      lines << piece;
      piece.clear();
    }
    piece += c;
  }
  if (!piece.isEmpty()) lines << piece;
}

}  // namespace

QStringList WrapToWidth(const QFontMetrics& metrics, const QString& text, int width) {
  if (width <= 0 || metrics.horizontalAdvance(text) <= width) return {text};
  QStringList lines;
  QString line;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    const QString joined = line.isEmpty() ? word : line + u' ' + word;
    if (metrics.horizontalAdvance(joined) <= width) {
      line = joined;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    line.clear();
    if (metrics.horizontalAdvance(word) <= width) {
      line = word;
      continue;
    }
    // A word wider than the column: its pieces, the last one continued.
    BreakWord(metrics, word, width, lines);
    line = lines.takeLast();
  }
  if (!line.isEmpty() || lines.isEmpty()) lines << line;
  return lines;
}
