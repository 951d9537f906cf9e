/*
 * Converts integer lists to comma texts and back. Reading splits the whole text first, then
 * converts the items in order until one fails or the target span is full, so the returned count
 * tells the caller how many leading values were replaced.
 */
#include "core/IntList.h"

#include <QStringList>

#include "foundation/IniFile.h"

QString IntListToText(std::span<const int> values) {
  QStringList items;
  for (int v : values) items << QString::number(v);
  return items.join(QLatin1Char(','));
}

QStringList SplitCommaText(const QString& whole) {
  QStringList items;
  // A zero character ends the text.
  const QString text = whole.left(whole.indexOf(QChar(0)));
  const qsizetype n = text.size();
  auto isSpace = [&](qsizetype i) { return i < n && text.at(i).unicode() > 0 && text.at(i).unicode() <= ' '; };
  qsizetype p = 0;
  while (isSpace(p)) ++p;
  while (p < n) {
    QString item;
    if (text.at(p) == QLatin1Char('"')) {
      ++p;
      while (p < n) {
        if (text.at(p) == QLatin1Char('"')) {
          if (p + 1 < n && text.at(p + 1) == QLatin1Char('"')) {
            item += QLatin1Char('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text.at(p++);
      }
    } else {
      // An item that starts at a comma is empty, so "1,,2" gives three items.
      const qsizetype start = p;
      while (p < n && text.at(p).unicode() > ' ' && text.at(p) != QLatin1Char(',')) ++p;
      item = text.mid(start, p - start);
    }
    items << item;
    while (isSpace(p)) ++p;
    if (p < n && text.at(p) == QLatin1Char(',')) {
      // A comma as the very last character opens one more empty item: "40," gives "40" and "", but
      // "40, " with a blank behind the comma gives only "40".
      if (p + 1 == n) items << QString();
      do {
        ++p;
      } while (isSpace(p));
    }
  }
  return items;
}

int TextToIntList(const QString& text, std::span<int> values) {
  const QStringList items = SplitCommaText(text);
  int set = 0;
  for (qsizetype i = 0; i < items.size() && static_cast<size_t>(i) < values.size(); ++i) {
    const auto v = IniFile::ParseInteger(items.at(i));
    if (!v) break;
    values[static_cast<size_t>(i)] = *v;
    ++set;
  }
  return set;
}
