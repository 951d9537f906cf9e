/*
 * Formats a number by walking a picture pattern. FormatPicture picks the section for the value's
 * sign, and Render writes it out. Render first has Analyse count the section's placeholders, then
 * has Digits round the value to that many decimals, and at last scans the section again to mix
 * digits with literal text. Both scans treat quotes and the point alike and must stay in step, or
 * digits would land on the wrong placeholders.
 */
#include "controls/PictureFormat.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>

namespace {

struct Picture {
  int intPlaces = 0;      // digit placeholders before the point
  int minInt = 0;         // placeholders from the first '0' to the point
  int minFrac = 0;        // fraction placeholders up to the last '0'
  int maxFrac = 0;        // all fraction placeholders
  bool grouping = false;  // ',' in the integer part
};

// Quoted text is skipped, so a '0' inside quotes is not counted as a placeholder.
Picture Analyse(const QString& section) {
  Picture pic;
  bool afterPoint = false;
  int firstZero = -1;  // index among integer placeholders
  QChar quote;
  for (const QChar ch : section) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      continue;
    }
    if (ch == u'\'' || ch == u'"') {
      quote = ch;
    } else if (ch == u'.') {
      afterPoint = true;
    } else if (ch == u'0' || ch == u'#') {
      if (afterPoint) {
        ++pic.maxFrac;
        // The last '0' wins: "0.0#0#" gives minFrac 3 and maxFrac 4.
        if (ch == u'0') pic.minFrac = pic.maxFrac;
      } else {
        if (ch == u'0' && firstZero < 0) firstZero = pic.intPlaces;
        ++pic.intPlaces;
      }
    } else if (ch == u',' && !afterPoint) {
      pic.grouping = true;
    }
  }
  // "#00" has its first '0' at index 1 of 3 placeholders, so at least 2 integer digits are shown.
  pic.minInt = firstZero < 0 ? 0 : pic.intPlaces - firstZero;
  return pic;
}

// Decimal digits of |value| rounded half away from zero to `frac` decimals:
// the integer digits (no leading zeros) and exactly `frac` fraction digits.
void Digits(double value, int frac, std::string& intDigits, std::string& fracDigits) {
  char buf[64];
  // One digit before the point and 14 after make 15 significant digits. This hides binary noise:
  // 1.005 is stored slightly low but reads 1.00500000000000 here, so two decimals give 1.01.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  std::string s(buf, res.ptr);
  const auto e = s.find('e');
  const int exponent = std::stoi(s.substr(e + 1));
  std::string mant;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') mant.push_back(s[i]);
  // mant holds 15 digits; the decimal point sits after digit (exponent + 1).
  int pointPos = exponent + 1;
  // For 0.005 the exponent is -3 and pointPos -2: two zeros go in front, and the point then sits
  // before "005".
  if (pointPos < 0) {
    mant.insert(0, static_cast<size_t>(-pointPos), '0');
    pointPos = 0;
  }
  // Pads with zeros so that the digit at `keep`, which decides the rounding, exists.
  if (static_cast<int>(mant.size()) < pointPos + frac + 1)
    mant.append(static_cast<size_t>(pointPos + frac + 1 - static_cast<int>(mant.size())), '0');
  const int keep = pointPos + frac;  // digits kept
  const bool roundUp = mant[static_cast<size_t>(keep)] >= '5';
  mant.resize(static_cast<size_t>(keep));
  if (roundUp) {
    // The carry runs left through the nines. 9.996 to two decimals keeps "999", which turns into
    // "000"; the '1' put in front moves the point, giving "10" and "00".
    int i = keep - 1;
    while (i >= 0 && mant[static_cast<size_t>(i)] == '9') mant[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++mant[static_cast<size_t>(i)];
    } else {
      mant.insert(mant.begin(), '1');
      ++pointPos;
    }
  }
  intDigits = mant.substr(0, static_cast<size_t>(pointPos));
  fracDigits = mant.substr(static_cast<size_t>(pointPos));
  // A zero integer part becomes empty here; Render puts back as many zeros as the pattern demands.
  const auto nz = intDigits.find_first_not_of('0');
  intDigits = nz == std::string::npos ? std::string() : intDigits.substr(nz);
}

QString Render(const QString& section, double value, bool withSign) {
  const Picture pic = Analyse(section);
  std::string intDigits, fracDigits;
  Digits(value, pic.maxFrac, intDigits, fracDigits);
  // With "##0.00##", 1.5 arrives as "5000" and is cut to "50", giving 1.50.
  while (static_cast<int>(fracDigits.size()) > pic.minFrac && !fracDigits.empty() && fracDigits.back() == '0')
    fracDigits.pop_back();
  if (static_cast<int>(intDigits.size()) < pic.minInt)
    intDigits.insert(0, static_cast<size_t>(pic.minInt - static_cast<int>(intDigits.size())), '0');
  // Judged on the rounded digits, so -0.001 under "0.00" shows 0.00 without a minus sign.
  const bool isZero = intDigits.find_first_not_of('0') == std::string::npos &&
                      fracDigits.find_first_not_of('0') == std::string::npos;

  // Integer digits with optional grouping, emitted at the placeholders.
  QString intText;
  for (size_t i = 0; i < intDigits.size(); ++i) {
    intText.append(QChar(intDigits[i]));
    const size_t left = intDigits.size() - 1 - i;
    if (pic.grouping && left > 0 && left % 3 == 0) intText.append(u',');
  }

  QString out;
  if (withSign && value < 0 && !isZero) out.append(u'-');
  bool afterPoint = false;
  bool intEmitted = false;
  int fracIndex = 0;
  QChar quote;
  for (const QChar ch : section) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      else out.append(ch);
      continue;
    }
    if (ch == u'\'' || ch == u'"') {
      quote = ch;
    } else if (ch == u'.' && !afterPoint) {
      afterPoint = true;
      // The whole integer part goes out at its first placeholder, or here if there was none, so a
      // number with more digits than placeholders is not cut.
      if (!intEmitted) {
        out.append(intText);
        intEmitted = true;
      }
      // With "0.##", 3 has no fraction digits left and shows as "3" without a point.
      if (!fracDigits.empty()) out.append(u'.');
    } else if (ch == u'0' || ch == u'#') {
      if (!afterPoint) {
        if (!intEmitted) {
          out.append(intText);
          intEmitted = true;
        }
      } else {
        if (fracIndex < static_cast<int>(fracDigits.size()))
          out.append(QChar(fracDigits[static_cast<size_t>(fracIndex)]));
        ++fracIndex;
      }
    } else if (ch == u',' && !afterPoint) {
      // grouping marker, already applied
    } else {
      out.append(ch);
    }
  }
  return out;
}

}  // namespace

QString FormatPicture(const QString& pattern, double value) {
  // NaN and infinity have no exponent for Digits to parse, so they must not get past this line.
  if (!std::isfinite(value) || std::fabs(value) >= 1e18)
    return QString::number(value, 'g', 15);
  if (pattern.isEmpty()) return QString::number(value, 'g', 15);
  const QStringList sections = pattern.split(u';');
  // The negative section brings its own sign: "0.0;(0.0)" shows -2.5 as (2.5).
  if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) return Render(sections[1], value, false);
  if (sections.size() > 2 && !sections[2].isEmpty()) {
    std::string i, f;
    // Zero means zero after rounding to the first section's decimals: 0.04 under "0.0;;'-'" shows
    // "-".
    Digits(value, Analyse(sections[0]).maxFrac, i, f);
    if (i.find_first_not_of('0') == std::string::npos && f.find_first_not_of('0') == std::string::npos)
      return Render(sections[2], value, false);
  }
  return Render(sections[0], value, true);
}
