#pragma once
// Number formatting with picture patterns ("0.00", "0.####", "####0.00",
// "0.0000", "0.00E+00" ...), the notation used by the tables, reports, plots
// and files of the workstation:
//
//   0      a digit that is always shown
//   #      a digit shown only when significant
//   .      the decimal point (the first one; always written as ".")
//   ,      thousands grouping of the integer part (written as ",")
//   E+ E- e+ e-  scientific notation; the zeros that follow give the
//          minimum exponent digits ("+" always shows the exponent's sign)
//   "..." '...'  quoted literal text
//   ;      separates sections: positive;negative;zero.  The negative
//          section prints the magnitude without a sign; an empty or missing
//          section falls back to the first one.
//   any other character is copied as it stands.
//
// The value is first taken to 15 significant digits and then rounded half
// away from zero to the digits the pattern shows, so "0.00" gives 2.68 for
// 2.675 and -1.01 for -1.005 although neither is exact in binary.  A value
// that rounds to zero carries no minus sign.  The decimal separator is always
// "." whatever the locale.  NaN and infinities give "NAN", "INF", "-INF".
// An empty pattern gives the general 15-digit form ("2.5", "1E20").
#include <QString>

QString FormatFloat(const QString& pattern, double value);
QString FormatFloat(const char* pattern, double value);
