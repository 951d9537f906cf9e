#pragma once
// Number formatting with picture patterns such as "##0.00##" and "0.0":
//   0   a digit that is always shown (leading or trailing zero if needed)
//   #   a digit shown only when significant
//   .   the decimal point (the first one counts)
//   ,   thousands grouping of the integer part
//   'x' or "x"  literal text; any other character is copied literally
//   ;   separates sections for positive;negative;zero values
// The value is rounded half away from zero on its 15-significant-digit
// decimal form.  The decimal separator is always ".".
#include <QString>

QString FormatPicture(const QString& pattern, double value);
