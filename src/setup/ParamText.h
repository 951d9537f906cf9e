#pragma once
// Reading the numbers typed into the setup page's parameter fields.  A text
// is a number only when all of it (blanks around it aside) is one; the range
// is then tested on the full value, before any narrowing to a record field.
#include <QString>
#include <cmath>
#include <optional>

namespace ParamText {

// The whole number `text` holds; nothing when it holds none.
inline std::optional<long long> Whole(const QString& text) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The finite real number `text` holds ("." as the decimal point); nothing
// for any other text, "nan" and "inf" included.
inline std::optional<double> Real(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace ParamText
