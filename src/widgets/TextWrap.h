#pragma once
// Printed texts that must stay inside a column: a text wider than the
// column is broken into lines, at spaces where it has any and inside a
// word only when the word alone is wider than the column.
#include <QStringList>

class QFontMetrics;

// The lines of `text` each at most `width` wide in `metrics` (a line of one
// character may be wider: a character is never split).  An empty text is
// one empty line; a width of 0 or less leaves the text whole.
QStringList WrapToWidth(const QFontMetrics& metrics, const QString& text, int width);
