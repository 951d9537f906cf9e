/*
 * Turns a range text into the sample number texts it selects, and tests single samples against
 * that list. The parser gathers the numbers of UnkList into a set once, then checks every
 * comma-separated item against it. The caller keeps the resulting list and hands it to the
 * per-sample test.
 */
#include "report/PrintRange.h"

#include <QSet>
#include <cstdint>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"

namespace {

// A bound of a range: decimal digits only, within 32 bits.
std::optional<int64_t> PrintRangeBound(const QString& text) {
  // Ten digits reach at most 9999999999, so the sum cannot overflow int64_t before the INT32_MAX
  // check.
  if (text.isEmpty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    value = value * 10 + (c.unicode() - '0');
  }
  if (value > INT32_MAX) return std::nullopt;
  return value;
}

QSet<QString> PrintRangeNumbers(Measurement& measurement) {
  QSet<QString> numbers;
  for (int i = 0; i < measurement.UnkList.Count(); ++i) numbers.insert(measurement.UnkList.GetItems(i)->GetNo());
  return numbers;
}

}  // namespace

bool ParsePrintRange(Measurement& measurement, const QString& text, QStringList& list) {
  if (text.isEmpty()) return false;
  list.clear();
  const QSet<QString> numbers = PrintRangeNumbers(measurement);
  for (const QString& item : text.split(QLatin1Char(','))) {
    bool ranged = false;
    int64_t start = 0;
    QString collected;
    for (const QChar c : item) {
      if (c != QLatin1Char('-')) {
        collected += c;
        continue;
      }
      const std::optional<int64_t> bound = PrintRangeBound(collected);
      if (!bound) return false;
      // A later dash replaces the start: "1-3-5" selects 3 to 5.
      start = *bound;
      ranged = true;
      collected.clear();
    }
    // "5-" collects no end, so the whole item is looked up as it stands.
    if (ranged && !collected.isEmpty()) {
      const std::optional<int64_t> end = PrintRangeBound(collected);
      if (!end) return false;
      // Stops at the first number no sample carries, so a huge range costs
      // no more than the sample count.
      for (int64_t k = start; k <= *end; ++k) {
        // Leading zeros are gone here: "01-02" looks up "1" and "2".
        const QString number = QString::number(k);
        if (!numbers.contains(number)) return false;
        list.append(number);
      }
      continue;
    }
    if (item.isEmpty() || !numbers.contains(item)) return false;
    // Repeats are kept, and a later failure leaves earlier entries in the list.
    list.append(item);
  }
  return true;
}

bool IsSampleInPrintRange(Method& method, Measurement& measurement, int index, const QStringList& list) {
  if (method.PrintParams.ReportRangeStyle == 0) return true;
  const SAMPLE_PARAMS* sample = measurement.UnkList.GetItems(index);
  return sample && list.contains(sample->GetNo());
}
