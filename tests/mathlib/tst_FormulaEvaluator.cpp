// CalcResult and its text helpers.
#include <QTest>
#include <cstring>

#include "mathlib/Tamvek.h"

using Floats = QList<float>;

namespace {

constexpr float kUntouched = -12345.0f;

QByteArray Repeat(const char* piece, int times) { return QByteArray(piece).repeated(times); }

}  // namespace

class FormulaEvaluatorTest : public QObject {
  Q_OBJECT
 private slots:
  void evaluates_data() {
    QTest::addColumn<QByteArray>("formula");
    QTest::addColumn<Floats>("values");
    QTest::addColumn<float>("expected");
    const Floats abc{1, 2, 3};
    const Floats abcd{1, 2, 3, 4};
    QTest::newRow("A+B*C") << QByteArray("A+B*C") << abc << 7.0f;
    QTest::newRow("(A+B)*C") << QByteArray("(A+B)*C") << abc << 9.0f;
    QTest::newRow("A*(B+C)/A") << QByteArray("A*(B+C)/A") << abc << 5.0f;
    QTest::newRow("((A))") << QByteArray("((A))") << abc << 1.0f;
    QTest::newRow("blanks, lower case, leading minus")
        << QByteArray(" -a + 2") << Floats{1} << 1.0f;
    QTest::newRow("-A*B is 0-A*B") << QByteArray("-A*B") << Floats{3, 4} << -12.0f;
    QTest::newRow("A-B-C left to right") << QByteArray("A-B-C") << Floats{10, 3, 2} << 5.0f;
    QTest::newRow("A/B*C left to right") << QByteArray("A/B*C") << Floats{8, 4, 2} << 4.0f;
    QTest::newRow("zero divisor") << QByteArray("A/B+B") << Floats{1, 0}
                                  << 1.0f / 0.00001f + 0.00001f;
    QTest::newRow("zero divisor stays replaced")
        << QByteArray("A/B*B") << Floats{1, 0} << (1.0f / 0.00001f) * 0.00001f;
    QTest::newRow("zero divisor that is also the dividend")
        << QByteArray("A/A") << Floats{0} << 1.0f;
    QTest::newRow("zero result as divisor") << QByteArray("A/(B-C)") << Floats{1, 2, 2}
                                            << 1.0f / 0.00001f;
    QTest::newRow("letter after a bracket is ignored")
        << QByteArray("(A+B)C") << abc << 3.0f;
    QTest::newRow("2.5*A") << QByteArray("2.5*A") << Floats{2} << 5.0f;
    QTest::newRow(".5 reads 0.5") << QByteArray(".5*A") << Floats{2} << 1.0f;
    QTest::newRow("1.2.3 reads 1.2") << QByteArray("1.2.3*A") << Floats{2} << 1.2f * 2.0f;
    QTest::newRow("trailing point") << QByteArray("2.*A+007") << Floats{2} << 11.0f;
    QTest::newRow("lone point reads 0") << QByteArray("A+.") << Floats{2} << 2.0f;
    QTest::newRow("sum waits for a bracketed product")
        << QByteArray("A+B*(C+D)") << abcd << 15.0f;
    QTest::newRow("same inside a bracket") << QByteArray("(A+B*(C+D))") << abcd << 15.0f;
    QTest::newRow("difference waits, then left to right")
        << QByteArray("(A-B*(C+D)-E)") << Floats{20, 2, 3, 4, 1} << 5.0f;
    QTest::newRow("difference waits for the product before it")
        << QByteArray("(A*(B*C)-D)") << Floats{2, 3, 4, 5} << 19.0f;
    QTest::newRow("sum waits for the quotient before it")
        << QByteArray("((A*B)/C+D)") << Floats{2, 3, 4, 5} << 6.5f;
    QTest::newRow("product after a closing bracket")
        << QByteArray("(A+(B+C)*D*E+A)") << Floats{1, 2, 3, 4, 5} << 102.0f;
    QTest::newRow("nested") << QByteArray("A*(B+C*(D-E))") << Floats{2, 1, 3, 7, 4} << 20.0f;
    QTest::newRow("two groups") << QByteArray("(A+B)*(C-D)/E") << Floats{1, 2, 7, 3, 4}
                                << 3.0f;
    QTest::newRow("all ten variables") << QByteArray("A+B+C+D+E+F+G+H+I+J")
                                       << Floats{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 55.0f;
    QTest::newRow("single precision") << QByteArray("A+B-A") << Floats{16777216.0f, 1.0f}
                                      << 0.0f;
    // 79 characters are accepted; 25 products fill the slots B to Z exactly.
    QTest::newRow("79 characters") << QByteArray("A" + Repeat("+A", 39)) << Floats{1} << 40.0f;
    QTest::newRow("25 products") << QByteArray("A" + Repeat("*A", 25)) << Floats{1} << 1.0f;
    QTest::newRow("leading minus, 77 characters")
        << QByteArray("-10" + Repeat("+A", 37)) << Floats{1} << 27.0f;
  }
  void evaluates() {
    QFETCH(QByteArray, formula);
    QFETCH(Floats, values);
    QFETCH(float, expected);
    const Floats before = values;
    float result = kUntouched;
    QCOMPARE(CalcResult(formula.constData(), result, int(values.size()), values.data()), 1);
    QCOMPARE(result, expected);
    QCOMPARE(values, before);  // the caller's values never change
  }

  void rejects_data() {
    QTest::addColumn<QByteArray>("formula");
    QTest::addColumn<int>("n");
    const int three = 3;
    QTest::newRow("K is never a variable") << QByteArray("A+K") << 10;
    QTest::newRow("letter beyond n") << QByteArray("A+D") << three;
    QTest::newRow("foreign character") << QByteArray("A^B") << three;
    QTest::newRow("n=0") << QByteArray("A") << 0;
    QTest::newRow("n=11") << QByteArray("A") << 11;
    QTest::newRow("unbalanced") << QByteArray("(A+B") << three;
    QTest::newRow("A(B)") << QByteArray("A(B)") << three;
    QTest::newRow("A*-B") << QByteArray("A*-B") << three;
    QTest::newRow("(-A)") << QByteArray("(-A)") << three;
    QTest::newRow("()") << QByteArray("()") << three;
    QTest::newRow("AB") << QByteArray("AB") << three;
    QTest::newRow("2A") << QByteArray("2A") << three;
    QTest::newRow("trailing operator") << QByteArray("A+") << three;
    QTest::newRow("leading operator") << QByteArray("*A") << three;
    QTest::newRow("leading closing bracket") << QByteArray(")A(") << three;
    QTest::newRow("brackets that never reduce") << QByteArray("A)+(B") << three;
    QTest::newRow("empty") << QByteArray("") << three;
    QTest::newRow("blanks only") << QByteArray("   ") << three;
    QTest::newRow("80 characters") << QByteArray("A" + Repeat("+A", 39) + " ") << 1;
    QTest::newRow("far too long") << Repeat("A+", 300) + "A" << 1;
    QTest::newRow("leading minus, 78 characters") << QByteArray("-100" + Repeat("+A", 37)) << 1;
    QTest::newRow("26 products need a 27th letter") << QByteArray("A" + Repeat("*A", 26)) << 1;
    QTest::newRow("too many numbers") << QByteArray("1" + Repeat("+1", 26)) << 1;
    QTest::newRow("number beyond float") << QByteArray("1" + Repeat("0", 40) + "*A") << 1;
    QTest::newRow("overflow") << QByteArray("A*10000000000*10000000000*10000000000*10000000000")
                              << 1;
  }
  void rejects() {
    QFETCH(QByteArray, formula);
    QFETCH(int, n);
    Floats values(12, 1.0f);
    float result = kUntouched;
    QCOMPARE(CalcResult(formula.constData(), result, n, values.data()), 0);
    QCOMPARE(result, kUntouched);
  }

  void formatString_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("blanks and case") << QByteArray(" a + b*c ") << QByteArray("A+B*C");
    QTest::newRow("leading minus") << QByteArray("-A+B") << QByteArray("0-A+B");
    QTest::newRow("minus after blanks") << QByteArray("  -a") << QByteArray("0-A");
    QTest::newRow("inner minus only") << QByteArray("A-B") << QByteArray("A-B");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
  }
  void formatString() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    char buffer[32] = {};
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    format_string(buffer);
    QCOMPARE(QByteArray(buffer), expected);
  }

  void textTests() {
    QCOMPARE(IsInString("A+B*(C-J)/2.5", 10), 1);
    QCOMPARE(IsInString("A+J", 9), 0);
    QCOMPARE(IsInString("a", 1), 0);  // only after upper-casing
    QCOMPARE(IsInString("", 1), 1);
    QCOMPARE(IsInString("A", 0), 0);
    QCOMPARE(IsInString("A", 11), 0);
    QCOMPARE(IsInString("A B", 2), 0);

    QCOMPARE(HaveBrackets("A+B"), 0);
    QCOMPARE(HaveBrackets("((A)+(B))"), 3);
    QCOMPARE(HaveBrackets(")A("), 1);
    QCOMPARE(HaveBrackets("(A+B"), -1);
    QCOMPARE(HaveBrackets("A)"), -1);

    QCOMPARE(HaveMulDiv("A+B"), 0);
    QCOMPARE(HaveMulDiv("A*B"), 1);
    QCOMPARE(HaveMulDiv("A/B"), 1);

    for (int c = 0; c < 256; ++c) {
      const char ch = char(c);
      QCOMPARE(IsVar(ch), (ch >= 'A' && ch <= 'Z') ? 1 : 0);
      QCOMPARE(IsDigit(ch), ((ch >= '0' && ch <= '9') || ch == '.') ? 1 : 0);
      QCOMPARE(IsOp(ch), (ch == '*' || ch == '/' || ch == '+' || ch == '-') ? 1 : 0);
    }
  }

  void breakBrackets_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("one pass") << QByteArray("((A))") << QByteArray("(A)");
    QTest::newRow("two groups") << QByteArray("(A)+(B)") << QByteArray("A+B");
    QTest::newRow("two letters stay") << QByteArray("(AB)") << QByteArray("(AB)");
    QTest::newRow("digit stays") << QByteArray("(1)") << QByteArray("(1)");
    QTest::newRow("any letter to Z") << QByteArray("A*(Z)") << QByteArray("A*Z");
    QTest::newRow("open at the end") << QByteArray("A*(B") << QByteArray("A*(B");
  }
  void breakBrackets() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QByteArray buffer = text;
    BreakBrackets(buffer.data());
    QCOMPARE(QByteArray(buffer.constData()), expected);
  }
};

QTEST_GUILESS_MAIN(FormulaEvaluatorTest)
#include "tst_FormulaEvaluator.moc"
