/*
 * Turns a double into text by a pattern of digit placeholders, literals and up to three sections
 * for positive, negative and zero values. An empty pattern goes to GeneralFormat and a plain one
 * such as "0.00" to FixedFormat; others are split, parsed into tokens, and composed from the
 * rounded value. Each path first takes the value through ToDecimal, so rounding works on decimal
 * digits and not on the binary number. The sign is kept apart and added at the end, once it is
 * known whether the rounded value is zero.
 */
#include "core/FormatFloat.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A double holds any decimal number of 15 digits well enough to give it back, so 1.005 becomes
// 1.00500000000000 and rounds to 1.01, although its binary value lies slightly below.
constexpr int kPrecision = 15;

// A non-negative decimal number: digits d0 d1 d2 ... with d0 worth 10^exp.
// An empty digit string is zero.
struct Decimal {
  // "1234" with exp 1 is 12.34; DigitAt(-1) then reads index 2, the '3'.
  std::string digits;
  int exp = 0;

  bool IsZero() const { return digits.find_first_not_of('0') == std::string::npos; }

  // Digit worth 10^power ('0' outside the stored digits).
  char DigitAt(int power) const {
    const int i = exp - power;
    return (i >= 0 && i < static_cast<int>(digits.size())) ? digits[static_cast<size_t>(i)] : '0';
  }

  // Keeps `keep` leading digits, rounding half away from zero on the rest.
  void RoundToDigits(int keep) {
    // The value is below a tenth of the last place kept, so it rounds to zero: 0.004 to one
    // decimal has exp -3 and keep -1.
    if (keep < 0) {
      digits.clear();
      return;
    }
    if (keep >= static_cast<int>(digits.size())) return;
    // With keep 0 the first digit alone decides: 0.06 to one decimal drops its '6', and the carry
    // below puts in a '1' with exp -1, giving 0.1.
    const bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {  // carried past the first digit: 99.96 -> 100.0
      digits.insert(digits.begin(), '1');
      ++exp;
    }
  }

  // Rounds to `decimals` digits after the point.
  void RoundToDecimals(int decimals) { RoundToDigits(exp + 1 + decimals); }
};

// |value| to 15 significant digits (correctly rounded from the binary value).
Decimal ToDecimal(double value) {
  char buf[64];
  // The scientific precision counts the digits after the point, hence one less than kPrecision.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           kPrecision - 1);
  const std::string text(buf, res.ptr);  // "d.dddddddddddddde+XX"
  Decimal d;
  const size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  d.exp = std::stoi(text.substr(e + 1));
  // Zero gets one form, no digits and exp 0, so that DigitAt yields '0' everywhere.
  if (d.IsZero()) {
    d.digits.clear();
    d.exp = 0;
  }
  return d;
}

// ---- Pattern ----------------------------------------------------------------

struct Token {
  enum Kind { Literal, IntDigit, Point, FracDigit, Exponent };
  Token(Kind k, QString t = QString(), int i = 0) : kind(k), text(std::move(t)), index(i) {}
  Kind kind;
  QString text;  // Literal: the text; Exponent: "E" or "e"
  int index = 0;  // IntDigit / FracDigit: position among its kind
  bool plusSign = false;  // Exponent
  int expDigits = 0;      // Exponent
};

// One parsed section. Placeholders between the minimum and the count are optional: "#00.0#" has
// intCount 3 and minInt 2, fracCount 2 and minFrac 1.
struct Section {
  std::vector<Token> tokens;
  int intCount = 0;    // digit placeholders before the point
  int minInt = 0;      // from the first '0' before the point
  int fracCount = 0;   // digit placeholders after the point
  int minFrac = 0;     // up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
};

// Semicolons inside quotes do not split, and the quotes stay in the text for ParseSection to
// remove. The result has at least one section, even if empty, which FormatFloat relies on.
QStringList SplitSections(const QString& pattern) {
  QStringList sections;
  QString current;
  QChar quote;
  for (QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
    } else if (c == QLatin1Char(';')) {
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  sections << current;
  return sections;
}

Section ParseSection(const QString& s) {
  Section sec;
  bool afterPoint = false;
  bool seenExponent = false;
  int firstZero = -1;  // index of the first '0' before the point
  auto literal = [&sec](const QString& text) {
    if (!sec.tokens.empty() && sec.tokens.back().kind == Token::Literal)
      sec.tokens.back().text += text;
    else
      sec.tokens.emplace_back(Token::Literal, text);
  };
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      int end = s.indexOf(c, i + 1);
      // An unclosed quote takes the rest of the section as literal text.
      if (end < 0) end = s.size();
      literal(s.mid(i + 1, end - i - 1));
      i = end;
    } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !seenExponent) {
      if (afterPoint) {
        // Moves on with each '0', so a '#' before a later '0' becomes required too: "0.0#0" gives
        // 3.
        if (c == QLatin1Char('0')) sec.minFrac = sec.fracCount + 1;
        sec.tokens.emplace_back(Token::FracDigit, QString(), sec.fracCount++);
      } else {
        if (c == QLatin1Char('0') && firstZero < 0) firstZero = sec.intCount;
        sec.tokens.emplace_back(Token::IntDigit, QString(), sec.intCount++);
      }
    } else if (c == QLatin1Char('.') && !seenExponent) {
      // A second point is dropped.
      if (!afterPoint) {
        afterPoint = true;
        sec.tokens.emplace_back(Token::Point);
      }
    } else if (c == QLatin1Char(',') && !seenExponent) {
      // A comma switches grouping on wherever it stands and prints nothing itself.
      sec.thousands = true;
    } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && !seenExponent && i + 1 < s.size() &&
               (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
      // From here on digits, points and commas are plain literals. An 'E' without a sign behind it
      // never gets here and is a literal as well.
      seenExponent = true;
      sec.scientific = true;
      Token t(Token::Exponent, QString(c));
      t.plusSign = s[i + 1] == QLatin1Char('+');
      i += 2;
      while (i < s.size() && s[i] == QLatin1Char('0')) {
        ++t.expDigits;
        ++i;
      }
      // Steps back onto the last character used, since the loop advances once more.
      --i;
      t.expDigits = std::min(t.expDigits, 4);
      sec.tokens.push_back(t);
    } else {
      literal(QString(c));
    }
  }
  if (firstZero >= 0) sec.minInt = sec.intCount - firstZero;
  return sec;
}

// Puts a comma where the count of digits left is a multiple of three: "1234567" gets them before
// index 1 and index 4, giving 1,234,567.
QString Group(const QString& intText) {
  QString out;
  const int n = intText.size();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
    out += intText[i];
  }
  return out;
}

// Writes the magnitude d (already rounded) with the section's pattern.
QString Compose(const Section& sec, const Decimal& d, int exponent, bool negative) {
  // Integer and fraction digit texts.
  QString intText;
  QString fracText;
  // RoundFor has set d.exp to intCount - 1 here, so the leading digits fill the integer
  // placeholders and the next ones the fraction.
  if (sec.scientific) {
    for (int i = 0; i < sec.intCount; ++i) intText += QLatin1Char(d.DigitAt(d.exp - i));
    for (int j = 0; j < sec.fracCount; ++j)
      fracText += QLatin1Char(d.DigitAt(d.exp - sec.intCount - j));
  } else {
    for (int p = d.exp; p >= 0; --p) intText += QLatin1Char(d.DigitAt(p));
    for (int j = 1; j <= sec.fracCount; ++j) fracText += QLatin1Char(d.DigitAt(-j));
  }
  while (!intText.isEmpty() && intText[0] == QLatin1Char('0')) intText.remove(0, 1);
  while (intText.size() < sec.minInt) intText.prepend(QLatin1Char('0'));
  while (fracText.size() > sec.minFrac && fracText.endsWith(QLatin1Char('0'))) fracText.chop(1);
  // Grouping follows the padding, so filled-in zeros are grouped too: 12 padded to four digits
  // becomes 0,012.
  if (sec.thousands) intText = Group(intText);

  QString out;
  if (negative) out += QLatin1Char('-');
  const int p = sec.intCount;
  const int len = intText.size();
  bool intWritten = false;
  // Writes the integer part in one piece, once. Without integer placeholders the first point,
  // fraction digit or exponent calls for it, so ".00" shows 12.5 as 12.50.
  auto writeWholeInt = [&] {
    if (!intWritten) out += intText;
    intWritten = true;
  };
  for (const Token& t : sec.tokens) {
    switch (t.kind) {
      case Token::Literal:
        out += t.text;
        break;
      case Token::IntDigit:
        if (sec.thousands || len >= p) {
          // Extra leading digits go with the first placeholder.
          if (sec.thousands) {
            if (t.index == 0) writeWholeInt();
          } else if (t.index == 0) {
            // With 12345 and "00-00", p is 4 and len 5: the first placeholder takes "12", the
            // others one digit each, giving 123-45.
            out += intText.left(len - p + 1);
          } else {
            out += intText[len - p + t.index];
          }
        } else if (t.index >= p - len) {
          // Fewer digits than placeholders: the leading ones stay empty, so "##0" shows 7 through
          // its last placeholder only.
          out += intText[t.index - (p - len)];
        }
        break;
      case Token::Point:
        if (p == 0) writeWholeInt();
        // The point goes when no fraction digit is left: "0.##" shows 3 as "3".
        if (!fracText.isEmpty()) out += QLatin1Char('.');
        break;
      case Token::FracDigit:
        if (p == 0) writeWholeInt();
        if (t.index < fracText.size()) out += fracText[t.index];
        break;
      case Token::Exponent: {
        if (p == 0) writeWholeInt();
        out += t.text;
        if (exponent < 0)
          out += QLatin1Char('-');
        else if (t.plusSign)
          out += QLatin1Char('+');
        // Zeros in the pattern set a minimum width: exponent 3 with "E+00" gives E+03, while a
        // longer exponent is written in full.
        QString digits = QString::number(std::abs(exponent));
        while (digits.size() < t.expDigits) digits.prepend(QLatin1Char('0'));
        out += digits;
        break;
      }
    }
  }
  // A pattern of literals alone still shows the integer part, behind them.
  if (p == 0 && !intWritten) out += intText;
  return out;
}

// Rounds |value| as the section shows it; returns the exponent for the
// scientific form through `exponent`.
Decimal RoundFor(const Section& sec, double value, int& exponent) {
  Decimal d = ToDecimal(value);
  exponent = 0;
  if (sec.scientific) {
    const int significant = std::clamp(sec.intCount + sec.fracCount, 1, kPrecision);
    // Rounding comes before the exponent is taken, because a carry changes it: 9.996 with
    // "0.00E+00" becomes 1.00E+01, not 10.00E+00.
    d.RoundToDigits(significant);
    if (!d.IsZero()) {
      // Shift so that the first digit lands on the first integer placeholder.
      exponent = d.exp + 1 - sec.intCount;
      // 12345 with "00.0E+0" keeps "123" with exp 4; the exponent becomes 4 + 1 - 2 = 3 and d is
      // read as 12.3.
      d.exp = sec.intCount - 1;
    } else {
      d.digits.clear();
      d.exp = 0;
    }
  } else {
    d.RoundToDecimals(sec.fracCount);
  }
  return d;
}

QString GeneralFormat(double value) {
  Decimal d = ToDecimal(value);
  if (d.IsZero()) return QStringLiteral("0");
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  QString out = value < 0 ? QStringLiteral("-") : QString();
  const QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
  // 0.00001 is still written out, while 0.000001 becomes 1E-6 and 10^15 becomes 1E15.
  if (d.exp >= kPrecision || d.exp < -5) {
    out += digits.left(1);
    if (digits.size() > 1) out += QLatin1Char('.') + digits.mid(1);
    out += QLatin1Char('E') + QString::number(d.exp);
    return out;
  }
  // Starting at power 0 or higher gives values below 1 their leading "0".
  for (int p = std::max(d.exp, 0); p >= 0; --p) out += QLatin1Char(d.DigitAt(p));
  QString frac;
  // Ends after the last stored digit: 0.05 has one digit and exp -2, so powers -1 and -2 give
  // "05".
  for (int p = -1; p > d.exp - static_cast<int>(d.digits.size()); --p) frac += QLatin1Char(d.DigitAt(p));
  if (!frac.isEmpty()) out += QLatin1Char('.') + frac;
  return out;
}

// The plain fixed patterns the tables use most ("0", "0.00", "0.0000"):
// zeros, optionally a point and more zeros.  True with the counts of zeros
// before and after the point.
char16_t Code(QChar c) { return c.unicode(); }
// The cast keeps bytes above 127 from turning negative before they are widened.
char16_t Code(char c) { return static_cast<unsigned char>(c); }

template <typename Char>
bool PlainFixed(const Char* p, qsizetype n, int* intZeros, int* decimals) {
  int before = 0;
  int after = 0;
  bool point = false;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = Code(p[i]);
    if (c == u'0') {
      ++(point ? after : before);
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Refuses the empty pattern too, which has to reach GeneralFormat. The counts are left untouched
  // on a refusal.
  if (before == 0) return false;
  *intZeros = before;
  *decimals = after;
  return true;
}

// A plain fixed pattern written directly: the same digits as the general
// path, without parsing the pattern.
QString FixedFormat(int intZeros, int decimals, double value) {
  Decimal d = ToDecimal(value);
  d.RoundToDecimals(decimals);
  // Tested after rounding, so -0.004 with two decimals shows 0.00 without a minus.
  const bool negative = std::signbit(value) && value != 0 && !d.IsZero();
  std::string out;
  if (negative) out += '-';
  std::string intText;
  for (int p = d.exp; p >= 0; --p) intText += d.DigitAt(p);
  // For a zero integer part nothing remains here; the padding below restores as many zeros as the
  // pattern asks for.
  const size_t first = intText.find_first_not_of('0');
  intText.erase(0, first == std::string::npos ? intText.size() : first);
  if (static_cast<int>(intText.size()) < intZeros) intText.insert(0, static_cast<size_t>(intZeros) - intText.size(), '0');
  out += intText;
  if (decimals > 0) {
    out += '.';
    for (int j = 1; j <= decimals; ++j) out += d.DigitAt(-j);
  }
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace

QString FormatFloat(const QString& pattern, double value) {
  // NaN and infinity have no digits or exponent for ToDecimal to parse, so they must leave before
  // it.
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (pattern.isEmpty()) return GeneralFormat(value);
  int intZeros = 0;
  int decimals = 0;
  if (PlainFixed(pattern.constData(), pattern.size(), &intZeros, &decimals))
    return FixedFormat(intZeros, decimals, value);

  const QStringList sections = SplitSections(pattern);
  const bool negative = std::signbit(value) && value != 0;
  // An empty negative section, as in "0.0;", falls back to the first one with a minus sign.
  const bool useNegativeSection = negative && sections.size() > 1 && !sections[1].isEmpty();
  const Section sec = ParseSection(sections[useNegativeSection ? 1 : 0]);

  int exponent = 0;
  const Decimal d = RoundFor(sec, value, exponent);
  // Decided on the rounded value: -0.004 with "0.00;(0.00)" shows 0.00 from the first section, not
  // (0.00).
  if (d.IsZero()) {
    // Zero as shown: the zero section when there is one, else the first.
    const bool hasZeroSection = sections.size() > 2 && !sections[2].isEmpty();
    if (hasZeroSection || useNegativeSection) {
      const Section zero = ParseSection(sections[hasZeroSection ? 2 : 0]);
      int zeroExponent = 0;
      const Decimal z = RoundFor(zero, 0.0, zeroExponent);
      return Compose(zero, z, zeroExponent, false);
    }
  }
  // The negative section brings its own mark, so -5 with "0;(0)" gives (5) without a minus.
  return Compose(sec, d, exponent, negative && !useNegativeSection && !d.IsZero());
}

QString FormatFloat(const char* pattern, double value) {
  int intZeros = 0;
  int decimals = 0;
  // Plain patterns are handled without building a QString. A null pattern goes on as an empty one
  // and gets the general format.
  if (pattern && std::isfinite(value) && PlainFixed(pattern, static_cast<qsizetype>(std::strlen(pattern)), &intZeros, &decimals))
    return FixedFormat(intZeros, decimals, value);
  return FormatFloat(QString::fromUtf8(pattern), value);
}
