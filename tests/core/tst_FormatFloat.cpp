// Picture-pattern number formatting: rounding, optional digits, sections,
// grouping, literals and the scientific form; the decimal formats of the
// settings.
#include <QLatin1Char>
#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>

#include "core/FormatFloat.h"
#include "foundation/Constants.h"

class FormatFloatTest : public QObject {
  Q_OBJECT
 private slots:
  void formats_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* pattern, double value, const char* expected) {
      QTest::addRow("%s | %.17g", pattern, value) << QString(pattern) << value << QString(expected);
    };
    // Half away from zero on the 15-digit value, not on the binary one.
    row("0.00", 2.675, "2.68");
    row("0.00", 1.005, "1.01");
    row("0.00", -1.005, "-1.01");
    row("0.00", 0.125, "0.13");
    row("0.00", -0.125, "-0.13");
    row("0.00", 0.1249999999999999, "0.13");  // 15 digits first: 0.125000000000000
    row("0.00", 0.124999999, "0.12");
    row("0.00", 99.995, "100.00");            // carry into a new digit
    row("0.00", 0.0, "0.00");
    row("0.00", -0.004, "0.00");              // no "-0.00"
    row("0.00", -0.005, "-0.01");
    row("0.00", 1234.5, "1234.50");
    row("0", 2.5, "3");
    row("0", -2.5, "-3");
    row("0", 0.4, "0");
    row("0", 0.5, "1");
    row("0.0", 0.05, "0.1");
    row("0.0", 0.04, "0.0");
    row("0.0000", 0.00005, "0.0001");
    row("0.0000", 0.00001, "0.0000");
    row("0.00000", 0.999995, "1.00000");
    // Optional digits.
    row("0.####", 2, "2");
    row("0.####", 2.5, "2.5");
    row("0.####", 1.23456, "1.2346");
    row("0.####", 0.99999, "1");
    row("0.####", -0.00004, "0");
    row("0.####", 100, "100");
    row("####0.00", 12.3, "12.30");
    row("####0.00", 0.5, "0.50");
    row("####0.00", 1234567.5, "1234567.50");  // more digits than placeholders
    row("#.##", 0.5, ".5");
    row("#.##", 0, "");
    row("0.#0", 1.5, "1.50");
    row("0.0#", 1.5, "1.5");
    row("0.0#", 1.567, "1.57");
    row("00", 5, "05");
    row("000.0", -1.25, "-001.3");
    row(".00", 1.5, "1.50");
    // Grouping, literals, sections.
    row("#,##0.00", 1234567.891, "1,234,567.89");
    row("#,##0", 999, "999");
    row("#,##0", -1000, "-1,000");
    row("00-00", 123, "01-23");
    row("0.0 'mg/L'", 1.25, "1.3 mg/L");
    row("0.0\"#0\"", 2, "2.0#0");
    row("0.0%", 12.54, "12.5%");
    row("0.00;(0.00)", -1.5, "(1.50)");
    row("0.00;(0.00)", 1.5, "1.50");
    row("0.00;(0.00)", -0.001, "0.00");
    row("0.00;(0.00);zero", 0, "zero");
    row("0.00;(0.00);zero", 0.001, "zero");
    row("0.00;;zero", -2, "-2.00");
    // Scientific.
    row("0.00E+00", 12345, "1.23E+04");
    row("0.00E+00", 0.000123, "1.23E-04");
    row("0.00E+00", -12355, "-1.24E+04");
    row("0.00E+00", 0, "0.00E+00");
    row("0.0e-0", 12345, "1.2e4");
    row("00.0E+0", 1234, "12.3E+2");
    row("0.##E+00", 9.999, "1E+01");
    // Large values keep 15 significant digits.
    row("0.00", 1e20, "100000000000000000000.00");
    row("0", 123456789012345678.0, "123456789012346000");
    // Empty pattern: general form.
    row("", 2.5, "2.5");
    row("", -0.1, "-0.1");
    row("", 100, "100");
    row("", 1e20, "1E20");
    row("", 1.5e-7, "1.5E-7");
    row("", 1.0 / 3, "0.333333333333333");
  }
  void formats() {
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(pattern, value), expected);
    QCOMPARE(FormatFloat(pattern.toUtf8().constData(), value), expected);
  }

  // The plain fixed patterns take a short way; it writes what the general
  // way writes (an empty negative section falls back to the first, so
  // "0.00;" goes the general way with the same meaning).
  void plainPatternsAsTheGeneralWay() {
    const double values[] = {0.0, -0.0, 2.675, -1.005, 0.004999, -0.004, 12345.678, 1e20, -1e-20, 99.995, 0.5,
                             -99.9951, 19.995, 2.345, 1.0 / 3, 123456789.987654321, float(0.1), -7};
    for (const char* pattern : {"0", "0.0", "0.00", "0.0000", "00.000", "000"}) {
      const QString general = QString::fromLatin1(pattern) + QLatin1Char(';');
      for (double v : values) {
        QCOMPARE(FormatFloat(pattern, v), FormatFloat(general, v));
        QCOMPARE(FormatFloat(QString::fromLatin1(pattern), v), FormatFloat(general, v));
      }
    }
  }

  void nonFinite() {
    QCOMPARE(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), QString("NAN"));
    QCOMPARE(FormatFloat("0.00", std::numeric_limits<double>::infinity()), QString("INF"));
    QCOMPARE(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), QString("-INF"));
  }

  void decimalPointIgnoresLocale() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray cLocale = setlocale(LC_NUMERIC, nullptr);
    setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; then nothing changes
    QCOMPARE(FormatFloat("#,##0.00", 1234.5), QString("1,234.50"));
    setlocale(LC_NUMERIC, cLocale.constData());
    QLocale::setDefault(before);
  }

  void decimalFormats_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Format 0 shows the decimals the value needs, up to four, and no point
    // for a whole number; format 5 always shows four.
    QTest::newRow("0 whole") << 0 << 2.0 << "2";
    QTest::newRow("0 one decimal") << 0 << 2.5 << "2.5";
    QTest::newRow("0 rounded to four") << 0 << 1.23456 << "1.2346";
    QTest::newRow("0 rounds to whole") << 0 << 9.99996 << "10";
    QTest::newRow("1") << 1 << 2.5 << "3";
    QTest::newRow("2") << 2 << 2.0 << "2.0";
    QTest::newRow("3") << 3 << 2.675 << "2.68";
    QTest::newRow("4") << 4 << 0.0005 << "0.001";
    QTest::newRow("5 whole") << 5 << 2.0 << "2.0000";
    QTest::newRow("5 rounded") << 5 << 1.23456 << "1.2346";
  }
  void decimalFormats() {
    QFETCH(int, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(DecimalFormats[static_cast<size_t>(format)], value), expected);
  }
};

QTEST_GUILESS_MAIN(FormatFloatTest)
#include "tst_FormatFloat.moc"
