#pragma once
// Integer lists as comma texts ("40,40,40"), the form the settings file uses
// for the lamp currents.
#include <QString>
#include <QStringList>
#include <span>

// The integers in decimal, separated by commas, without blanks.
QString IntListToText(std::span<const int> values);
inline QString IntListToText(int count, const int* values) {
  return IntListToText(std::span<const int>(values, count > 0 ? static_cast<size_t>(count) : 0));
}

// Splits `text` by the comma-text rules (items separated by commas or blanks;
// an item in double quotes may hold both, "" inside quotes is one quote) and
// converts item i into values[i], for at most values.size() items.  Stops at
// the first item that is not an integer (decimal or "0x" hexadecimal): the
// values before it are set, the others keep what they held.  Returns the
// number of values set.
int TextToIntList(const QString& text, std::span<int> values);

// The items of a comma text, as TextToIntList splits it.
QStringList SplitCommaText(const QString& text);
